#pragma once

// What the server writes into its log about a station. Anything a station
// sent (an operation name, a file name, a session id, a message built from
// them) goes through kvLogText first, so that a station can neither break a
// log line in two nor fill the log with one huge name.

#include <QString>

// aText with every control character written as an escape ("\n", "\r",
// "\t", "\\", "\x1b", "\u2028"...) and, past aMaxLength characters, cut
// off with a note of how much more there was.
QString kvLogText(const QString& aText, qsizetype aMaxLength = 300);

// One warning line in the server's log, its text escaped.
void kvLogWarning(const QString& aText);
