// The banded engine through real PDFs: page breaks, page-of-pages footers,
// repeated headers, group sums, long texts cut between lines, metadata,
// and a failed write that leaves no file behind.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvReportEngine.h"
#include "kvReportFormat.h"
#include "kvReportOutput.h"
#include "kvUtils.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace {

QString NewPdf(const QString& aName = QStringLiteral("report.pdf"))
{
    return QDir(QuillaryTest::NewTempFolder()).filePath(aName);
}

TkvBand TextBand(const QString& aText, double aHeight = 7, TkvBandKind aKind = TkvBandKind::MasterData)
{
    TkvBand band(aKind, aHeight);
    band.AddText(QRectF(0, 0, 120, aHeight), aText, kvReportFont(10));
    return band;
}

TkvReport RowsReport(int aRows)
{
    TkvReport report;
    report.SetTitle(TextBand(QStringLiteral("THE TITLE BAND"), 12, TkvBandKind::Title));
    report.SetPageHeader(TextBand(QStringLiteral("HEADER OF EVERY PAGE"), 8, TkvBandKind::PageHeader));
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, report.BodyWidth(), 6), QStringLiteral("Page [Page#] / [TotalPages#]"), kvReportFont(9),
                   Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));
    TkvBand columns = TextBand(QStringLiteral("QTY COLUMN HEADING"), 7, TkvBandKind::ColumnHeader);
    columns.KeepWithNext = true;
    report.AddBand(std::move(columns));
    for (int i = 1; i <= aRows; ++i)
        report.AddBand(TextBand(QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'))));
    report.AddBand(TextBand(QStringLiteral("SUMMARY AT THE END"), 7, TkvBandKind::Summary));
    return report;
}

TEST(ReportEngine, RowsBreakOverPagesWithHeadersAndPageOfPages)
{
    const TkvReportLayout layout = kvLayoutReport(RowsReport(100));
    ASSERT_GE(layout.PageCount(), 3);
    const QString file = NewPdf();
    kvWriteReportPdf(layout, file, TkvPdfInfo{QStringLiteral("Rows"), QStringLiteral("Quillary"), QStringLiteral("S")});

    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")).toInt(), layout.PageCount());
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792")));
    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), layout.PageCount());
    const int total = layout.PageCount();
    int lastRow = 0;
    for (int p = 0; p < total; ++p) {
        const QString& page = pages[p];
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(Occurrences(page, QStringLiteral("Page %1 / %2").arg(p + 1).arg(total)), 1);
        EXPECT_EQ(Occurrences(page, QStringLiteral("HEADER OF EVERY PAGE")), 1);
        EXPECT_EQ(Occurrences(page, QStringLiteral("THE TITLE BAND")), p == 0 ? 1 : 0);
        // The column heading is repeated under the header while the rows run.
        EXPECT_EQ(Occurrences(page, QStringLiteral("QTY COLUMN HEADING")), 1);
        // Rows continue in order from page to page, none lost or doubled.
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.startsWith(QStringLiteral("Row ")))
                continue;
            EXPECT_EQ(t.mid(4).toInt(), lastRow + 1);
            lastRow = t.mid(4).toInt();
        }
        // The footer comes after every row of its page.
        EXPECT_GT(page.indexOf(QStringLiteral("Page %1 /").arg(p + 1)), page.lastIndexOf(QStringLiteral("Row ")));
    }
    EXPECT_EQ(lastRow, 100);
    EXPECT_EQ(Occurrences(pages.last(), QStringLiteral("SUMMARY AT THE END")), 1);
}

// Reports are laid out in the font they name, with Arial's measures: the
// program's packages install it, and a text that names Arial finds it too.
TEST(ReportEngine, TextsAreSetInAFontWithArialsMeasures)
{
    const QString liberation = QStringLiteral("Liberation Sans");
    EXPECT_EQ(QFontInfo(kvReportFont()).family(), liberation);
    EXPECT_EQ(QFontInfo(kvReportFont(10, true)).family(), liberation);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), liberation);
}

TEST(ReportEngine, ThePaperIsLetterUnlessTheShopSaysA4)
{
    TScopedMemorySettings settings;
    EXPECT_EQ(TkvReport().PageSize.id(), QPageSize::Letter);
    settings->AddSetting(QStringLiteral("ReportPaperSize"), QStringLiteral("A4"));
    TkvReport report;
    report.AddBand(TextBand(QStringLiteral("On A4")));
    const QString file = NewPdf();
    kvWriteReportPdf(kvLayoutReport(report), file, TkvPdfInfo{});
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QStringLiteral("595"))) << PdfInfoField(file, QStringLiteral("Page size")).toStdString();
}

TEST(ReportEngine, BandsStayInsideTheBodyAndNewPageBandsStartPages)
{
    TkvReport report = RowsReport(60);
    TkvBand fresh = TextBand(QStringLiteral("ON A PAGE OF ITS OWN"));
    fresh.StartNewPage = true;
    report.AddBand(std::move(fresh));
    const TkvReportLayout layout = kvLayoutReport(report);
    const double bottom = layout.PageSizeMM().height() - layout.Margins.bottom();
    for (const TkvReportPage& page : layout.Pages())
        for (const TkvPlacedBand& band : page.Bands) {
            EXPECT_GE(band.Top, layout.Margins.top() - 0.001);
            EXPECT_LE(band.Top + band.Height(), bottom + 0.001);
        }
    const TkvReportPage& last = layout.Pages().back();
    // Page header, footer, repeated column heading... and the band itself
    // as the page's only data.
    int data = 0;
    for (const TkvPlacedBand& band : last.Bands)
        if (band.Band->Kind == TkvBandKind::MasterData)
            ++data;
    EXPECT_EQ(data, 1);
}

TEST(ReportEngine, GroupFootersCarryTheirRunningSumsAndTheSummaryTheTotal)
{
    struct TRow { const char* Group; const char* Name; const char* Amount; };
    const std::vector<TRow> rows{
        {"Banners", "Vinyl banner", "120.10"}, {"Banners", "Mesh banner", "80.005"},
        {"Decals", "Window decal", "14.995"},  {"Decals", "Floor decal", "-5.00"},
        {"Decals", "Wall decal", "0.01"},      {"Signs", "Yard sign", "9.99"},
    };
    TkvReport report;
    TkvGroupedData data;
    data.RowCount = int(rows.size());
    data.GroupKey = [&](int r) { return QString::fromLatin1(rows[size_t(r)].Group); };
    data.Amount = [&](int r) { return Currency::Parse(QString::fromLatin1(rows[size_t(r)].Amount)); };
    data.Header = [](const QString& aKey) { return TextBand(QStringLiteral("GROUP ") + aKey); };
    data.Row = [&](int r) {
        return TextBand(QString::fromLatin1(rows[size_t(r)].Name) + QStringLiteral(" ")
                        + kvCurrencyString(Currency::Parse(QString::fromLatin1(rows[size_t(r)].Amount))));
    };
    data.Footer = [](const QString& aKey, const TkvRunningSum& aSum) {
        return TextBand(QStringLiteral("SUM %1 (%2 rows) %3").arg(aKey).arg(aSum.Count()).arg(kvCurrencyString(aSum.Value())));
    };
    data.Summary = [](const TkvRunningSum& aTotal) {
        return TextBand(QStringLiteral("GRAND TOTAL ") + kvCurrencyString(aTotal.Value()));
    };
    kvAddGroupedData(report, data);
    const QString file = NewPdf();
    kvWriteReportPdf(kvLayoutReport(report), file, TkvPdfInfo{});
    const QString text = Squeezed(PdfText(file));

    EXPECT_TRUE(text.contains(QStringLiteral("SUM Banners (2 rows) $200.11")));
    EXPECT_TRUE(text.contains(QStringLiteral("SUM Decals (3 rows) $10.01")));
    EXPECT_TRUE(text.contains(QStringLiteral("SUM Signs (1 rows) $9.99")));
    EXPECT_TRUE(text.contains(QStringLiteral("GRAND TOTAL $220.10"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("GROUP Decals")), text.indexOf(QStringLiteral("Window decal")));
    EXPECT_LT(text.indexOf(QStringLiteral("SUM Banners")), text.indexOf(QStringLiteral("GROUP Decals")));
}

TEST(ReportEngine, ALongTextIsCutBetweenLinesOverSeveralPages)
{
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines << QStringLiteral("Paragraph line %1 of the long text").arg(i);
    TkvReport report;
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, 100, 6), QStringLiteral("[Page#] / [TotalPages#]"), kvReportFont(9));
    report.SetPageFooter(std::move(footer));
    report.AddBand(TextBand(QStringLiteral("Before the text")));
    TkvBand text(TkvBandKind::MasterData);
    text.AddText(QRectF(0, 0, 150, 5), lines.join(QLatin1Char('\n')), kvReportFont(10));
    report.AddBand(std::move(text));
    report.AddBand(TextBand(QStringLiteral("After the text")));
    const TkvReportLayout layout = kvLayoutReport(report);
    ASSERT_GE(layout.PageCount(), 3);

    const QString file = NewPdf();
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    const QString all = PdfText(file);
    for (int i = 1; i <= 250; ++i)
        ASSERT_EQ(Occurrences(all, QStringLiteral("Paragraph line %1 of").arg(i)), 1) << i << all.toStdString();
    EXPECT_LT(all.indexOf(QStringLiteral("Before the text")), all.indexOf(QStringLiteral("line 1 of")));
    EXPECT_GT(all.indexOf(QStringLiteral("After the text")), all.indexOf(QStringLiteral("line 250 of")));
    const QStringList pages = PdfPages(file);
    EXPECT_TRUE(QString(pages.last()).remove(QLatin1Char(' ')).contains(QStringLiteral("%1/%1").arg(layout.PageCount())));
}

TEST(ReportEngine, AWrittenPageLetsGoOfItsBodyTextsAndPrintsThemAgainAlike)
{
    // A long report keeps only what the pages still to come need: once a
    // page is written, its body bands' laid-out texts are let go, and a
    // second writing makes them again, word for word.
    const TkvReportLayout layout = kvLayoutReport(RowsReport(100));
    ASSERT_GE(layout.PageCount(), 3);
    const QString first = NewPdf(QStringLiteral("first.pdf"));
    kvWriteReportPdf(layout, first, TkvPdfInfo{});
    int bodyTexts = 0;
    for (const TkvReportPage& page : layout.Pages())
        for (const TkvPlacedBand& placed : page.Bands)
            if (placed.Band->Kind == TkvBandKind::MasterData)
                for (const TkvReportElement& e : placed.Band->Elements) {
                    ++bodyTexts;
                    EXPECT_EQ(e.fMeasure, nullptr) << e.Text.toStdString();
                }
    EXPECT_EQ(bodyTexts, 100);
    const QString again = NewPdf(QStringLiteral("again.pdf"));
    kvWriteReportPdf(layout, again, TkvPdfInfo{});
    EXPECT_EQ(PdfPages(again), PdfPages(first));
    EXPECT_EQ(Occurrences(PdfText(again), QStringLiteral("Row ")), 100);
}

TEST(ReportEngine, ATextThatComesAgainIsSetForEachFieldItStandsIn)
{
    // Every row repeats the same words in a wide field, a narrow one they
    // wrap in, and a wide one aligned right: the lines painted of a text
    // that came before are those of its own field, on every page.
    const QString words = QStringLiteral("Channel letters on a raceway");
    constexpr int kRows = 60;
    TkvReport report;
    for (int i = 0; i < kRows; ++i) {
        TkvBand band(TkvBandKind::MasterData, 12);
        band.AddText(QRectF(0, 0, 80, 5), words, kvReportFont(10));
        band.AddText(QRectF(85, 0, 25, 5), words, kvReportFont(10));
        band.AddText(QRectF(115, 0, 80, 5), words, kvReportFont(10), Qt::AlignRight | Qt::AlignTop);
        report.AddBand(std::move(band));
    }
    const TkvReportLayout layout = kvLayoutReport(report);
    ASSERT_GE(layout.PageCount(), 2);
    const double left = layout.Margins.left();
    int wide = 0;
    int right = 0;
    int narrowLines = 0;
    for (int p = 0; p < layout.PageCount(); ++p)
        for (const TkvPlacedTextLine& line : kvPageTextLines(layout, p)) {
            SCOPED_TRACE(line.Text.toStdString());
            if (line.Anchor == left) {
                ++wide;
                EXPECT_EQ(line.Text, words);
                EXPECT_NEAR(line.Rect.left(), left, 0.5);
            } else if (line.Anchor == left + 85) {
                ++narrowLines;
                EXPECT_NE(line.Text, words);
                EXPECT_LE(line.Rect.right(), left + 110 + 0.5);
            } else {
                ++right;
                EXPECT_EQ(line.Text, words);
                EXPECT_NEAR(line.Rect.right(), left + 195, 0.5);
            }
        }
    EXPECT_EQ(wide, kRows);
    EXPECT_EQ(right, kRows);
    EXPECT_GE(narrowLines, 2 * kRows);

    const QString file = NewPdf();
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    EXPECT_EQ(Occurrences(PdfText(file), words), 2 * kRows);
}

TEST(ReportEngine, TitleAuthorAndSubjectAndTextsPrintAsTyped)
{
    TkvReport report;
    report.AddBand(TextBand(QStringLiteral("O'Brien & Sons <Signs> \"Best\"")));
    const QString file = NewPdf();
    kvWriteReportPdf(kvLayoutReport(report), file,
                     TkvPdfInfo{QStringLiteral("Estimate #7 O'Brien & Sons"), QStringLiteral("."),
                                QStringLiteral("Quillary PDF export")});
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("O'Brien & Sons <Signs> \"Best\"")));
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Title")), QStringLiteral("Estimate #7 O'Brien & Sons"));
    const QString meta = PdfMetadata(file);
    EXPECT_TRUE(meta.contains(QStringLiteral("<rdf:li>.</rdf:li>"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral(">Quillary PDF export<")));
    EXPECT_TRUE(meta.contains(QStringLiteral("O&#39;Brien &amp; Sons")) || meta.contains(QStringLiteral("O'Brien &amp; Sons")));
}

TEST(ReportEngine, AFailedWriteRaisesAndLeavesTheEarlierFileAlone)
{
    TkvReport report;
    report.AddBand(TextBand(QStringLiteral("text")));
    const TkvReportLayout layout = kvLayoutReport(report);
    const QString missing = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("no/such/folder/x.pdf"));
    try {
        kvWriteReportPdf(layout, missing, TkvPdfInfo{});
        FAIL() << "no error";
    } catch (const EkvReportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot be written"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missing));

    // Writing over an earlier file replaces it whole and leaves no
    // temporary file beside it.
    const QString folder = QuillaryTest::NewTempFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("kept.pdf"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("text")));
    // A folder that may not be written (not for the superuser, who may
    // write anywhere): the old file keeps its content.
    if (geteuid() != 0) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(kvWriteReportPdf(layout, QDir(folder).filePath(QStringLiteral("new.pdf")), TkvPdfInfo{}),
                     EkvReportError);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("new.pdf"))));
    }
}

// Amounts print as the windows show them, negatives in the locale's own
// pattern (brackets in the United States); unit prices without the sign.
TEST(ReportEngine, AmountsPrintFromTheMoneyType)
{
    const struct { const char* Amount; const char* Money; const char* Each; } cases[] = {
        {"1234.5", "$1,234.50", "1,234.50"},   {"12.345", "$12.35", "12.3450"},
        {"-10.005", "($10.01)", "-10.0050"},    {"-15.005", "($15.01)", "-15.0050"},
        {"0.005", "$0.01", "0.0050"},           {"-0.004", "$0.00", "-0.0040"},
        {"922337203685.4775", "$922,337,203,685.48", "922,337,203,685.4775"},
        {"0", "$0.00", "0.00"},
    };
    for (const auto& c : cases) {
        const Currency amount = Currency::Parse(QString::fromLatin1(c.Amount));
        EXPECT_EQ(kvCurrencyString(amount), QString::fromLatin1(c.Money)) << c.Amount;
        EXPECT_EQ(kvReportEachPrice(amount), QString::fromLatin1(c.Each)) << c.Amount;
    }
}

// A percentage is a plain number: two decimals in the user's decimal mark,
// never grouped.
TEST(ReportEngine, PercentagesPrintAsPlainNumbers)
{
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    const struct { const char* Locale; double Value; const char* Printed; } cases[] = {
        {"en_US", 7.25, "7.25%"},        {"en_US", 1234.5, "1234.50%"}, {"en_US", 12345678.9, "12345678.90%"},
        {"en_US", -0.5, "-0.50%"},       {"de_DE", 7.25, "7,25%"},      {"de_DE", 1234.5, "1234,50%"},
        {"it_CH", 1234.5, "1234.50%"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
        EXPECT_EQ(kvReportPercentage(c.Value).toStdString(), c.Printed) << c.Locale << " " << c.Value;
    }
}

// An amount, a date, a number or a percentage never breaks: in a field too
// narrow for it, it is set smaller, on its label's baseline, where words
// of the same width wrap. A value with room keeps its size.
TEST(ReportEngine, AValueStaysWholeOnOneLineOfItsFieldWhereWordsWrap)
{
    const struct { TkvTextKind Kind; const char* Text; double Width; bool Fitted; } cases[] = {
        {TkvTextKind::Amount, "$246,913,578.24", 18, true},
        {TkvTextKind::Amount, "12\u2019345\u2019678.90 CHF", 45, false},
        {TkvTextKind::Date, "12/28/2026", 9, true},
        {TkvTextKind::Number, "1,234,567.00", 10, true},
        {TkvTextKind::Percentage, "12345678.90%", 12, true},
    };
    TkvReport report;
    TkvBand band(TkvBandKind::MasterData);
    const double rowHeight = 12;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString text = QString::fromUtf8(c.Text);
        const double y = double(i) * rowHeight;
        band.AddText(QRectF(0, y, 20, 5), QStringLiteral("Total:"), kvReportFont(10, true));
        band.AddValue(QRectF(22, y, c.Width, 5), c.Kind, text, kvReportFont(10), Qt::AlignRight | Qt::AlignTop);
        band.AddText(QRectF(100, y, c.Width, 5), text, kvReportFont(10));
    }
    report.AddBand(std::move(band));
    const TkvReportLayout layout = kvLayoutReport(report);
    ASSERT_EQ(layout.PageCount(), 1);
    const std::vector<TkvPlacedTextLine> lines = kvPageTextLines(layout, 0);
    const std::deque<TkvReportElement>& elements = layout.Page(0).Bands.front().Band->Elements;
    const QString file = NewPdf();
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    const QString pdf = PdfText(file);
    const double left = layout.Margins.left();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString text = QString::fromUtf8(c.Text);
        SCOPED_TRACE(c.Text);
        const TkvReportElement& value = elements[3 * i + 1];
        const TkvReportElement& words = elements[3 * i + 2];
        EXPECT_EQ(value.LineBottoms().size(), 1u);
        EXPECT_EQ(words.LineBottoms().size() > 1, c.Fitted);
        EXPECT_EQ(value.LayoutFont().pointSizeF() < 10, c.Fitted);
        const double top = layout.Page(0).Bands.front().Top + double(i) * rowHeight;
        const auto on = [&](double aX, const QString& aText) {
            return std::find_if(lines.begin(), lines.end(), [&](const TkvPlacedTextLine& l) {
                return l.Text == aText && l.Rect.left() >= aX - 0.05 && l.Rect.left() < aX + 50
                    && std::abs(l.Rect.top() - top) < rowHeight / 2;
            });
        };
        const auto label = on(left, QStringLiteral("Total:"));
        const auto line = on(left + 22, text);
        ASSERT_NE(line, lines.end());
        // Qt may set a small right-aligned line one pixel (of the 96 a
        // layout inch has) to the right.
        const double pixel = 25.4 / 96;
        EXPECT_GT(line->Rect.left(), left + 22 - 0.05);
        EXPECT_LT(line->Rect.right(), left + 22 + c.Width + pixel + 0.01);
        // What a fitted value loses in height it loses above its baseline.
        ASSERT_NE(label, lines.end());
        EXPECT_LE(std::abs(label->Rect.bottom() - line->Rect.bottom()),
                  std::max(0.05, 0.5 * (label->Rect.height() - line->Rect.height())));
        EXPECT_TRUE(pdf.contains(text)) << pdf.toStdString();
    }
}

TEST(ReportEngine, PaintedPageShowsTheTextWhereTheLayoutPutIt)
{
    TkvReport report;
    TkvBand band(TkvBandKind::MasterData, 20);
    band.AddBox(QRectF(0, 0, 50, 20), 0.5);
    band.AddText(QRectF(2, 2, 46, 10), QStringLiteral("WWWW"), kvReportFont(20, true));
    report.AddBand(std::move(band));
    const TkvReportLayout layout = kvLayoutReport(report);
    // 4 pixels a millimetre.
    QImage image(qRound(layout.PageSizeMM().width() * 4), qRound(layout.PageSizeMM().height() * 4),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(4, 4);
        kvPaintReportPage(painter, layout, 0);
    }
    auto darkIn = [&](QRect aRect) {
        int dark = 0;
        for (int y = aRect.top(); y <= aRect.bottom(); ++y)
            for (int x = aRect.left(); x <= aRect.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    // The text (20 pt bold, about 7 mm high) lies inside the box that starts
    // at the 10 mm margins, and nothing is drawn below the box.
    EXPECT_GT(darkIn(QRect(12 * 4, 12 * 4, 30 * 4, 8 * 4)), 200);
    EXPECT_EQ(darkIn(QRect(0, 32 * 4, image.width() - 1, image.height() - 32 * 4 - 1)), 0);
}

} // namespace

