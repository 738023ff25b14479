#pragma once

// The banded report engine. A report is a page setup and a sequence of
// bands (title, page header, column header, master and detail data, group
// header and footer, summary, page footer), each a strip of the page width
// holding texts, rich texts, rules, boxes and pictures placed in
// millimetres. Layout comes first: the bands are measured (words grow to
// their wrapped height, values stay on one line) and placed on pages, a
// band too tall for what is left of a page moves to the next one or, when
// it is taller than a whole page, is cut between two lines of its texts.
// Pages are laid out as they are asked for, so the first one is ready long
// before the last one of a long report. The laid-out pages are painted by
// one routine for every target (kvReportOutput.h); "[Page#]" and
// "[TotalPages#]" in a text are resolved when the page is painted.

#include "kvCurrency.h"
#include "kvError.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class TkvPaintedTexts;
struct TkvTextMeasure;

// A report that cannot be laid out, written, printed or mailed; Message()
// is the text the user sees.
class EkvReportError : public EkvError
{
public:
    using EkvError::EkvError;
};

enum class TkvBandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // at the top of every page
    ColumnHeader, // repeated under the page header while its data runs
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Summary,      // once, after the last data band
    PageFooter,   // at the bottom of every page
};

// What a text prints. Words wrap at their field's width and the field
// grows with their lines. A value (an amount, a date or a time, a number, a
// percentage) is never broken: it stands on one line of its field, and
// where the field is too narrow for it, it is set in a smaller size of its
// font that fits, on the baseline the field's own size would give.
enum class TkvTextKind { Words, Amount, Date, Number, Percentage };

// One thing drawn on a band. Rect is in millimetres from the band's top
// left corner; a text's height is its least height, it grows to its
// wrapped text.
struct TkvReportElement
{
    enum TKind { PlainText, RichText, Line, Box, Picture };
    TKind Kind = PlainText;
    QRectF Rect;
    QString Text;            // plain text, or Qt rich-text HTML for RichText
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    TkvTextKind TextKind = TkvTextKind::Words;
    bool WordWrap = true;    // words only: a value never wraps
    bool Grow = true;        // false: a text stays inside Rect, cut at its bottom
    QColor Color = Qt::black;
    double PenWidth = 0.2;   // rules and boxes, millimetres
    QImage Image;            // pictures, drawn inside Rect in proportion
    bool Centered = true;    // a picture's position inside Rect

    bool IsValue() const { return TextKind != TkvTextKind::Words; }
    // Whether the text breaks into lines at its field's width.
    bool Wraps() const { return WordWrap && !IsValue(); }
    // The font the text is laid out in: Font, or for a value too wide for
    // its field, a smaller size of it in which the value fits.
    QFont LayoutFont() const;
    // How far a value set smaller than Font stands below the field's top,
    // so that it keeps Font's baseline (millimetres; 0 for words).
    double BaselineDrop() const;

    // The text's height and the bottoms of its lines, in millimetres from
    // the element's top.
    double TextHeight() const;
    std::vector<double> LineBottoms() const;
    bool HasPageVariables() const;

    // The text's measure, in layout pixels (kvReportText.h), and a rich
    // text's laid-out document: made on first use and let go once the
    // page is laid out or painted (kvReleasePageTexts). A plain text's
    // measure may be shared with texts alike; it keeps no document.
    const TkvTextMeasure& Measure() const;
    std::shared_ptr<QTextDocument> Document() const;
    mutable std::shared_ptr<const TkvTextMeasure> fMeasure;
    mutable std::shared_ptr<QTextDocument> fDocument;

    // A value's size that fits its field, in points (0 until worked out),
    // and how far it drops below the field's top in that size.
    mutable double fFittedPointSize = 0;
    mutable double fBaselineDrop = 0;
};

struct TkvBand
{
    TkvBandKind Kind = TkvBandKind::MasterData;
    double Height = 0;          // least height, millimetres
    bool StartNewPage = false;  // begins on a fresh page
    bool KeepWithNext = false;  // moves to the next page with the band after it
    // In the order they are drawn. Elements never move as the band grows
    // (a reference an Add call gave stays good), and a long report's many
    // bands take small blocks of memory rather than lists that grow.
    std::deque<TkvReportElement> Elements;

    TkvBand() = default;
    explicit TkvBand(TkvBandKind aKind, double aHeight = 0) : Kind(aKind), Height(aHeight) {}

    // The band's measured height: its least height or the bottom of its
    // lowest element, whichever is greater.
    double MeasuredHeight() const;

    TkvReportElement& AddText(const QRectF& aRect, const QString& aText, const QFont& aFont,
                              Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignTop);
    TkvReportElement& AddRichText(const QRectF& aRect, const QString& aHtml, const QFont& aFont);
    // A text of that kind (TkvTextKind): a value stands on one line of its
    // field, words wrap as AddText's do. A value comes as its kind's format
    // writes it (kvReportPercentage, kvReportEachPrice, kvReportQuantity).
    TkvReportElement& AddValue(const QRectF& aRect, TkvTextKind aKind, const QString& aText, const QFont& aFont,
                               Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignTop);
    // An amount in the currency format, a date and a date with its time in
    // the date format every window shows (kvCurrencyString, kvFormatDate,
    // kvFormatDateTime), each on one line of its field.
    TkvReportElement& AddAmount(const QRectF& aRect, Currency aValue, const QFont& aFont,
                                Qt::Alignment aAlignment = Qt::AlignRight | Qt::AlignTop);
    TkvReportElement& AddDate(const QRectF& aRect, const QDate& aValue, const QFont& aFont,
                              Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignTop);
    TkvReportElement& AddDateTime(const QRectF& aRect, const QDateTime& aValue, const QFont& aFont,
                                  Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignTop);
    TkvReportElement& AddLine(double aX1, double aY, double aX2, double aPenWidth = 0.2);
    TkvReportElement& AddBox(const QRectF& aRect, double aPenWidth = 0.2);
    TkvReportElement& AddPicture(const QRectF& aRect, const QImage& aImage, bool aCentered = true);
};

// The least room between a caption and the value beside it, in
// millimetres: a caption's field ends that far before its value's field,
// so that the two never read as one word, even when the value fills its
// field in the smallest size that fits it.
constexpr double kvCaptionGap = 2.0;

// Sets the values of one column (a document's totals, say) in one size:
// the greatest in which each of them fits its field, so the widest sets
// the size of all and none prints smaller than the one above it.
void kvSetValuesInOneSize(const std::vector<const TkvReportElement*>& aValues);

// The values a report's builder reads: typed, never pasted into text.
class TkvReportVariables
{
public:
    void Set(const QString& aName, const QVariant& aValue) { fValues.insert(aName, aValue); }
    void SetMoney(const QString& aName, Currency aValue) { fValues.insert(aName, QVariant::fromValue(aValue)); }
    bool Contains(const QString& aName) const { return fValues.contains(aName); }
    QVariant Value(const QString& aName) const { return fValues.value(aName); }
    bool Bool(const QString& aName, bool aDefault = false) const;
    QString Text(const QString& aName) const;
    Currency Money(const QString& aName) const;

private:
    QHash<QString, QVariant> fValues;
};

// A running sum of money, as group footers and summaries print it.
class TkvRunningSum
{
public:
    void Add(Currency aValue) { fValue += aValue; ++fCount; }
    void Reset() { fValue = Currency(); fCount = 0; }
    Currency Value() const { return fValue; }
    int Count() const { return fCount; }

private:
    Currency fValue;
    int fCount = 0;
};

// The paper of the shop's reports: US Letter, or A4 when the setting
// "ReportPaperSize" says "A4".
QPageSize kvShopReportPageSize();

class TkvReport
{
public:
    // On the shop's paper.
    TkvReport();

    QPageSize PageSize;
    QMarginsF Margins{10, 10, 10, 10}; // millimetres
    TkvReportVariables Variables;

    // The page's size and the printable width between the margins.
    QSizeF PageSizeMM() const { return PageSize.size(QPageSize::Millimeter); }
    double BodyWidth() const { return PageSizeMM().width() - Margins.left() - Margins.right(); }

    // The bands by kind: the title, page header and page footer are kept
    // apart (one each); every other band joins the body in order.
    void SetTitle(TkvBand aBand) { fTitle = std::make_shared<TkvBand>(std::move(aBand)); }
    void SetPageHeader(TkvBand aBand) { fPageHeader = std::make_shared<TkvBand>(std::move(aBand)); }
    void SetPageFooter(TkvBand aBand) { fPageFooter = std::make_shared<TkvBand>(std::move(aBand)); }
    TkvBand& AddBand(TkvBand aBand);

    const std::shared_ptr<TkvBand>& Title() const { return fTitle; }
    const std::shared_ptr<TkvBand>& PageHeader() const { return fPageHeader; }
    const std::shared_ptr<TkvBand>& PageFooter() const { return fPageFooter; }
    const std::vector<std::shared_ptr<TkvBand>>& Body() const { return fBody; }

    // Where the body goes on once its bands run out: the layout calls it
    // when it needs the next band, and it adds the next few (AddBand) and
    // says whether any are left. So a long report builds its bands as its
    // pages are laid out, not all before the first page.
    using TBandSource = std::function<bool(TkvReport& aReport)>;
    void SetBandSource(TBandSource aSource) { fBandSource = std::move(aSource); }
    // Adds the source's next bands; false once it added none and has none
    // left.
    bool AddMoreBands();

private:
    std::shared_ptr<TkvBand> fTitle;
    std::shared_ptr<TkvBand> fPageHeader;
    std::shared_ptr<TkvBand> fPageFooter;
    std::vector<std::shared_ptr<TkvBand>> fBody;
    TBandSource fBandSource;
};

// A band, or the part of it between ClipTop and ClipBottom (band
// millimetres), placed at Top (page millimetres).
struct TkvPlacedBand
{
    std::shared_ptr<const TkvBand> Band;
    double Top = 0;
    double ClipTop = 0;
    double ClipBottom = 0;
    double Height() const { return ClipBottom - ClipTop; }
};

struct TkvReportPage
{
    std::vector<TkvPlacedBand> Bands;
};

// Data bands in groups: for each row in order, a group header where the
// group key changes (kept on the page of the row under it), the row's
// band, and a group footer after the group's last row with the group's
// running sum; then, when given, the summary with the sum of all rows.
struct TkvGroupedData
{
    int RowCount = 0;
    std::function<QString(int aRow)> GroupKey;
    std::function<Currency(int aRow)> Amount;
    std::function<TkvBand(const QString& aKey)> Header;
    std::function<TkvBand(int aRow)> Row;
    std::function<TkvBand(const QString& aKey, const TkvRunningSum& aSum)> Footer;
    std::function<TkvBand(const TkvRunningSum& aTotal)> Summary;
};
void kvAddGroupedData(TkvReport& aReport, const TkvGroupedData& aData);

// A report laid out on pages; keeps the bands alive for painting. The
// pages are laid out as they are asked for: a preview shows the first page
// while the rest are still to come, and whatever walks the whole report
// (the page count, printing, PDF and the text targets) lays out the rest
// first. Copies share one layout.
class TkvReportLayout
{
public:
    // No pages at all.
    TkvReportLayout();

    QPageSize PageSize;
    QMarginsF Margins;
    QSizeF PageSizeMM() const { return PageSize.size(QPageSize::Millimeter); }

    // The number of pages of the whole report; lays out what is left.
    int PageCount() const;
    // Every page; lays out what is left.
    const std::vector<TkvReportPage>& Pages() const;
    // Whether the report has that page, laying it out (and every page
    // before it) when it is not yet.
    bool HasPage(int aIndex) const;
    // A page that HasPage said is there.
    const TkvReportPage& Page(int aIndex) const;

    // How far the layout has come: the pages finished so far (a page is
    // finished once the next one is begun or the report is done), and
    // whether the whole report is laid out.
    int FinishedPages() const;
    bool IsComplete() const;
    // Goes on laying out for about that long; true once complete.
    bool LayOutMore(int aMilliseconds) const;

    // Whether a copy of this layout is kept somewhere else.
    bool HeldElsewhere() const { return fState.use_count() > 1; }

    // The texts its pages painted a short while before (kvReportText.h),
    // shared by its copies; for a layout with pages.
    TkvPaintedTexts& PaintedTexts() const;

    struct TState;

private:
    friend TkvReportLayout kvLayoutReport(TkvReport aReport);
    std::shared_ptr<TState> fState;
};

// Measures the report's page header and footer and prepares its layout;
// the bands themselves are measured and placed as pages are asked for.
// Raises EkvReportError when the header and footer leave no room.
TkvReportLayout kvLayoutReport(TkvReport aReport);

// Paints one laid-out page. The painter's coordinates are millimetres from
// the paper's top left corner. "[TotalPages#]" is the whole report's count,
// so the whole report is laid out first.
void kvPaintReportPage(QPainter& aPainter, const TkvReportLayout& aLayout, int aPageIndex);
// The same with the count of pages given; a count of 0 (not known yet)
// shows "[TotalPages#]" as an ellipsis. Lays out nothing past the page.
void kvPaintReportPage(QPainter& aPainter, const TkvReportLayout& aLayout, int aPageIndex, int aTotalPages);
// Lets go of the laid-out texts of a page's body bands once it is laid out
// or written, so that a long report's memory stays flat (they are made
// again when the page is painted again). The bands every page repeats
// (page header and footer, column header) keep theirs.
void kvReleasePageTexts(const TkvReportLayout& aLayout, int aPageIndex);

// One line of text as it stands on a laid-out page: its box in millimetres
// from the paper's top left corner, its words, and the place it is aligned
// to (its element's left edge, right edge or middle).
struct TkvPlacedTextLine
{
    QRectF Rect;
    QString Text;
    double Anchor = 0;
};

// The lines of text a page shows, top to bottom, with the page variables
// resolved; the text targets of a report (plain text, spreadsheet) read
// the pages through it.
std::vector<TkvPlacedTextLine> kvPageTextLines(const TkvReportLayout& aLayout, int aPageIndex);

// "[Page#]" and "[TotalPages#]" of a text resolved; a total of 0 (not known
// yet) shows as an ellipsis.
QString kvResolvePageVariables(const QString& aText, int aPage, int aTotalPages);

// The family every report text uses unless it says otherwise: Liberation
// Sans, which has Arial's measures (installed with the program's packages).
QFont kvReportFont(double aPointSize = 10, bool aBold = false);
