// The printer and the preview window get the same pages as the PDF: a
// printer writing to a file prints the chosen page range, and the preview
// window shows every page.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "kvReportOutput.h"
#include "kvReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TkvReportLayout Pages(int aRows)
{
    TkvReport report;
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, 100, 6), QStringLiteral("Page [Page#] of [TotalPages#]"), kvReportFont(9));
    report.SetPageFooter(std::move(footer));
    for (int i = 1; i <= aRows; ++i) {
        TkvBand band(TkvBandKind::MasterData, 20);
        band.AddText(QRectF(0, 0, 100, 8), QStringLiteral("Row %1").arg(i), kvReportFont(10));
        report.AddBand(std::move(band));
    }
    return kvLayoutReport(report);
}

TEST(ReportTargets, APrinterPrintsTheChosenPages)
{
    const TkvReportLayout layout = Pages(40);
    ASSERT_GE(layout.PageCount(), 3);
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    kvPrintReport(layout, printer);
    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(Squeezed(pages[0]).contains(QStringLiteral("Page 2 of %1").arg(layout.PageCount())));
    EXPECT_TRUE(Squeezed(pages[1]).contains(QStringLiteral("Page 3 of %1").arg(layout.PageCount())));
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792")));
}

TEST(ReportTargets, ThePreviewWindowShowsEveryPage)
{
    const TkvReportLayout layout = Pages(40);
    int shown = -1;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TkvReportPreviewForm*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Rows"));
        // The pages still to come are laid out while the window is open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Layout().IsComplete(); }));
        shown = preview->ShownPages();
        preview->reject();
    });
    kvPreviewReport(layout, nullptr, QStringLiteral("Rows"));
    EXPECT_EQ(shown, layout.PageCount());
}

} // namespace
