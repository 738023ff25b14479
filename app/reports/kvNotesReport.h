#pragma once

// The notes of a customer or vendor on paper: a title with the contact's
// name and the day it was printed, then each note with its author, its
// date and its whole text, rules between them.

#include "kvReportEngine.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

class TQLboNote;

struct TkvNoteEntry
{
    QString User;
    QDateTime Created;
    QString Text;
};

// The notes in the order given, on the shop's paper (Letter or A4).
TkvReportLayout kvNotesReportLayout(const QString& aContactName, const std::vector<TkvNoteEntry>& aNotes,
                                    const QDate& aPrinted);

// Previews the notes report of those notes, in that order (the preview
// target of the report outputs).
void kvPreviewNotesReport(const QString& aContactName, const std::vector<TQLboNote*>& aNotes);
