/*
 * Lays out notes as a title band followed by one band per note, each as tall as its text needs.
 * kvPreviewNotesReport copies the note objects into plain entries, so the layout itself works
 * without them and takes the print date from its caller.
 */
#include "kvNotesReport.h"

#include "dmBaseReport.h"
#include "qlboNote.h"
#include "qlboUser.h"

TkvReportLayout kvNotesReportLayout(const QString& aContactName, const std::vector<TkvNoteEntry>& aNotes,
                                    const QDate& aPrinted)
{
    TkvReport report;
    const double width = report.BodyWidth();

    TkvBand title(TkvBandKind::Title, 12);
    title.AddText(QRectF(0, 0, width - 40, 8), QStringLiteral("Notes for ") + aContactName, kvReportFont(16, true));
    title.AddDate(QRectF(width - 40, 2, 40, 5), aPrinted, kvReportFont(9), Qt::AlignRight | Qt::AlignTop);
    title.AddLine(0, 9.5, width, 0.3);
    report.SetTitle(std::move(title));

    for (const TkvNoteEntry& note : aNotes) {
        TkvBand band(TkvBandKind::MasterData);
        band.AddText(QRectF(0, 1, 20, 5), QStringLiteral("Note By:"), kvReportFont(9, true));
        band.AddText(QRectF(20, 1, width / 2 - 20, 5), note.User, kvReportFont(9));
        // The line is split in halves: at a width of 190 the author runs from 20 to 95, the label
        // from 95 to 107 and the date from 107 to 190.
        band.AddText(QRectF(width / 2, 1, 12, 5), QStringLiteral("Date:"), kvReportFont(9, true));
        band.AddDateTime(QRectF(width / 2 + 12, 1, width / 2 - 12, 5), note.Created, kvReportFont(9));
        // The text grows to its length; the rule follows it wherever it ends.
        TkvReportElement& text = band.AddText(QRectF(0, 7, width, 5), note.Text, kvReportFont(10));
        // A text 3 high counts as 5, giving a bottom of 12, a rule at 13.5 and a band of 15; a
        // text 20 high gives 27, 28.5 and 30. The height must be set before the band is moved into
        // the report.
        const double bottom = 7 + std::max(5.0, text.TextHeight());
        band.AddLine(0, bottom + 1.5, width, 0.2);
        band.Height = bottom + 3;
        report.AddBand(std::move(band));
    }
    return kvLayoutReport(report);
}

void kvPreviewNotesReport(const QString& aContactName, const std::vector<TQLboNote*>& aNotes)
{
    std::vector<TkvNoteEntry> entries;
    entries.reserve(aNotes.size());
    // A note without a user prints with an empty author.
    for (const TQLboNote* note : aNotes)
        entries.push_back({note->User() ? note->User()->UniqueListName() : QString(), note->CreatedDateTime(),
                           note->Note()});
    kvReportTargets().Preview(kvNotesReportLayout(aContactName, entries, QDate::currentDate()),
                              QStringLiteral("Notes for ") + aContactName);
}
