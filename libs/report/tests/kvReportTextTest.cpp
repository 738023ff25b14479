// A plain text set in lines of its own measures and paints as the text
// document the engine once made for it: the same height and line bottoms
// (which place every band and page), the same lines at the same places.
// Texts that trip documents up (no text at all, paragraphs of every kind
// of break, words wider than their field, right-to-left words, tabs,
// fallback fonts) in fonts, widths, alignments and wrappings of all kinds.
#include "ReportTextReference.h"
#include "kvReportEngine.h"
#include "kvReportText.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <vector>

namespace {

const QString cTexts[] = {
    QString(),
    QStringLiteral("Banner"),
    QStringLiteral("Storefront channel letters, lit at night, on a raceway painted to match the brick"),
    // Words longer than a narrow field break anywhere.
    QStringLiteral("Supercalifragilisticexpialidocious Pneumonoultramicroscopicsilicovolcanoconiosis"),
    QStringLiteral("First paragraph\nSecond paragraph, a little longer than the first\n\nAfter an empty one"),
    QStringLiteral("A trailing line feed\n"),
    QStringLiteral("\n"),
    QStringLiteral("Windows\r\nline ends\rand a lone return"),
    QStringLiteral("Paragraph\u2029separator and a\u2028line separator"),
    QStringLiteral("Qty\t4\tEach\t$12.50"),
    QStringLiteral("12\u00A0345\u202F678.90\u00A0CHF"),
    QStringLiteral("Trailing blanks   "),
    QStringLiteral("   Leading blanks"),
    QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW then words"),
    QStringLiteral("\u05E9\u05DC\u05D8 \u05D7\u05E0\u05D5\u05EA \u05D1\u05D7\u05D6\u05D9\u05EA 12"),
    QStringLiteral("\u0644\u0627\u0641\u062A\u0629 Sign Co"),
    // A right-to-left name set apart: the paragraph still runs right to left.
    QStringLiteral("\u2067\u05E9\u05DC\u05D8\u2069 Sign Co"),
    QStringLiteral("\u6771\u4EAC Sign Co \U0001F600 Caf\u00E9 Cafe\u0301"),
    QStringLiteral("Object \uFFFC place"),
    QStringLiteral("Frame\uFDD0marks\uFDD1split"),
};

struct TSetting
{
    QFont Font;
    double Width; // millimetres
    Qt::Alignment Alignment;
    bool WordWrap;
};

QFont Font(const char* aFamily, double aPointSize, bool aBold = false, bool aItalic = false)
{
    QFont font(QString::fromLatin1(aFamily));
    font.setPointSizeF(aPointSize);
    font.setBold(aBold);
    font.setItalic(aItalic);
    return font;
}

const std::vector<TSetting>& Settings()
{
    static const std::vector<TSetting> settings{
        {kvReportFont(10), 120, Qt::AlignLeft, true},
        {kvReportFont(9, true), 30, Qt::AlignRight, true},
        {kvReportFont(8), 12.3, Qt::AlignHCenter, true},
        {kvReportFont(10), 45, Qt::AlignJustify, true},
        {kvReportFont(9), 30, Qt::AlignRight, false},
        {kvReportFont(12), 1, Qt::AlignLeft, true},
        {Font("DejaVu Serif", 11.5, false, true), 57.7, Qt::AlignLeft, true},
        {Font("DejaVu Sans Mono", 7), 190, Qt::AlignHCenter, false},
        {Font("DejaVu Sans Mono", 14, true), 0.4, Qt::AlignRight, true},
    };
    return settings;
}

TkvReportElement Text(const QString& aText, const TSetting& aSetting, TkvTextKind aKind = TkvTextKind::Words)
{
    TkvReportElement e;
    e.Kind = TkvReportElement::PlainText;
    e.Rect = QRectF(0, 0, aSetting.Width, 5);
    e.Text = aText;
    e.Font = aSetting.Font;
    e.Alignment = aSetting.Alignment | Qt::AlignTop;
    e.WordWrap = aSetting.WordWrap;
    e.TextKind = aKind;
    return e;
}

TEST(ReportText, PlainTextsMeasureAndPaintAsTheirDocuments)
{
    for (const TSetting& setting : Settings())
        for (const QString& text : cTexts)
            ExpectLaidOutAsItsDocument(Text(text, setting));
}

// A value too wide for its field is set smaller, on one line, as its
// document sets it in that size.
TEST(ReportText, FittedValuesMeasureAndPaintAsTheirDocuments)
{
    const struct { TkvTextKind Kind; const char* Text; double Width; } values[] = {
        {TkvTextKind::Amount, "$246,913,578.24", 18},        {TkvTextKind::Amount, "12\u2019345\u2019678.90 CHF", 14},
        {TkvTextKind::Date, "12/28/2026", 9},                {TkvTextKind::Number, "1,234,567.00", 45},
        {TkvTextKind::Percentage, "12345678.90%", 6},
    };
    for (const auto& v : values) {
        const TkvReportElement e =
            Text(QString::fromUtf8(v.Text), TSetting{kvReportFont(10, true), v.Width, Qt::AlignRight, true}, v.Kind);
        ExpectLaidOutAsItsDocument(e);
        EXPECT_EQ(e.Measure().LineBottoms.size(), 1u) << v.Text;
    }
}

// A text of the Latin alphabets that surely fits its field is measured
// without being set: every step of a line full of kerned pairs, growing
// past the field's width, still measures as its document.
TEST(ReportText, LatinTextsAroundTheirFieldsWidthMeasureAsTheirDocuments)
{
    const QString line = QStringLiteral("AVAWAY To. Tyrol's caf\u00E9, fjord & Wyatt; LTA (VAT) 1,234.50 \u0174\u0177 "
                                        "Yo! ff fi fl WAVY T\u00E2te-\u00E0-t\u00EAte");
    for (const TSetting& setting : Settings())
        for (qsizetype n = 1; n <= line.size(); ++n)
            ExpectLaidOutAsItsDocument(Text(line.left(n), setting));
}

// A value keeps its font's size exactly where it fits its field as set.
TEST(ReportText, AValueKeepsItsSizeExactlyWhereItFits)
{
    const QFont font = kvReportFont(10, true);
    for (const char* value : {"$246,913,578.24", "12/28/2026", "WWW 1,111.11"}) {
        const QString text = QString::fromUtf8(value);
        QTextLayout layout(text, font, kvLayoutDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine set = layout.createLine();
        set.setLineWidth(1e6);
        layout.endLayout();
        const double natural = set.naturalTextWidth();
        for (double width = 10; width <= 45; width += 0.25) {
            const TkvReportElement e =
                Text(text, TSetting{font, width, Qt::AlignRight, true}, TkvTextKind::Amount);
            const bool fits = natural <= width / kvMMPerLayoutPixel;
            EXPECT_EQ(e.LayoutFont().pointSizeF() == font.pointSizeF(), fits) << value << " in " << width << " mm";
        }
    }
}

} // namespace
