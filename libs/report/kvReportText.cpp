#include "kvReportText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <array>

namespace {

// Lengths as the text engine keeps them: in 64ths of a pixel, cut towards
// zero. A document measures its field and its lines so.
int Fixed(double aPixels)
{
    return int(aPixels * 64);
}

double FixedPixels(double aPixels)
{
    return Fixed(aPixels) / 64.0;
}

// The characters at which a document's plain text begins a new paragraph;
// a carriage return and a line feed together end one.
bool EndsParagraph(QChar aChar)
{
    return aChar == u'\n' || aChar == u'\r' || aChar == QChar::ParagraphSeparator || aChar == QChar(0xFDD0)
        || aChar == QChar(0xFDD1);
}

std::vector<QString> SplitParagraphs(const QString& aText)
{
    std::vector<QString> paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const qsizetype end = i;
        if (aText.at(i) == u'\r' && i + 1 < aText.size() && aText.at(i + 1) == u'\n')
            ++i;
        if (EndsParagraph(aText.at(i))) {
            paragraphs.push_back(aText.mid(start, end - start));
            start = i + 1;
        }
    }
    paragraphs.push_back(aText.mid(start));
    return paragraphs;
}

// A paragraph's direction as a document finds it: that of its first letter
// with a direction of its own, left to right when none has one.
Qt::LayoutDirection ParagraphDirection(const QString& aText)
{
    for (qsizetype i = 0; i < aText.size(); ++i) {
        char32_t code = aText.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), aText.at(++i).unicode());
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

// Left and right trade places in a right-to-left paragraph, unless the
// alignment says it is absolute.
Qt::Alignment VisualAlignment(Qt::LayoutDirection aDirection, Qt::Alignment aAlignment)
{
    if (!(aAlignment & Qt::AlignHorizontal_Mask))
        aAlignment |= Qt::AlignLeft;
    if (!(aAlignment & Qt::AlignAbsolute) && (aAlignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (aDirection == Qt::RightToLeft)
            aAlignment ^= (Qt::AlignLeft | Qt::AlignRight);
        aAlignment |= Qt::AlignAbsolute;
    }
    return aAlignment;
}

// The options a document starts from (tab stops and flags).
const QTextOption& DocumentTextOption()
{
    static const QTextOption option = QTextDocument().defaultTextOption();
    return option;
}

} // namespace

// The stores of texts and their measures, with their keys: a report keeps
// its painted texts in stores of its own (TkvPaintedTexts).
namespace kvReportTextStores {

// A few thousand measures, sizes or texts set in lines, kept a while: once
// full, the store starts again. Texts repeat a short way apart (a long
// report's labels, its customers and dates), so a small store meets most
// of them.
template <class TKey, class TValue, qsizetype kMostItems = 4096>
class TRecentStore
{
public:
    bool Find(const TKey& aKey, TValue& aValue)
    {
        const QMutexLocker lock(&fMutex);
        const auto found = fItems.constFind(aKey);
        if (found == fItems.constEnd())
            return false;
        aValue = *found;
        return true;
    }
    bool Contains(const TKey& aKey)
    {
        const QMutexLocker lock(&fMutex);
        return fItems.contains(aKey);
    }
    void Keep(const TKey& aKey, const TValue& aValue)
    {
        const QMutexLocker lock(&fMutex);
        if (fItems.size() >= kMostItems)
            fItems.clear();
        if (fItems.isEmpty())
            fItems.reserve(kMostItems);
        fItems.insert(aKey, aValue);
    }

private:
    QMutex fMutex;
    QHash<TKey, TValue> fItems;
};

// Only short texts are kept: a long one seldom comes again.
constexpr qsizetype kLongestKeptText = 256;

struct TMeasureKey
{
    QString Text;
    QFont Font;
    int Alignment = 0;
    bool Wraps = true;
    int Width = 0; // 64ths of a pixel
    bool operator==(const TMeasureKey& aOther) const
    {
        return Width == aOther.Width && Wraps == aOther.Wraps && Alignment == aOther.Alignment
            && Text == aOther.Text && Font == aOther.Font;
    }
};

size_t qHash(const TMeasureKey& aKey, size_t aSeed = 0)
{
    return qHashMulti(aSeed, aKey.Text, aKey.Font, aKey.Alignment, aKey.Wraps, aKey.Width);
}

} // namespace kvReportTextStores

using namespace kvReportTextStores;

namespace {

struct TFitKey
{
    QString Text;
    QFont Font;
    double Room = 0;
    bool operator==(const TFitKey& aOther) const
    {
        return Room == aOther.Room && Text == aOther.Text && Font == aOther.Font;
    }
};

size_t qHash(const TFitKey& aKey, size_t aSeed = 0)
{
    return qHashMulti(aSeed, aKey.Text, aKey.Font, aKey.Room);
}

// The stores live as long as the program; they are never torn down, so
// that no font outlives the font system at the program's end.
TRecentStore<TMeasureKey, std::shared_ptr<const TkvTextMeasure>>& Measures()
{
    static auto* store = new TRecentStore<TMeasureKey, std::shared_ptr<const TkvTextMeasure>>;
    return *store;
}

TRecentStore<TFitKey, double>& FittedSizes()
{
    static auto* store = new TRecentStore<TFitKey, double>;
    return *store;
}

TMeasureKey MeasureKey(const QString& aText, const TkvTextSetting& aSetting)
{
    return TMeasureKey{aText, aSetting.Font, int(aSetting.Alignment & Qt::AlignHorizontal_Mask), aSetting.Wraps,
                       Fixed(aSetting.Width)};
}

// The measure of a laid-out document.
TkvTextMeasure DocumentMeasure(const QTextDocument& aDocument)
{
    TkvTextMeasure measure;
    measure.Height = aDocument.size().height();
    QAbstractTextDocumentLayout* layout = aDocument.documentLayout();
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            measure.LineBottoms.push_back(blockRect.top() + lines->lineAt(i).rect().bottom());
    }
    return measure;
}

// The width of a text set on one line in aFont, in layout pixels.
double NaturalWidth(const QString& aText, const QFont& aFont)
{
    QTextLayout layout(aText, aFont, kvLayoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    double width = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return width;
}

// What the characters of the Latin alphabets (U+0020 to U+024F) take on a
// line in a font, in layout pixels, and how such a line measures. A text
// of these characters alone that surely fits its field stands on one line
// in the font alone, and so measures as any other such line does: it need
// not be set to be measured.
class TLatinWidths
{
public:
    explicit TLatinWidths(const QFont& aFont);

    // The most a text can take on one line (each character's advance and
    // the most that kerning and rounding add to it); -1 when a character
    // is not one of these or the font lacks it.
    double MostWidth(const QString& aText) const;
    // The measure of one line in the font alone.
    const std::shared_ptr<const TkvTextMeasure>& OneLine() const { return fOneLine; }

private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kEnd = 0x250;
    std::array<double, kEnd - kFirst> fAdvances{};
    double fMostAdded = 0;
    std::shared_ptr<const TkvTextMeasure> fOneLine;
};

TLatinWidths::TLatinWidths(const QFont& aFont)
{
    const QFontMetricsF metrics(aFont, kvLayoutDevice());
    // Letter and word spacing and capitals set apart from the text change
    // what a character takes; such a font is always set.
    const bool plain = aFont.letterSpacing() == 0 && aFont.wordSpacing() == 0
        && aFont.capitalization() == QFont::MixedCase;
    for (char16_t c = kFirst; c < kEnd; ++c) {
        const QChar character(c);
        // Controls and the soft hyphen do more than stand in a line.
        const bool stands = !(c >= 0x7F && c < 0xA0) && c != 0xAD;
        fAdvances[c - kFirst] =
            plain && stands && metrics.inFont(character) ? metrics.horizontalAdvance(character) : -1;
    }
    // Kerning moves a glyph by a small part of the font's height, and each
    // advance is rounded to a whole pixel; a tenth of the height and a
    // pixel more than covers both.
    fMostAdded = metrics.height() / 10 + 1;
    // One line in the font alone, of a character it has.
    for (const char16_t c : {u'0', u'A', u' '})
        if (fAdvances[c - kFirst] >= 0) {
            fOneLine = std::make_shared<const TkvTextMeasure>(
                TkvLaidOutText(QString(QChar(c)), false, TkvTextSetting{aFont, Qt::AlignLeft, false, 0}).Measure());
            break;
        }
}

double TLatinWidths::MostWidth(const QString& aText) const
{
    if (!fOneLine)
        return -1;
    double width = 0;
    for (const QChar character : aText) {
        const char16_t c = character.unicode();
        if (c < kFirst || c >= kEnd || fAdvances[c - kFirst] < 0)
            return -1;
        width += fAdvances[c - kFirst] + fMostAdded;
    }
    return width;
}

// A few fonts' widths: a report uses a handful of fonts.
TRecentStore<QFont, std::shared_ptr<const TLatinWidths>, 64>& LatinWidthsStore()
{
    static auto* store = new TRecentStore<QFont, std::shared_ptr<const TLatinWidths>, 64>;
    return *store;
}

std::shared_ptr<const TLatinWidths> LatinWidths(const QFont& aFont)
{
    std::shared_ptr<const TLatinWidths> widths;
    if (!LatinWidthsStore().Find(aFont, widths)) {
        widths = std::make_shared<const TLatinWidths>(aFont);
        LatinWidthsStore().Keep(aFont, widths);
    }
    return widths;
}

// The measure of a text that surely stands on one line of its field in its
// font alone (a single paragraph: no break is one of these characters);
// null when it may not.
std::shared_ptr<const TkvTextMeasure> OneLineMeasure(const QString& aText, const TkvTextSetting& aSetting)
{
    if (aText.isEmpty())
        return {};
    const std::shared_ptr<const TLatinWidths> widths = LatinWidths(aSetting.Font);
    const double most = widths->MostWidth(aText);
    if (most < 0 || (aSetting.Wraps && !(most < FixedPixels(aSetting.Width))))
        return {};
    return widths->OneLine();
}

// The smallest size a value is set in to fit its field.
constexpr double kSmallestPointSize = 1.0;

double FittedPointSize(const QString& aText, const QFont& aFont, double aRoom)
{
    const double own = aFont.pointSizeF();
    if (own <= 0 || aText.isEmpty())
        return own;
    // A value that surely fits keeps its size without being set.
    const double most = LatinWidths(aFont)->MostWidth(aText);
    if (most >= 0 && most <= aRoom)
        return own;
    QFont font = aFont;
    double size = own;
    double width = NaturalWidth(aText, font);
    // Widths follow the size nearly in proportion; hinting may leave a
    // first guess a little wide, so it is tried again a little smaller.
    for (int attempt = 0; attempt < 10 && width > aRoom && size > kSmallestPointSize; ++attempt) {
        size = std::max(kSmallestPointSize, size * aRoom / width * (attempt == 0 ? 1.0 : 0.98));
        font.setPointSizeF(size);
        width = NaturalWidth(aText, font);
    }
    return size;
}

} // namespace

QPaintDevice* kvLayoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kvLayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

bool kvSetsInLines(const QString& aText)
{
    return !aText.contains(QChar::ObjectReplacementCharacter);
}

// ---------------------------------------------------------------------------
// Lines

// A plain text set in lines: each paragraph (a line feed, a carriage
// return or a paragraph separator ends one, as a document's do) in a text
// layout of its own, placed under the one before.
class TkvLaidOutText::TLines
{
public:
    TLines(const QString& aText, const TkvTextSetting& aSetting);

    double Height() const { return fHeight; }
    TkvTextMeasure Measure() const;
    const std::vector<std::unique_ptr<QTextLayout>>& Paragraphs() const { return fParagraphs; }

private:
    std::vector<std::unique_ptr<QTextLayout>> fParagraphs;
    double fHeight = 0;
};

TkvLaidOutText::TLines::TLines(const QString& aText, const TkvTextSetting& aSetting)
{
    // Each paragraph is set as a document sets it: a line at a time at the
    // field's width, a line wider than the field (a word that cannot be
    // broken, or any line that does not wrap) as wide as it is, each line
    // under the one before by its height with the leading.
    const double width = FixedPixels(aSetting.Width);
    QTextOption base = DocumentTextOption();
    base.setWrapMode(aSetting.Wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    double y = 0;
    for (const QString& paragraph : SplitParagraphs(aText)) {
        auto layout = std::make_unique<QTextLayout>(paragraph, aSetting.Font, kvLayoutDevice());
        const Qt::LayoutDirection direction = ParagraphDirection(paragraph);
        QTextOption option = base;
        option.setTextDirection(direction);
        option.setAlignment(VisualAlignment(direction, aSetting.Alignment & Qt::AlignHorizontal_Mask));
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->setPosition(QPointF(0, y));
        const bool breaksAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
        const double top = y;
        double bottom = y;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            if (Fixed(line.naturalTextWidth()) > Fixed(width)) {
                if (breaksAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), width));
                if (breaksAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }
            line.setPosition(QPointF(0, y - top));
            bottom = y + FixedPixels(line.height());
            y += FixedPixels(qCeil(line.ascent() + line.descent() + line.leading()));
        }
        layout->endLayout();
        y = std::max(y, bottom);
        fParagraphs.push_back(std::move(layout));
    }
    fHeight = y;
}

TkvTextMeasure TkvLaidOutText::TLines::Measure() const
{
    TkvTextMeasure measure;
    measure.Height = fHeight;
    for (const auto& paragraph : fParagraphs)
        for (int i = 0; i < paragraph->lineCount(); ++i)
            measure.LineBottoms.push_back(paragraph->position().y() + paragraph->lineAt(i).rect().bottom());
    return measure;
}

// ---------------------------------------------------------------------------
// Laid-out texts

TkvLaidOutText::TkvLaidOutText(const QString& aText, bool aRich, const TkvTextSetting& aSetting)
{
    if (!aRich && kvSetsInLines(aText))
        fLines = std::make_unique<TLines>(aText, aSetting);
    else
        fDocument = kvTextDocument(aText, aRich, aSetting);
}

TkvLaidOutText::TkvLaidOutText(std::shared_ptr<QTextDocument> aDocument) : fDocument(std::move(aDocument)) {}

TkvLaidOutText::~TkvLaidOutText() = default;

double TkvLaidOutText::Height() const
{
    return fLines ? fLines->Height() : fDocument->size().height();
}

TkvTextMeasure TkvLaidOutText::Measure() const
{
    return fLines ? fLines->Measure() : DocumentMeasure(*fDocument);
}

void TkvLaidOutText::ForEachLine(
    const std::function<void(const QTextLine&, const QPointF&, const QString&)>& aVisit) const
{
    if (fLines) {
        for (const auto& paragraph : fLines->Paragraphs())
            for (int i = 0; i < paragraph->lineCount(); ++i)
                aVisit(paragraph->lineAt(i), paragraph->position(), paragraph->text());
        return;
    }
    QAbstractTextDocumentLayout* layout = fDocument->documentLayout();
    for (QTextBlock block = fDocument->begin(); block.isValid(); block = block.next()) {
        const QPointF at = layout->blockBoundingRect(block).topLeft();
        const QString text = block.text();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            aVisit(lines->lineAt(i), at, text);
    }
}

// ---------------------------------------------------------------------------
// Documents

std::shared_ptr<QTextDocument> kvTextDocument(const QString& aText, bool aRich, const TkvTextSetting& aSetting)
{
    auto doc = std::make_shared<QTextDocument>();
    doc->documentLayout()->setPaintDevice(kvLayoutDevice());
    doc->setDocumentMargin(0);
    doc->setDefaultFont(aSetting.Font);
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(aSetting.Alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(aSetting.Wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    if (aRich)
        doc->setHtml(aText);
    else
        doc->setPlainText(aText);
    doc->setTextWidth(aSetting.Width);
    return doc;
}

std::shared_ptr<const TkvTextMeasure> kvPlainTextMeasure(const QString& aText, const TkvTextSetting& aSetting)
{
    if (std::shared_ptr<const TkvTextMeasure> oneLine = OneLineMeasure(aText, aSetting))
        return oneLine;
    const bool kept = aText.size() <= kLongestKeptText;
    TMeasureKey key;
    if (kept) {
        key = MeasureKey(aText, aSetting);
        std::shared_ptr<const TkvTextMeasure> measure;
        if (Measures().Find(key, measure))
            return measure;
    }
    auto measure = std::make_shared<const TkvTextMeasure>(TkvLaidOutText(aText, false, aSetting).Measure());
    if (kept)
        Measures().Keep(key, measure);
    return measure;
}

TkvPlainTextSet::TkvPlainTextSet(const QString& aText, const TkvTextSetting& aSetting)
    : Lines(aText, false, aSetting), Measure(Lines.Measure())
{
}

// The texts painted a short while before, and those of them that came
// again, set in lines.
class TkvPaintedTexts::TStores
{
public:
    TRecentStore<TMeasureKey, bool> Painted;
    TRecentStore<TMeasureKey, std::shared_ptr<const TkvPlainTextSet>, 1024> Repeated;
};

TkvPaintedTexts::TkvPaintedTexts() : fStores(std::make_unique<TStores>()) {}

TkvPaintedTexts::~TkvPaintedTexts() = default;

std::shared_ptr<const TkvPlainTextSet> TkvPaintedTexts::Set(const QString& aText, const TkvTextSetting& aSetting)
{
    if (aText.size() > kLongestKeptText)
        return std::make_shared<const TkvPlainTextSet>(aText, aSetting);
    const TMeasureKey key = MeasureKey(aText, aSetting);
    std::shared_ptr<const TkvPlainTextSet> set;
    if (fStores->Repeated.Find(key, set))
        return set;
    set = std::make_shared<const TkvPlainTextSet>(aText, aSetting);
    if (fStores->Painted.Contains(key))
        fStores->Repeated.Keep(key, set);
    else
        fStores->Painted.Keep(key, true);
    return set;
}

double kvFittedPointSize(const QString& aText, const QFont& aFont, double aRoom)
{
    if (aText.size() > kLongestKeptText)
        return FittedPointSize(aText, aFont, aRoom);
    const TFitKey key{aText, aFont, aRoom};
    double size = 0;
    if (FittedSizes().Find(key, size))
        return size;
    size = FittedPointSize(aText, aFont, aRoom);
    FittedSizes().Keep(key, size);
    return size;
}
