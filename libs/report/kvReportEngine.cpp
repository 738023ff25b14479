/*
 * Lays a report's bands out on pages, then paints a page or lists its text lines. Bands hold
 * elements in millimetres; kvLayoutReport moves the report into a shared TState, which places one
 * band per step as pages are asked for. Painting and kvPageTextLines both go through VisibleText,
 * so they agree on which lines a page shows. Texts are set in layout pixels and converted with
 * kvMMPerLayoutPixel. Elements cache their fitted size, measure and document, so even const calls
 * write to them.
 */
#include "kvReportEngine.h"

#include "kvReportText.h"

#include "kvHooks.h"
#include "kvIntf.h"
#include "kvUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Millimetres of tolerance in comparisons, so that rounding in summed heights does not push a band
// that just fits onto the next page.
constexpr double kEpsilon = 0.001;

// How the element's text is set.
TkvTextSetting Setting(const TkvReportElement& aElement)
{
    return TkvTextSetting{aElement.LayoutFont(), aElement.Alignment, aElement.Wraps(),
                          aElement.Rect.width() / kvMMPerLayoutPixel};
}

// A rich text, or a plain one that cannot be set in lines, is laid out in
// a document.
bool InDocument(const TkvReportElement& aElement, const QString& aText)
{
    return aElement.Kind == TkvReportElement::RichText || !kvSetsInLines(aText);
}

bool IsText(const TkvReportElement& aElement)
{
    return aElement.Kind == TkvReportElement::PlainText || aElement.Kind == TkvReportElement::RichText;
}

// A text that grows with its lines (and may be cut between them).
bool IsGrowingText(const TkvReportElement& aElement)
{
    return IsText(aElement) && aElement.Grow;
}

// A growing text can make its element taller than its rectangle; other elements keep the height
// they were given. With 12 mm of text in a 5 mm field the result is 12 when it grows and 5 when it
// does not.
double ElementHeight(const TkvReportElement& aElement)
{
    if (IsGrowingText(aElement))
        return std::max(aElement.Rect.height(), aElement.BaselineDrop() + aElement.TextHeight());
    return aElement.Rect.height();
}

// The offset of a text inside its least height, by its vertical alignment;
// a value set smaller than its font sits on the baseline of its font.
double TextOffset(const TkvReportElement& aElement)
{
    // In a 10 mm field a 4 mm text without a drop leaves 6 mm spare, so it starts 3 mm down when
    // centred and 6 mm down at the bottom. A text that fills or overflows the field starts at the
    // top.
    const double drop = aElement.BaselineDrop();
    const double spare = aElement.Rect.height() - drop - aElement.TextHeight();
    if (spare <= 0)
        return drop;
    if (aElement.Alignment & Qt::AlignVCenter)
        return drop + spare / 2;
    if (aElement.Alignment & Qt::AlignBottom)
        return drop + spare;
    return drop;
}

// Sets a value in that size, on the baseline its font's own size gives.
void SetValueSize(const TkvReportElement& aElement, double aPointSize)
{
    aElement.fFittedPointSize = aPointSize;
    aElement.fBaselineDrop = 0;
    // A smaller font has a smaller ascent, so its baseline would sit higher than that of its
    // neighbours. The difference of the two ascents is how far the text must move down; at full
    // size nothing moves.
    if (aPointSize > 0 && aPointSize < aElement.Font.pointSizeF()) {
        QFont font = aElement.Font;
        font.setPointSizeF(aPointSize);
        aElement.fBaselineDrop =
            (QFontMetricsF(aElement.Font, kvLayoutDevice()).ascent() - QFontMetricsF(font, kvLayoutDevice()).ascent())
            * kvMMPerLayoutPixel;
    }
}

// Works out, once, the size a value is set in and how far below its
// field's top it then stands.
void FitValue(const TkvReportElement& aElement)
{
    // Zero means not fitted yet. Once a size is stored, later changes to Text, Font or Rect do not
    // fit the value again, so these must be final before the first LayoutFont or BaselineDrop
    // call.
    if (aElement.fFittedPointSize != 0)
        return;
    SetValueSize(aElement,
                 kvFittedPointSize(aElement.Text, aElement.Font, aElement.Rect.width() / kvMMPerLayoutPixel));
}

// The greatest place at or above aLimit (band millimetres, above aFloor)
// where the band may be cut: no element but a text crosses it, and every
// text it crosses is cut between two lines. aFloor when there is none.
double CutPlace(const TkvBand& aBand, double aFloor, double aLimit)
{
    // Moving the cut up for one element can put it inside another, so the passes repeat until
    // nothing moves. Say the limit is 48, a text has lines ending every 10 mm from 0, and a box
    // spans 35 to 60. The text pulls the cut to 40 and the box to 35; the next pass pulls it to
    // 30, where both agree.
    double cut = aLimit;
    for (int round = 0; round < 1000; ++round) {
        double next = cut;
        for (const TkvReportElement& e : aBand.Elements) {
            const double top = e.Rect.top() + (IsGrowingText(e) ? TextOffset(e) : 0);
            const double bottom = e.Rect.top() + ElementHeight(e);
            // Elements wholly above or below the cut, or just touching it, do not affect it.
            if (top >= next - kEpsilon || bottom <= next + kEpsilon)
                continue;
            if (!IsGrowingText(e)) {
                next = top;
                continue;
            }
            // Starts from the text's top: when not even its first line fits, the whole text moves
            // below the cut.
            double best = top;
            for (double lineBottom : e.LineBottoms())
                if (top + lineBottom <= next + kEpsilon)
                    best = std::max(best, top + lineBottom);
            next = best;
        }
        if (next >= cut - kEpsilon)
            break;
        cut = next;
    }
    // Returning aFloor tells Place that no progress is possible here; it then tries a fresh page
    // or forces a cut.
    return cut > aFloor + kEpsilon ? cut : aFloor;
}

// The part of a text that stands between aClipTop and aClipBottom (band
// millimetres): the text set with its page variables resolved, its top,
// and the range of layout pixels whose lines show. Each line belongs to
// the page its top falls on, so that a text cut at a page break shows each
// line once.
struct TVisibleText
{
    // Shares ownership of the laid-out text, so the lines stay valid while they are painted. Top
    // is in band millimetres; From and To are layout pixels measured down from Top.
    std::shared_ptr<const TkvLaidOutText> Set;
    double Top = 0;
    double From = 0;
    double To = 0;

    bool Shows(const QTextLine& aLine, const QPointF& aParagraphAt) const
    {
        const double lineTop = aParagraphAt.y() + aLine.y();
        return lineTop >= From && lineTop < To;
    }
};

// Returns false when no part of the text falls between the clips; aText is then not fully filled
// in and must not be used.
bool VisibleText(TkvPaintedTexts& aPainted, const TkvReportElement& aElement, double aClipTop, double aClipBottom,
                 int aPage, int aTotalPages, TVisibleText& aText)
{
    const QRectF& r = aElement.Rect;
    const bool resolved = aElement.HasPageVariables();
    const bool inLines = !InDocument(aElement, aElement.Text);
    if (!resolved && inLines) {
        // The lines painted are those of a text alike set a short while
        // before, and a text whose measure was let go once its page was
        // laid out is measured by those very lines rather than set a
        // second time for its measure.
        const std::shared_ptr<const TkvPlainTextSet> set = aPainted.Set(aElement.Text, Setting(aElement));
        // Both pointers refer to parts of the one set and keep all of it alive. This has to happen
        // before TextOffset below, which asks for the measure and would otherwise lay the text out
        // again.
        if (!aElement.fMeasure)
            aElement.fMeasure = std::shared_ptr<const TkvTextMeasure>(set, &set->Measure);
        aText.Set = std::shared_ptr<const TkvLaidOutText>(set, &set->Lines);
    }
    aText.Top = r.top() + (aElement.Grow ? TextOffset(aElement) : aElement.BaselineDrop());
    // A text that does not grow ends at its own field: lines that start below the field's bottom
    // are left out, even when the band has room for them.
    if (!aElement.Grow)
        aClipBottom = std::min(aClipBottom, r.bottom());
    // Both ends move up by the same hundredth of a pixel, so the To of one page is the From of the
    // next. A line that starts at the cut, or a hair above it through rounding, therefore goes to
    // the next page and is neither lost nor doubled.
    aText.From = (aClipTop - aText.Top) / kvMMPerLayoutPixel - 0.01;
    aText.To = (aClipBottom - aText.Top) / kvMMPerLayoutPixel - 0.01;
    // The text starts below the clip. Leaving here avoids laying out a text that needs its page
    // variables resolved or a document.
    if (aText.To <= 0)
        return false;
    if (!aText.Set) {
        // Resolved text differs from page to page, so its layout is made for this call and not
        // kept on the element. The choice between lines and a document is made again for the
        // resolved text.
        const QString text = resolved ? kvResolvePageVariables(aElement.Text, aPage, aTotalPages) : aElement.Text;
        if (!InDocument(aElement, text))
            aText.Set = std::make_shared<const TkvLaidOutText>(text, false, Setting(aElement));
        else if (resolved)
            aText.Set = std::make_shared<const TkvLaidOutText>(
                kvTextDocument(text, aElement.Kind == TkvReportElement::RichText, Setting(aElement)));
        else
            aText.Set = std::make_shared<const TkvLaidOutText>(aElement.Document());
    }
    // False when the whole text ended above the clip, on an earlier page.
    return aText.From < aText.Set->Height();
}

// Paints a rule, a box or a picture; the painter's unit is one millimetre
// from the band's top left corner.
void PaintShape(QPainter& aPainter, const TkvReportElement& aElement, double aClipTop, double aClipBottom)
{
    const QRectF& r = aElement.Rect;
    switch (aElement.Kind) {
    case TkvReportElement::Line:
    case TkvReportElement::Box: {
        // Touching counts as inside, so a rule lying exactly on a cut is drawn on both pages.
        if (r.bottom() < aClipTop - kEpsilon || r.top() > aClipBottom + kEpsilon)
            return;
        QPen pen(aElement.Color);
        pen.setWidthF(aElement.PenWidth);
        aPainter.setPen(pen);
        aPainter.setBrush(Qt::NoBrush);
        if (aElement.Kind == TkvReportElement::Line)
            aPainter.drawLine(QLineF(r.left(), r.top(), r.right(), r.top()));
        else
            aPainter.drawRect(r);
        return;
    }
    case TkvReportElement::Picture: {
        // A picture is drawn only on a page whose part of the band holds it whole.
        if (aElement.Image.isNull() || r.top() < aClipTop - kEpsilon || r.bottom() > aClipBottom + kEpsilon)
            return;
        // Fits the picture into its rectangle without distorting it: 200 x 100 pixels in a 40 x 40
        // mm field become 40 x 20 mm, and centring then moves it 10 mm down.
        QSizeF size = QSizeF(aElement.Image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        const double x = aElement.Centered ? r.left() + (r.width() - size.width()) / 2 : r.left();
        const double y = aElement.Centered ? r.top() + (r.height() - size.height()) / 2 : r.top();
        aPainter.drawImage(QRectF(QPointF(x, y), size), aElement.Image);
        return;
    }
    case TkvReportElement::PlainText:
    case TkvReportElement::RichText:
        return;
    }
}

// Paints a text; the painter's unit is one layout pixel from the band's
// top left corner, so that the texts of a band share one scale.
void PaintText(QPainter& aPainter, TkvPaintedTexts& aPainted, const TkvReportElement& aElement, double aClipTop,
               double aClipBottom, int aPage, int aTotalPages)
{
    TVisibleText text;
    if (!VisibleText(aPainted, aElement, aClipTop, aClipBottom, aPage, aTotalPages, text))
        return;
    const QPointF origin(aElement.Rect.left() / kvMMPerLayoutPixel, text.Top / kvMMPerLayoutPixel);
    if (aElement.Kind == TkvReportElement::PlainText) {
        aPainter.setPen(aElement.Color);
        // Plain lines are drawn whole or not at all, by where their tops fall, so no clip is
        // needed.
        text.Set->ForEachLine([&](const QTextLine& aLine, const QPointF& aAt, const QString&) {
            if (text.Shows(aLine, aAt))
                aLine.draw(&aPainter, origin + aAt);
        });
        return;
    }
    aPainter.save();
    aPainter.translate(origin);
    QTextDocument* doc = text.Set->Document();
    // A rich text is drawn by its document's own layout, which has to be clipped to this page's
    // range. On the page where the text starts From is negative, and the range begins at the
    // text's top instead.
    const double from = std::max(0.0, text.From);
    QAbstractTextDocumentLayout::PaintContext context;
    // Sets the default text colour; colours given in the HTML itself still apply.
    context.palette.setColor(QPalette::Text, aElement.Color);
    context.clip = QRectF(0, from, doc->textWidth() + 1000, text.To - from);
    // The sides get 1000 pixels of slack and the top and bottom half a pixel: the clip is there to
    // separate pages, not to trim glyphs that reach past the text's width.
    aPainter.setClipRect(context.clip.adjusted(-1000, -0.5, 0, 0.5));
    doc->documentLayout()->draw(&aPainter, context);
    aPainter.restore();
}

} // namespace

// ---------------------------------------------------------------------------
// Elements and bands

QFont TkvReportElement::LayoutFont() const
{
    // Shrinking applies to plain values alone; labels and rich texts keep the font they were
    // given.
    if (!IsValue() || Kind != PlainText)
        return Font;
    FitValue(*this);
    if (fFittedPointSize <= 0 || fFittedPointSize >= Font.pointSizeF())
        return Font;
    QFont font = Font;
    font.setPointSizeF(fFittedPointSize);
    return font;
}

double TkvReportElement::BaselineDrop() const
{
    if (!IsValue() || Kind != PlainText)
        return 0;
    FitValue(*this);
    return fBaselineDrop;
}

// Gives a group of values, such as a column, the smallest size that one of them needs: fitted
// sizes of 9, 7.5 and 9 all become 7.5. Call it before layout, because TState keeps a band's
// height once it is measured.
void kvSetValuesInOneSize(const std::vector<const TkvReportElement*>& aValues)
{
    double size = 0;
    for (const TkvReportElement* e : aValues) {
        // A font sized in pixels reports -1 points and is passed over. If no size is found, zero
        // is stored below, which means that each value is fitted by itself later.
        const double fitted = e->LayoutFont().pointSizeF();
        if (e->IsValue() && fitted > 0 && (size == 0 || fitted < size))
            size = fitted;
    }
    for (const TkvReportElement* e : aValues)
        if (e->IsValue() && e->Kind == TkvReportElement::PlainText) {
            SetValueSize(*e, size);
            // The cached measure and document were made in the old size and would give wrong
            // heights.
            e->fMeasure.reset();
            e->fDocument.reset();
        }
}

const TkvTextMeasure& TkvReportElement::Measure() const
{
    // Measured on first use and kept until ReleaseTexts or a change of size drops it; the next
    // call then measures again. The reference is good only while that cache stands.
    if (!fMeasure) {
        if (InDocument(*this, Text))
            fMeasure = std::make_shared<const TkvTextMeasure>(TkvLaidOutText(Document()).Measure());
        else
            fMeasure = kvPlainTextMeasure(Text, Setting(*this));
    }
    return *fMeasure;
}

std::shared_ptr<QTextDocument> TkvReportElement::Document() const
{
    if (!fDocument)
        fDocument = kvTextDocument(Text, Kind == RichText, Setting(*this));
    return fDocument;
}

double TkvReportElement::TextHeight() const
{
    return Measure().Height * kvMMPerLayoutPixel;
}

std::vector<double> TkvReportElement::LineBottoms() const
{
    // Line ends in millimetres from the text's own top; CutPlace adds the text's place in the
    // band.
    std::vector<double> bottoms;
    for (double bottom : Measure().LineBottoms)
        bottoms.push_back(bottom * kvMMPerLayoutPixel);
    return bottoms;
}

bool TkvReportElement::HasPageVariables() const
{
    // The spellings must match those replaced in kvResolvePageVariables. A text recognised here is
    // laid out anew for each page it is painted on.
    return IsText(*this)
        && (Text.contains(QLatin1String("[Page#]")) || Text.contains(QLatin1String("[TotalPages#]")));
}

double TkvBand::MeasuredHeight() const
{
    // The band's own Height is the least it takes; elements that reach lower make it taller.
    // Nothing is kept here, and TState::Height stores the result for body bands.
    double height = Height;
    for (const TkvReportElement& e : Elements)
        height = std::max(height, e.Rect.top() + ElementHeight(e));
    return height;
}

// Only these five properties are set. Callers use the returned element to change the others, such
// as Grow or Color.
TkvReportElement& TkvBand::AddText(const QRectF& aRect, const QString& aText, const QFont& aFont,
                                   Qt::Alignment aAlignment)
{
    TkvReportElement e;
    e.Kind = TkvReportElement::PlainText;
    e.Rect = aRect;
    e.Text = aText;
    e.Font = aFont;
    e.Alignment = aAlignment;
    Elements.push_back(std::move(e));
    return Elements.back();
}

TkvReportElement& TkvBand::AddRichText(const QRectF& aRect, const QString& aHtml, const QFont& aFont)
{
    TkvReportElement& e = AddText(aRect, aHtml, aFont);
    e.Kind = TkvReportElement::RichText;
    return e;
}

TkvReportElement& TkvBand::AddValue(const QRectF& aRect, TkvTextKind aKind, const QString& aText, const QFont& aFont,
                                    Qt::Alignment aAlignment)
{
    TkvReportElement& e = AddText(aRect, aText, aFont, aAlignment);
    e.TextKind = aKind;
    return e;
}

TkvReportElement& TkvBand::AddAmount(const QRectF& aRect, Currency aValue, const QFont& aFont, Qt::Alignment aAlignment)
{
    return AddValue(aRect, TkvTextKind::Amount, kvCurrencyString(aValue), aFont, aAlignment);
}

TkvReportElement& TkvBand::AddDate(const QRectF& aRect, const QDate& aValue, const QFont& aFont,
                                   Qt::Alignment aAlignment)
{
    return AddValue(aRect, TkvTextKind::Date, kvFormatDate(aValue), aFont, aAlignment);
}

TkvReportElement& TkvBand::AddDateTime(const QRectF& aRect, const QDateTime& aValue, const QFont& aFont,
                                       Qt::Alignment aAlignment)
{
    return AddValue(aRect, TkvTextKind::Date, kvFormatDateTime(aValue), aFont, aAlignment);
}

TkvReportElement& TkvBand::AddLine(double aX1, double aY, double aX2, double aPenWidth)
{
    TkvReportElement e;
    e.Kind = TkvReportElement::Line;
    // A rule is a rectangle without height: it is drawn level at aY, and a page cut can lie on it
    // but not cross it.
    e.Rect = QRectF(aX1, aY, aX2 - aX1, 0);
    e.PenWidth = aPenWidth;
    Elements.push_back(std::move(e));
    return Elements.back();
}

TkvReportElement& TkvBand::AddBox(const QRectF& aRect, double aPenWidth)
{
    TkvReportElement e;
    e.Kind = TkvReportElement::Box;
    e.Rect = aRect;
    e.PenWidth = aPenWidth;
    Elements.push_back(std::move(e));
    return Elements.back();
}

TkvReportElement& TkvBand::AddPicture(const QRectF& aRect, const QImage& aImage, bool aCentered)
{
    TkvReportElement e;
    e.Kind = TkvReportElement::Picture;
    e.Rect = aRect;
    e.Image = aImage;
    e.Centered = aCentered;
    Elements.push_back(std::move(e));
    return Elements.back();
}

// ---------------------------------------------------------------------------
// Variables

bool TkvReportVariables::Bool(const QString& aName, bool aDefault) const
{
    const auto it = fValues.constFind(aName);
    // The default covers a name that is absent. A value that is present but cannot be read as a
    // boolean gives false.
    return it == fValues.constEnd() ? aDefault : it->toBool();
}

QString TkvReportVariables::Text(const QString& aName) const
{
    return fValues.value(aName).toString();
}

Currency TkvReportVariables::Money(const QString& aName) const
{
    const QVariant v = fValues.value(aName);
    // An absent name, or a value that cannot become an amount, gives zero.
    return v.canConvert<Currency>() ? v.value<Currency>() : Currency();
}

// ---------------------------------------------------------------------------
// Report and layout

QPageSize kvShopReportPageSize()
{
    QString paper;
    try {
        if (kvgSettings)
            paper = kvgSettings->GetSettingValue(QStringLiteral("ReportPaperSize"), QString());
    } catch (const EkvError&) {
        // No database to ask: the default paper.
    }
    // The comparison ignores case, and everything but A4 means Letter, including an empty setting
    // or one that could not be read.
    return QPageSize(paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0 ? QPageSize::A4 : QPageSize::Letter);
}

// The paper size is read when the report is made, so a later change of the setting leaves existing
// reports alone.
TkvReport::TkvReport() : PageSize(kvShopReportPageSize()) {}

// True means that it is worth looking at the body again. A source that answers false is dropped,
// but the bands it added in that last call still count.
bool TkvReport::AddMoreBands()
{
    if (!fBandSource)
        return false;
    const size_t before = fBody.size();
    if (!fBandSource(*this))
        fBandSource = nullptr;
    return fBandSource || fBody.size() > before;
}

TkvBand& TkvReport::AddBand(TkvBand aBand)
{
    // Bands are held by pointer, so the returned reference stays valid while the body grows.
    fBody.push_back(std::make_shared<TkvBand>(std::move(aBand)));
    return *fBody.back();
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// The bands every page repeats keep their laid-out texts.
bool IsRepeatedBand(const TkvBand& aBand)
{
    return aBand.Kind == TkvBandKind::PageHeader || aBand.Kind == TkvBandKind::PageFooter
        || aBand.Kind == TkvBandKind::ColumnHeader;
}

// Frees the laid-out texts of a page to keep memory down in long reports. Nothing is lost, as
// Measure and Document rebuild them on demand; the fitted sizes stay.
void ReleaseTexts(const TkvReportPage& aPage)
{
    for (const TkvPlacedBand& placed : aPage.Bands)
        if (placed.Band && !IsRepeatedBand(*placed.Band))
            for (const TkvReportElement& e : placed.Band->Elements) {
                e.fMeasure.reset();
                e.fDocument.reset();
            }
}

} // namespace

// The layout so far and where it stands in the report's body: the next
// band to place, the place on the current page, the column header that
// repeats. Each step places one band (on as many pages as it needs).
struct TkvReportLayout::TState
{
    TkvReport Report;
    std::vector<TkvReportPage> Pages;
    std::vector<double> Heights; // the body bands' measured heights, -1 until measured
    size_t Next = 0;
    bool Complete = true;
    std::shared_ptr<const TkvBand> ColumnHeader;
    double Y = 0;
    // Where body bands must end, in millimetres from the page's top. The footer starts at the same
    // place and is as high as its measured content.
    double BodyBottom = 0;
    double FooterTop = 0;
    double FooterHeight = 0;
    // Tells whether a body band, not just headers, stands on the current page. Asking for a new
    // page only when this is set prevents blank pages and endless retries of a band that is too
    // tall.
    bool PageHasBody = false;
    TkvPaintedTexts PaintedTexts;

    explicit TState(TkvReport aReport) : Report(std::move(aReport))
    {
        const double pageHeight = Report.PageSizeMM().height();
        FooterHeight = Report.PageFooter() ? Report.PageFooter()->MeasuredHeight() : 0;
        BodyBottom = pageHeight - Report.Margins.bottom() - FooterHeight;
        FooterTop = BodyBottom;
        Heights.assign(Report.Body().size(), -1);
        Complete = false;
        // The first page exists even for an empty report. The footer's place has to be known by
        // now, because NewPage puts the footer on the page.
        NewPage();
        Finish();
    }

    double Height(size_t aIndex)
    {
        double& height = Heights[aIndex];
        if (height < 0)
            height = Report.Body()[aIndex]->MeasuredHeight();
        return height;
    }

    // The band at aIndex, or past the end of what is built so far, is there.
    bool Built(size_t aIndex)
    {
        // A source may answer true without having added a band, so it is asked until the band is
        // there or the source ends.
        while (aIndex >= Report.Body().size())
            if (!Report.AddMoreBands())
                return false;
        // Bands that have just arrived start at -1, not yet measured; the heights already known
        // are kept.
        Heights.resize(Report.Body().size(), -1);
        return true;
    }

    // Places the next band of the body.
    void Step()
    {
        const auto& body = Report.Body();
        const size_t i = Next++;
        const std::shared_ptr<TkvBand> band = body[i]; // a copy: the body grows
        // Dropped before a page can be started, so that a summary moved to a page of its own does
        // not carry the column header.
        if (band->Kind == TkvBandKind::Summary)
            ColumnHeader.reset();
        if (band->StartNewPage && PageHasBody)
            NewPage();
        double needed = Height(i);
        // Adds up the whole run of bands that must stay together. An 8 mm group header kept with a
        // 6 mm row needs 14 mm; with 10 mm left, both go to the next page. Looking ahead may make
        // the source build more bands.
        for (size_t k = i; body[k]->KeepWithNext && Built(k + 1); ++k)
            needed += Height(k + 1);
        // A run too tall even for a fresh page starts right here, since moving it would only waste
        // the rest of this page.
        if (Y + needed > BodyBottom + kEpsilon && PageHasBody && needed <= FreshPageRoom() + kEpsilon)
            NewPage();
        // Set after the page breaks above: set earlier, NewPage would already put this header on
        // the new page and Place would add it a second time.
        if (band->Kind == TkvBandKind::ColumnHeader)
            ColumnHeader = band;
        Place(band, Height(i));
        Finish();
    }

    // Looks one band ahead, so the layout is known to be complete as soon as the last band is
    // placed and not one step later.
    void Finish()
    {
        if (Built(Next))
            return;
        Complete = true;
        ReleaseTexts(Pages.back());
        // The bands are placed: nothing more to measure.
        Heights = {};
    }

    void NewPage()
    {
        // The page before is closed now, so its texts can go.
        if (!Pages.empty())
            ReleaseTexts(Pages.back());
        Pages.emplace_back();
        const bool first = Pages.size() == 1;
        Y = Report.Margins.top();
        PageHasBody = false;
        if (first && Report.Title())
            Put(Report.Title());
        if (Report.PageHeader())
            Put(Report.PageHeader());
        if (Report.PageFooter()) {
            // The footer is placed directly rather than with Put, because it must not move Y.
            TkvPlacedBand footer;
            footer.Band = Report.PageFooter();
            footer.Top = FooterTop;
            footer.ClipBottom = FooterHeight;
            Pages.back().Bands.push_back(footer);
        }
        if (ColumnHeader)
            Put(ColumnHeader);
    }

    // The room of a page after the first, under its headers.
    double FreshPageRoom() const
    {
        // The title is left out, since it stands on the first page alone. With the body ending at
        // 260, a margin of 15 and headers of 20 and 6, 219 mm remain.
        double top = Report.Margins.top();
        if (Report.PageHeader())
            top += Report.PageHeader()->MeasuredHeight();
        if (ColumnHeader)
            top += ColumnHeader->MeasuredHeight();
        return BodyBottom - top;
    }

    // Places a whole band at the current place.
    void Put(const std::shared_ptr<const TkvBand>& aBand)
    {
        // For titles and headers: the band is never cut, and Y moves down by its full height.
        TkvPlacedBand placed;
        placed.Band = aBand;
        placed.Top = Y;
        placed.ClipBottom = aBand->MeasuredHeight();
        Pages.back().Bands.push_back(placed);
        Y += placed.ClipBottom;
    }

    // Places a body band, cut over as many pages as it needs.
    void Place(const std::shared_ptr<const TkvBand>& aBand, double aHeight)
    {
        // How much of the band earlier pages already hold. A 100 mm band with 40 mm of room and a
        // cut at 38 gives a part 0 to 38 here and a part 38 to 100 on the next page.
        double from = 0;
        while (true) {
            const double room = BodyBottom - Y;
            if (aHeight - from <= room + kEpsilon) {
                TkvPlacedBand placed{aBand, Y, from, aHeight};
                Pages.back().Bands.push_back(placed);
                Y += aHeight - from;
                PageHasBody = true;
                return;
            }
            double cut = CutPlace(*aBand, from, from + room);
            if (cut <= from + kEpsilon) {
                if (PageHasBody) {
                    // Tries the same part again with more room. NewPage clears PageHasBody, so
                    // this cannot repeat without a part being placed.
                    NewPage();
                    continue;
                }
                // Nothing fits even on a fresh page: cut where the page ends.
                cut = from + std::max(room, 1.0);
            }
            TkvPlacedBand placed{aBand, Y, from, cut};
            Pages.back().Bands.push_back(placed);
            PageHasBody = true;
            from = cut;
            NewPage();
        }
    }
};

// A layout without state counts as complete and has no pages. Copies of a layout share one state,
// so steps taken through one show in the others.
TkvReportLayout::TkvReportLayout() = default;

int TkvReportLayout::PageCount() const
{
    return int(Pages().size());
}

// Finishes the whole layout first, which can take long for a big report; PageCount does so too.
// HasPage lays out just what one page needs.
const std::vector<TkvReportPage>& TkvReportLayout::Pages() const
{
    static const std::vector<TkvReportPage> none;
    if (!fState)
        return none;
    while (!fState->Complete)
        fState->Step();
    return fState->Pages;
}

bool TkvReportLayout::HasPage(int aIndex) const
{
    // Page 0 is ready once two pages exist or the layout is complete; until then a later band
    // could still be added to it.
    if (!fState || aIndex < 0)
        return false;
    // A page is finished once the page after it is begun.
    while (!fState->Complete && fState->Pages.size() <= size_t(aIndex) + 1)
        fState->Step();
    return size_t(aIndex) < fState->Pages.size();
}

const TkvReportPage& TkvReportLayout::Page(int aIndex) const
{
    // Q_ASSERT disappears in release builds, and the stepping inside HasPage with it, so callers
    // must have called HasPage themselves. Further steps can grow the page list and invalidate the
    // returned reference.
    Q_ASSERT(HasPage(aIndex));
    return fState->Pages[size_t(aIndex)];
}

int TkvReportLayout::FinishedPages() const
{
    if (!fState)
        return 0;
    // While the layout is running the last page is still being filled and is not counted.
    return int(fState->Pages.size()) - (fState->Complete ? 0 : 1);
}

bool TkvReportLayout::IsComplete() const
{
    return !fState || fState->Complete;
}

TkvPaintedTexts& TkvReportLayout::PaintedTexts() const
{
    // Needs a layout with state; the callers here first make sure that the page exists.
    return fState->PaintedTexts;
}

bool TkvReportLayout::LayOutMore(int aMilliseconds) const
{
    if (!fState)
        return true;
    QElapsedTimer clock;
    clock.start();
    // The time is checked between bands, so one band with long texts can overrun it. The result
    // says whether the layout is finished; if not, call again.
    while (!fState->Complete && !clock.hasExpired(aMilliseconds))
        fState->Step();
    return fState->Complete;
}

TkvReportLayout kvLayoutReport(TkvReport aReport)
{
    const double pageHeight = aReport.PageSizeMM().height();
    double fixed = aReport.Margins.top() + aReport.Margins.bottom();
    for (const auto& band : {aReport.PageHeader(), aReport.PageFooter()})
        if (band)
            fixed += band->MeasuredHeight();
    // Margins, header and footer must leave more than 10 mm of the page; otherwise body bands
    // would be chopped into slivers. The title is not counted.
    if (fixed >= pageHeight - 10)
        throw EkvReportError(QStringLiteral("The report's page header and footer leave no room for its contents."));
    TkvReportLayout layout;
    layout.PageSize = aReport.PageSize;
    layout.Margins = aReport.Margins;
    // The report is moved away here, so its page size and margins have to be copied before.
    layout.fState = std::make_shared<TkvReportLayout::TState>(std::move(aReport));
    return layout;
}

void kvPaintReportPage(QPainter& aPainter, const TkvReportLayout& aLayout, int aPageIndex)
{
    // Counting the pages finishes the whole layout. To paint a page while the rest is still
    // unknown, pass the total yourself; zero prints an ellipsis in its place.
    kvPaintReportPage(aPainter, aLayout, aPageIndex, aLayout.PageCount());
}

void kvPaintReportPage(QPainter& aPainter, const TkvReportLayout& aLayout, int aPageIndex, int aTotalPages)
{
    if (!aLayout.HasPage(aPageIndex))
        return;
    TkvPaintedTexts& painted = aLayout.PaintedTexts();
    for (const TkvPlacedBand& placed : aLayout.Page(aPageIndex).Bands) {
        aPainter.save();
        // Puts the visible part's top at its place on the page. For a part that starts 38 mm into
        // its band and stands at 30, the band's origin lies at -8. The painter must arrive scaled
        // to millimetres.
        aPainter.translate(aLayout.Margins.left(), placed.Top - placed.ClipTop);
        for (const TkvReportElement& e : placed.Band->Elements)
            if (!IsText(e))
                PaintShape(aPainter, e, placed.ClipTop, placed.ClipBottom);
        // The texts over the rules, boxes and pictures, in one scale: a PDF
        // starts a new graphics state each time the painter's scale changes.
        aPainter.scale(kvMMPerLayoutPixel, kvMMPerLayoutPixel);
        for (const TkvReportElement& e : placed.Band->Elements)
            if (IsText(e))
                PaintText(aPainter, painted, e, placed.ClipTop, placed.ClipBottom, aPageIndex + 1, aTotalPages);
        aPainter.restore();
    }
}

// For use after a page is painted, because painting fills the measures again that the layout had
// let go.
void kvReleasePageTexts(const TkvReportLayout& aLayout, int aPageIndex)
{
    if (aLayout.HasPage(aPageIndex))
        ReleaseTexts(aLayout.Page(aPageIndex));
}

std::vector<TkvPlacedTextLine> kvPageTextLines(const TkvReportLayout& aLayout, int aPageIndex)
{
    std::vector<TkvPlacedTextLine> result;
    const int total = aLayout.PageCount();
    if (aPageIndex < 0 || aPageIndex >= total)
        return result;
    TkvPaintedTexts& painted = aLayout.PaintedTexts();
    for (const TkvPlacedBand& placed : aLayout.Page(aPageIndex).Bands) {
        const double left = aLayout.Margins.left();
        const double bandTop = placed.Top - placed.ClipTop;
        for (const TkvReportElement& e : placed.Band->Elements) {
            TVisibleText text;
            if (!IsText(e) || !VisibleText(painted, e, placed.ClipTop, placed.ClipBottom, aPageIndex + 1, total, text))
                continue;
            const Qt::Alignment horizontal = e.Alignment & Qt::AlignHorizontal_Mask;
            // The x position the text is aligned to: the field's right edge, its centre or its
            // left edge. Columns can be recognised by it even when the widths of their texts
            // differ.
            const double anchor = left + (horizontal & Qt::AlignRight    ? e.Rect.right()
                                          : horizontal & Qt::AlignHCenter ? e.Rect.center().x()
                                                                          : e.Rect.left());
            text.Set->ForEachLine([&](const QTextLine& aLine, const QPointF& aAt, const QString& aParagraph) {
                if (!text.Shows(aLine, aAt))
                    return;
                // Lines of nothing but spaces are left out.
                const QString words = aParagraph.mid(aLine.textStart(), aLine.textLength()).trimmed();
                if (words.isEmpty())
                    return;
                // The natural rectangle covers the words themselves, not the full width of the
                // field.
                const QRectF natural = aLine.naturalTextRect().translated(aAt);
                const QRectF box(left + e.Rect.left() + natural.left() * kvMMPerLayoutPixel,
                                 bandTop + text.Top + natural.top() * kvMMPerLayoutPixel,
                                 natural.width() * kvMMPerLayoutPixel, natural.height() * kvMMPerLayoutPixel);
                result.push_back({box, words, anchor});
            });
        }
    }
    // Lines at the same height keep the order of their bands and elements, which a plain sort
    // would not promise.
    std::stable_sort(result.begin(), result.end(), [](const TkvPlacedTextLine& a, const TkvPlacedTextLine& b) {
        return a.Rect.top() < b.Rect.top();
    });
    return result;
}

// Rows must arrive sorted by group: a key that comes back after another one starts a second group.
// Keys A, A, B give header A, two rows, footer A, header B, one row, footer B. Without a GroupKey
// all rows form one group, and without rows only the summary is added.
void kvAddGroupedData(TkvReport& aReport, const TkvGroupedData& aData)
{
    TkvRunningSum group;
    TkvRunningSum total;
    for (int row = 0; row < aData.RowCount; ++row) {
        const QString key = aData.GroupKey ? aData.GroupKey(row) : QString();
        const bool first = row == 0 || (aData.GroupKey && aData.GroupKey(row - 1) != key);
        if (first) {
            group.Reset();
            if (aData.Header) {
                TkvBand header = aData.Header(key);
                header.Kind = TkvBandKind::GroupHeader;
                // Keeps a group's header from standing alone at the foot of a page.
                header.KeepWithNext = true;
                aReport.AddBand(std::move(header));
            }
        }
        // Added before the footer is made, so the footer's sum includes the group's last row.
        if (aData.Amount) {
            const Currency amount = aData.Amount(row);
            group.Add(amount);
            total.Add(amount);
        }
        TkvBand band = aData.Row(row);
        // The row callback may choose DetailData; any other kind becomes MasterData.
        if (band.Kind != TkvBandKind::DetailData)
            band.Kind = TkvBandKind::MasterData;
        aReport.AddBand(std::move(band));
        // The row count is tested first, so GroupKey is not asked for a row past the end.
        const bool last = row + 1 == aData.RowCount || (aData.GroupKey && aData.GroupKey(row + 1) != key);
        if (last && aData.Footer) {
            TkvBand footer = aData.Footer(key, group);
            footer.Kind = TkvBandKind::GroupFooter;
            aReport.AddBand(std::move(footer));
        }
    }
    if (aData.Summary) {
        TkvBand summary = aData.Summary(total);
        summary.Kind = TkvBandKind::Summary;
        aReport.AddBand(std::move(summary));
    }
}

// A total of zero or less means not known yet and shows an ellipsis. Page numbers are expected to
// start at 1.
QString kvResolvePageVariables(const QString& aText, int aPage, int aTotalPages)
{
    QString text = aText;
    text.replace(QLatin1String("[Page#]"), QString::number(aPage));
    text.replace(QLatin1String("[TotalPages#]"),
                 aTotalPages > 0 ? QString::number(aTotalPages) : QStringLiteral("\u2026"));
    return text;
}

QFont kvReportFont(double aPointSize, bool aBold)
{
    // A report asks for a few sizes a great many times: each is made once
    // and shared. The fonts are kept to the program's end and never torn
    // down, so that none outlives the font system.
    static QMutex mutex;
    static auto* fonts = new QHash<std::pair<double, bool>, QFont>;
    const QMutexLocker lock(&mutex);
    const auto found = fonts->constFind({aPointSize, aBold});
    // Returns a copy, which QFont makes cheap by sharing its data; a caller can change it without
    // touching the stored font.
    if (found != fonts->constEnd())
        return *found;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(aPointSize);
    font.setBold(aBold);
    fonts->insert({aPointSize, aBold}, font);
    return font;
}
