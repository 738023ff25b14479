#pragma once

// The first generation's tables keep text in the code page named in each
// table's header (a DOS or Windows code page); the program works in UTF-16.

#include <QByteArray>
#include <QString>

// aBytes in code page aCodePage (437, 850, 1252, ...). An unknown code page
// (0 included) is read as Windows-1252, the code page the first generation
// wrote its tables in; a byte the code page lacks becomes U+FFFD.
QString fgDecodeText(const QByteArray& aBytes, int aCodePage);

// The reverse, for the tools that write test tables; a character the code
// page lacks becomes "?".
QByteArray fgEncodeText(const QString& aText, int aCodePage);
