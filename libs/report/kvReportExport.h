#pragma once

// The text targets of a laid-out report: plain text and a spreadsheet in
// the XML spreadsheet format. Both read the words as the pages show them,
// so that what is exported is what is printed; rules, boxes and pictures
// have no place in them and are left out.

#include "kvReportOutput.h"

#include <QByteArray>
#include <QString>

// Every page's lines in reading order, the words of a line placed in
// columns by where they stand on the paper (one character for every two
// millimetres), pages separated by a form feed. A stop (aProgress,
// kvReportOutput.h) raises EkvSilentAbort.
QString kvReportAsText(const TkvReportLayout& aLayout, const TkvPageProgress& aProgress = {});

// One worksheet named aSheetName holding one row for each line of the
// pages and one column for each place a word starts at; a word that is a
// plain number is a number cell.
QByteArray kvReportAsSpreadsheetXml(const TkvReportLayout& aLayout, const QString& aSheetName,
                                    const TkvPageProgress& aProgress = {});

// The two as files (UTF-8). The file appears under its name only when it
// is complete: a failure or a stop leaves whatever was there before. Raise
// EkvReportError when the file cannot be written.
void kvWriteReportText(const TkvReportLayout& aLayout, const QString& aFileName,
                       const TkvPageProgress& aProgress = {});
void kvWriteReportSpreadsheet(const TkvReportLayout& aLayout, const QString& aFileName, const QString& aSheetName,
                              const TkvPageProgress& aProgress = {});
