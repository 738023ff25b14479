// A long report on its way to a file, a printer or a mail shows the
// progress window with the page it is on and Cancel. Cancel stops the work
// and leaves the file that was there as it was (nothing half written, not
// even beside it); work let through writes the whole file, and the preview
// says where it went.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "kvProgress.h"
#include "kvReportOutput.h"
#include "kvReportPreview.h"
#include "kvReportProgress.h"
#include "kvuiDialogScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Pages enough that writing them takes a while after the progress window
// shows, however fast the writer.
constexpr int kLongReportPages = 1500;

// One band a page, each with a column of words, so that every page costs
// a writer some work; "Page n / N" at the foot of each.
TkvReportLayout LongReport(int aPages = kLongReportPages)
{
    TkvReport report;
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, report.BodyWidth(), 6), QStringLiteral("Page [Page#] / [TotalPages#]"),
                   kvReportFont(9), Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));
    for (int page = 1; page <= aPages; ++page) {
        TkvBand band(TkvBandKind::MasterData, 200);
        band.StartNewPage = page > 1;
        for (int line = 0; line < 25; ++line)
            band.AddText(QRectF(0, line * 7, 180, 6), QStringLiteral("Estimate %1 line %2 banner 48 x 96 in").arg(page).arg(line),
                         kvReportFont(10));
        report.AddBand(std::move(band));
    }
    return kvLayoutReport(std::move(report));
}

bool WriteFile(const QString& aFile, const QByteArray& aBytes)
{
    QFile file(aFile);
    return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

QByteArray Contents(const QString& aFile)
{
    QFile file(aFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Save as PDF, Text and Spreadsheet from the preview: Cancel half-way keeps
// the file there before and leaves nothing beside it, with the window still
// open and saying so; a save let through writes every page and names the
// file. (Long enough that the text targets, which paint nothing, still run
// for a while.)
TEST(ReportProgress, ThePreviewsSavesShowTheirPagesAndCancelKeepsTheOldFile)
{
    constexpr int kPages = 2400;
    const TkvReportLayout layout = LongReport(kPages);
    const QString folder = QuillaryTest::NewTempFolder();
    const struct
    {
        const char* Command;
        const char* Caption;
        const char* File;
    } saves[] = {
        {"actSaveAsPdf", "Save as PDF...", "estimates.pdf"},
        {"actSaveAsText", "Save as Text...", "estimates.txt"},
        {"actSaveAsSpreadsheet", "Save as Spreadsheet...", "estimates.xml"},
    };
    const QString whole = QDir(folder).filePath(QStringLiteral("whole.pdf"));
    TkvDialogScript script;
    for (const auto& save : saves)
        script.Expect(QString::fromLatin1(save.Caption),
                      TkvPromptAnswer::Text(QDir(folder).filePath(QString::fromLatin1(save.File))));
    script.Expect(QStringLiteral("Save as PDF..."), TkvPromptAnswer::Text(whole));

    bool checked = false;
    const QuillaryTest::TWhenModalShows whenShown([&](QWidget* aModal) {
        auto* preview = qobject_cast<TkvReportPreviewForm*>(aModal);
        ASSERT_NE(preview, nullptr);
        const auto close = qScopeGuard([preview] { preview->reject(); });
        auto* status = preview->findChild<QLabel*>(QStringLiteral("lblStatus"));
        ASSERT_NE(status, nullptr);
        for (const auto& save : saves) {
            SCOPED_TRACE(save.Command);
            const QString file = QDir(folder).filePath(QString::fromLatin1(save.File));
            ASSERT_TRUE(WriteFile(file, "the old file"));
            {
                TCancelHalfWay cancel;
                preview->findChild<QAction*>(QString::fromLatin1(save.Command))->trigger();
                ASSERT_TRUE(cancel.Pressed()) << "the progress window never got half way";
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^Writing page [\\d,]+ of 2,400$"))
                                .match(cancel.Caption())
                                .hasMatch())
                    << cancel.Caption().toStdString();
                EXPECT_TRUE(cancel.WasModal());
                EXPECT_TRUE(cancel.WasBusy());
            }
            EXPECT_EQ(Contents(file), QByteArray("the old file"));
            EXPECT_TRUE(preview->isVisible());
            EXPECT_EQ(status->text(), QStringLiteral("Saving was cancelled: \"%1\" was not written.")
                                          .arg(QDir::toNativeSeparators(file)));
            ExpectProgressWindowPutAway();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3) << "nothing left beside them";

        preview->findChild<QAction*>(QStringLiteral("actSaveAsPdf"))->trigger();
        EXPECT_EQ(status->text(),
                  QStringLiteral("The report was saved as \"%1\".").arg(QDir::toNativeSeparators(whole)));
        ExpectProgressWindowPutAway();
        checked = true;
    });
    kvPreviewReport(layout, nullptr, QStringLiteral("Open Estimates"));
    ASSERT_TRUE(checked);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(PdfInfoField(whole, QStringLiteral("Pages")).toInt(), kPages);
    EXPECT_TRUE(Squeezed(PdfPages(whole).value(kPages - 1)).contains(QStringLiteral("Page 2400 / 2400")));
}

// Printing to a file through a printer: Cancel half-way keeps the file that
// was there and leaves nothing beside it; a print let through replaces it
// with every page.
TEST(ReportProgress, PrintingShowsItsPagesAndCancelKeepsThePrintedFile)
{
    const TkvReportLayout layout = LongReport();
    const QString folder = QuillaryTest::NewTempFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(WriteFile(file, "the old file"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    {
        TCancelHalfWay cancel;
        EXPECT_THROW(kvPrintReportShowingProgress(layout, printer), EkvSilentAbort);
        ASSERT_TRUE(cancel.Pressed());
        EXPECT_TRUE(cancel.Caption().startsWith(QStringLiteral("Printing page "))) << cancel.Caption().toStdString();
    }
    ExpectProgressWindowPutAway();
    EXPECT_EQ(Contents(file), QByteArray("the old file"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("printed.pdf")});
    EXPECT_EQ(printer.outputFileName(), file);

    kvPrintReportShowingProgress(layout, printer);
    ExpectProgressWindowPutAway();
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")).toInt(), kLongReportPages);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("printed.pdf")});
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadOther);
}

// A mail cancelled while its PDF is written leaves no mailing behind and
// starts no mail program.
TEST(ReportProgress, AMailCancelledWhileItsPdfIsWrittenLeavesNothing)
{
    TFakeMailProgram fake;
    const auto mailings = [] {
        return QDir(kvReportMailFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const TkvReportLayout layout = LongReport();
    const QStringList before = mailings();
    TCancelHalfWay cancel;
    TkvReportMail mail;
    mail.FileName = QStringLiteral("Open Estimates.pdf");
    {
        TkvReportProgress progress(TkvReportProgress::Writing);
        EXPECT_THROW(kvMailReport(layout, TkvPdfInfo{}, mail, progress.Callback()), EkvSilentAbort);
    }
    ASSERT_TRUE(cancel.Pressed());
    ExpectProgressWindowPutAway();
    EXPECT_EQ(mailings(), before);
}

} // namespace
