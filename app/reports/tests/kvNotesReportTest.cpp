// The notes report of a customer or vendor, read back from its PDF: the
// title with the contact's name and the day printed, each note with its
// author, date and whole text in the order handed in, and a note longer
// than a page carried over to the next.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "kvNotesReport.h"
#include "kvReportOutput.h"
#include "kvUtils.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString WrittenPdf(const TkvReportLayout& aLayout)
{
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("notes.pdf"));
    kvWriteReportPdf(aLayout, file, TkvPdfInfo{});
    return file;
}

} // namespace

TEST(NotesReport, TitleAndEachNoteWithItsAuthorDateAndTextInTheOrderGiven)
{
    const QDateTime day(QDate(2026, 3, 2), QTime(14, 30));
    const std::vector<TkvNoteEntry> notes{
        {QStringLiteral("Mia"), day.addDays(2), QStringLiteral("Wants the banner by Friday.\nCall before noon.")},
        {QStringLiteral("Sam"), day, QStringLiteral("Prefers matte vinyl <3M> & no gloss")},
    };
    const TkvReportLayout layout = kvNotesReportLayout(QStringLiteral("O'Brien & Sons"), notes, QDate(2026, 3, 9));
    EXPECT_EQ(layout.PageSize.id(), QPageSize::Letter);
    const QString text = Squeezed(PdfText(WrittenPdf(layout)));
    const QStringList expected{
        QStringLiteral("Notes for O'Brien & Sons ") + kvFormatDate(QDate(2026, 3, 9)),
        QStringLiteral("Note By: Mia Date: ") + kvFormatDate(day.date().addDays(2)),
        QStringLiteral("Wants the banner by Friday."),
        QStringLiteral("Call before noon."),
        QStringLiteral("Note By: Sam Date: ") + kvFormatDate(day.date()),
        QStringLiteral("Prefers matte vinyl <3M> & no gloss"),
    };
    int at = 0;
    for (const QString& line : expected) {
        const int found = text.indexOf(line, at);
        ASSERT_GE(found, 0) << line.toStdString() << "\n" << text.toStdString();
        at = found + int(line.size());
    }
}

TEST(NotesReport, ANoteLongerThanAPageGoesOnToTheNextWhole)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 of the site survey").arg(i);
    const TkvReportLayout layout =
        kvNotesReportLayout(QStringLiteral("Acme"), {{QStringLiteral("Mia"), QDateTime(), lines.join(QLatin1Char('\n'))}},
                            QDate(2026, 3, 9));
    ASSERT_GE(layout.PageCount(), 2);
    const QString text = PdfText(WrittenPdf(layout));
    for (int i = 1; i <= 120; ++i)
        ASSERT_EQ(Occurrences(text, QStringLiteral("Line %1 of the site survey").arg(i)), 1) << i;
}
