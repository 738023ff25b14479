#pragma once

// How a report's texts are set in lines. Every text is laid out at one
// resolution, whatever it is painted on, so that the preview, the printer
// and the PDF break lines and pages alike. A plain text is set in lines of
// its own (one text layout a paragraph): the very lines, at the very
// places, that a text document gives it, for a fraction of a document's
// time and memory. A rich text keeps its document.
//
// The layout of the pages needs only a text's measure (its height and the
// bottoms of its lines); the measures of short plain texts are kept a
// while and shared, and so are the lines painted of those that come again,
// so that the labels every row and every page of a long report repeat are
// set once in a while, not once for each row.

#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QTextDocument;
class QTextLayout;
class QTextLine;

// The resolution texts are laid out at, and the size of one of its pixels.
constexpr double kvLayoutDpi = 96.0;
constexpr double kvMMPerLayoutPixel = 25.4 / kvLayoutDpi;
QPaintDevice* kvLayoutDevice();

// How a text is set: in a font, aligned left, right or in the middle of
// its field, wrapped at the field's width or on one line.
struct TkvTextSetting
{
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft; // the horizontal part counts
    bool Wraps = true;
    double Width = 0; // layout pixels
};

// What the layout of the pages needs of a text: its height and the bottom
// of each line, in layout pixels from its top.
struct TkvTextMeasure
{
    double Height = 0;
    std::vector<double> LineBottoms;
};

// Whether a plain text can be set in lines of its own; one holding an
// object's place (U+FFFC, which a document treats as an object of its
// own) keeps a document.
bool kvSetsInLines(const QString& aText);

// A text laid out for measuring, painting and reading back: in lines of
// its own or in a document.
class TkvLaidOutText
{
public:
    // A plain text in lines, or in a document where it cannot be
    // (kvSetsInLines); a rich text (Qt rich-text HTML) in a document.
    TkvLaidOutText(const QString& aText, bool aRich, const TkvTextSetting& aSetting);
    // A document made before.
    explicit TkvLaidOutText(std::shared_ptr<QTextDocument> aDocument);
    ~TkvLaidOutText();

    double Height() const;
    TkvTextMeasure Measure() const;
    // The document, for a text set in one (null for lines).
    QTextDocument* Document() const { return fDocument.get(); }

    // Each line in order, with the place of its paragraph (add the line's
    // own position) and its paragraph's text.
    void ForEachLine(const std::function<void(const QTextLine& aLine, const QPointF& aParagraphAt,
                                              const QString& aParagraph)>& aVisit) const;

private:
    class TLines;
    std::unique_ptr<TLines> fLines;
    std::shared_ptr<QTextDocument> fDocument;
};

// A text's document, laid out: a plain text or a rich text (Qt rich-text
// HTML).
std::shared_ptr<QTextDocument> kvTextDocument(const QString& aText, bool aRich, const TkvTextSetting& aSetting);

// A plain text that kvSetsInLines set in lines, with its measure.
struct TkvPlainTextSet
{
    TkvPlainTextSet(const QString& aText, const TkvTextSetting& aSetting);
    TkvLaidOutText Lines;
    TkvTextMeasure Measure;
};

// The texts of one report painted a short while before, and those of them
// that came again, set in lines. Only a text that comes again is kept: the
// lines of a long report's many texts that come once go with their page,
// so that they never crowd the heap. It goes with its report, and with it
// the fonts its lines hold. Reports are painted on the windows' thread
// only, which is what lets one set of lines be painted again and again.
class TkvPaintedTexts
{
public:
    TkvPaintedTexts();
    ~TkvPaintedTexts();
    TkvPaintedTexts(const TkvPaintedTexts&) = delete;
    TkvPaintedTexts& operator=(const TkvPaintedTexts&) = delete;

    // A plain text that kvSetsInLines set in lines for painting: shared
    // with every text alike (words, font, alignment, wrapping and width)
    // that came more than once a short while before.
    std::shared_ptr<const TkvPlainTextSet> Set(const QString& aText, const TkvTextSetting& aSetting);

private:
    class TStores;
    std::unique_ptr<TStores> fStores;
};

// The measure of a plain text that kvSetsInLines: shared with every text
// alike measured a short while before. A text of the Latin alphabets that
// surely stands on one line of its field is measured without being set.
std::shared_ptr<const TkvTextMeasure> kvPlainTextMeasure(const QString& aText, const TkvTextSetting& aSetting);

// The greatest size, up to the font's own, in which a text fits aRoom
// (layout pixels) on one line; no smaller than 1 point.
double kvFittedPointSize(const QString& aText, const QFont& aFont, double aRoom);
