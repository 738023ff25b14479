// The plain-text and spreadsheet targets read the words as the pages show
// them: one line per row of the printout, amounts in their own column,
// pages apart, and nothing a hostile text holds breaks the XML.
#include "QuillaryTest.h"
#include "kvReportExport.h"
#include "kvReportOutput.h"
#include "kvReportPreview.h"
#include "kvuiDialogScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A title, then rows of a description at the left and an amount at the
// right, then a page footer with the page variables.
TkvReportLayout Rows(int aRows, const QString& aDescription = QStringLiteral("Banner %1"))
{
    TkvReport report;
    TkvBand title(TkvBandKind::Title, 12);
    title.AddText(QRectF(0, 0, 195, 10), QStringLiteral("Open Estimates"), kvReportFont(14, true), Qt::AlignHCenter);
    report.SetTitle(std::move(title));
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, 195, 6), QStringLiteral("[Page#] / [TotalPages#]"), kvReportFont(9), Qt::AlignHCenter);
    report.SetPageFooter(std::move(footer));
    for (int i = 1; i <= aRows; ++i) {
        TkvBand band(TkvBandKind::MasterData, 9);
        band.AddText(QRectF(0, 0, 120, 8), aDescription.arg(i), kvReportFont(10));
        band.AddLine(0, 8.5, 195);
        band.AddText(QRectF(150, 0, 45, 8), QStringLiteral("%1.50").arg(i * 100), kvReportFont(10), Qt::AlignRight);
        report.AddBand(std::move(band));
    }
    return kvLayoutReport(report);
}

// The sheet as rows of (1-based column, type, text).
struct TCell
{
    int Column;
    QString Type;
    QString Text;
};
std::vector<std::vector<TCell>> ReadSheet(const QByteArray& aXml, QString* aSheetName = nullptr)
{
    std::vector<std::vector<TCell>> rows;
    QXmlStreamReader xml(aXml);
    int column = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (xml.name() == QLatin1String("Worksheet") && aSheetName)
                *aSheetName = attrs.value(QStringLiteral("ss:Name")).toString();
            if (xml.name() == QLatin1String("Row")) {
                rows.emplace_back();
                column = 0;
            } else if (xml.name() == QLatin1String("Cell")) {
                const auto index = attrs.value(QStringLiteral("ss:Index"));
                column = index.isEmpty() ? column + 1 : index.toInt();
            } else if (xml.name() == QLatin1String("Data")) {
                type = attrs.value(QStringLiteral("ss:Type")).toString();
                rows.back().push_back({column, type, xml.readElementText()});
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

TEST(ReportExport, TextShowsEachRowOnOneLineAndPagesApart)
{
    const TkvReportLayout layout = Rows(60);
    ASSERT_GE(layout.PageCount(), 2);
    const QString text = kvReportAsText(layout);
    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), layout.PageCount());
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral(" ")) && pages[0].contains(QStringLiteral("Open Estimates\n")));

    int rowsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = pages[p].split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.last().trimmed(), QStringLiteral("%1 / %2").arg(p + 1).arg(pages.size()));
        for (const QString& line : lines) {
            if (!line.startsWith(QStringLiteral("Banner ")))
                continue;
            ++rowsSeen;
            // The description, then the amount right-aligned near the right edge.
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            ASSERT_EQ(words.size(), 3) << line.toStdString();
            EXPECT_EQ(words[2], QStringLiteral("%1.50").arg(words[1].toInt() * 100));
            EXPECT_EQ(words[1].toInt(), rowsSeen);
            EXPECT_GT(line.indexOf(words[2]), 80);
        }
    }
    EXPECT_EQ(rowsSeen, 60);
}

TEST(ReportExport, SpreadsheetPutsAmountsInOneNumberColumn)
{
    const TkvReportLayout layout = Rows(60);
    QString sheet;
    const auto rows = ReadSheet(kvReportAsSpreadsheetXml(layout, QStringLiteral("Open Estimates")), &sheet);
    EXPECT_EQ(sheet, QStringLiteral("Open Estimates"));
    int amountColumn = 0;
    int banners = 0;
    for (const auto& row : rows) {
        if (row.empty() || !row[0].Text.startsWith(QStringLiteral("Banner ")))
            continue;
        ++banners;
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].Column, 1);
        EXPECT_EQ(row[0].Type, QStringLiteral("String"));
        EXPECT_EQ(row[1].Type, QStringLiteral("Number"));
        EXPECT_EQ(row[1].Text, QStringLiteral("%1.50").arg(banners * 100));
        if (amountColumn == 0)
            amountColumn = row[1].Column;
        EXPECT_EQ(row[1].Column, amountColumn);
    }
    EXPECT_EQ(banners, 60);
    EXPECT_GT(amountColumn, 1);
}

TEST(ReportExport, HostileTextsStayWellFormed)
{
    const QString hostile = QStringLiteral("A]]><x>&amp;\"'") + QChar(0x01) + QChar(0x0B) + QChar(0xD800)
                            + QStringLiteral("%1 =cmd|' /C calc'!A0");
    const TkvReportLayout layout = Rows(3, hostile);
    QString sheet;
    const auto rows = ReadSheet(kvReportAsSpreadsheetXml(layout, QStringLiteral("a/b[c]:d*e?f\\g") + QString(40, u'x')),
                                &sheet);
    EXPECT_EQ(sheet.size(), 31);
    EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))));
    int found = 0;
    for (const auto& row : rows)
        for (const TCell& cell : row)
            if (cell.Text.startsWith(QStringLiteral("A]]><x>&amp;\"'"))) {
                ++found;
                EXPECT_EQ(cell.Type, QStringLiteral("String"));
            }
    EXPECT_EQ(found, 3);
    EXPECT_TRUE(kvReportAsText(layout).contains(QStringLiteral("A]]><x>&amp;")));
}

TEST(ReportExport, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing)
{
    const QString folder = QuillaryTest::NewTempFolder();
    const QString missing = QDir(folder).filePath(QStringLiteral("no/such/folder/report.txt"));
    EXPECT_THROW(kvWriteReportText(Rows(2), missing), EkvReportError);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReportExport, ThePreviewSavesTextAndSpreadsheetUnderTheChosenName)
{
    const TkvReportLayout layout = Rows(5);
    const QString folder = QuillaryTest::NewTempFolder();
    const QString text = QDir(folder).filePath(QStringLiteral("estimates"));
    const QString sheet = QDir(folder).filePath(QStringLiteral("estimates.xml"));
    TkvDialogScript script;
    script.Expect(QStringLiteral("Save as Text..."), TkvPromptAnswer::Text(text))
        .Expect(QStringLiteral("Save as Spreadsheet..."), TkvPromptAnswer::Text(sheet))
        .Expect(QStringLiteral("Save as PDF..."), TkvPromptAnswer::Result(mrCancel));
    QTimer::singleShot(0, [] {
        auto* preview = qobject_cast<TkvReportPreviewForm*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        for (const char* name : {"actSaveAsText", "actSaveAsSpreadsheet", "actSaveAsPdf"}) {
            auto* action = preview->findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            action->trigger();
        }
        preview->reject();
    });
    kvPreviewReport(layout, nullptr, QStringLiteral("Open Estimates"));
    EXPECT_EQ(script.Pending(), 0);
    QFile written(text + QStringLiteral(".txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("Banner 5")));
    QFile xml(sheet);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadSheet(xml.readAll()).size(), 5u + 2u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace
