#pragma once

// The contact import: a delimited text file (commas, tabs or any one
// character between the cells, an optional quote character around them)
// split into rows and cells, shown as a memory table with a check column
// "Import", and the checked rows imported as new customers or vendors
// through a column map that says which column feeds which contact field.

#include "kvContactTable.h"

#include <QByteArray>
#include <QList>
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TkvCachedList;

enum TkvContactType : int { ctCustomer = 0, ctVendor = 1 };

// Which column of the memory table feeds which contact field: a position
// in the table (0 is the check column, data columns are 1 to N) or -1,
// unmapped.
struct TkvContactMap
{
    qint32 CompanyCol = -1;
    qint32 ContactCol = -1;
    qint32 FirstNameCol = -1;
    qint32 LastNameCol = -1;
    qint32 SalutationCol = -1;
    qint32 Phone1Col = -1;
    qint32 Phone2Col = -1;
    qint32 FaxCol = -1;
    qint32 EmailCol = -1;
    qint32 WebsiteCol = -1;
    qint32 BAddr1Col = -1;
    qint32 BAddr2Col = -1;
    qint32 BCityCol = -1;
    qint32 BStateCol = -1;
    qint32 BCountryCol = -1;
    qint32 BZipCol = -1;
    qint32 SAddr1Col = -1;
    qint32 SAddr2Col = -1;
    qint32 SCityCol = -1;
    qint32 SStateCol = -1;
    qint32 SCountryCol = -1;
    qint32 SZipCol = -1;

    // One entry of the map: the property's name, the contact field it
    // feeds (the model's attribute name) and its member.
    struct TEntry
    {
        const char* Property;
        const char* Field;
        qint32 TkvContactMap::*Column;
    };
    static const std::array<TEntry, 22>& Entries();

    // "CompanyCol=1, ContactCol=-1, ...", for the log.
    QString Text() const;
};

// Called after each row the import looked at (not after a duplicate of a
// name it added): the record number (1-based), the record count, the
// members added and the rows skipped so far, and 0.
using TkvImportCallback =
    std::function<void(qint32 aCurrent, qint32 aTotal, qint32 aAdded, qint32 aSkipped, qint32 aMerged)>;

// Bounds on what the import takes, far above any shop's contact list, so
// that any file within them is read and shown in a few seconds: a larger
// file, a wider first line or more rows are refused with a message saying
// so, and a line with a longer cell is left out (the table lists it among
// the lines left out).
constexpr qint64 cMaxContactFileBytes = 50 * 1024 * 1024;
constexpr qint32 cMaxContactColumns = 1000;
constexpr qint32 cMaxContactRows = 100000;
constexpr qint32 cMaxContactCellLength = 4000;

// The text of a file as users save it: UTF-8 with or without a byte-order
// mark, or, when the bytes are not UTF-8, Windows-1252 (what spreadsheets
// on that platform write). Decided once for the whole file; aWindows1252,
// when given, says which.
QString kvDecodeContactFile(const QByteArray& aBytes, bool* aWindows1252 = nullptr);

// A contact file read and decoded.
struct TkvContactFileText
{
    QString Text;
    bool Windows1252 = false;
};

// Reads and decodes a contact file; EkvError when it cannot be read or is
// larger than cMaxContactFileBytes.
TkvContactFileText kvReadContactFile(const QString& aFileName);

// Why a line of the file made no row.
enum TkvSkipReason : int { srNulByte = 0, srUnclosedQuote = 1, srLongCell = 2 };

struct TkvSkippedLine
{
    qint32 Line; // 1-based; the lines after it were read again
    TkvSkipReason Reason;
    bool operator==(const TkvSkippedLine&) const = default;
};

class TkvContactConduit2
{
public:
    TkvContactConduit2();

    // The file's text; setting it (or any of the three settings below)
    // rebuilds the table.
    const QString& RawText() const { return fRawText; }
    void SetRawText(const QString& aText);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar aValue);
    // The quote character; the null character for none.
    QChar Separator() const { return FSeparator; }
    void SetSeparator(QChar aValue);
    // True: the first line is data and the columns are named C1, C2, ...;
    // false: the first line names the columns and is not imported.
    bool ImportFirstRow() const { return fImportFirstRow; }
    void SetImportFirstRow(bool aValue);
    TkvContactType ImportType() const { return fImportType; }
    void SetImportType(TkvContactType aValue) { fImportType = aValue; }
    TkvContactMap& ContactMap() { return FContactMap; }
    const TkvContactMap& ContactMap() const { return FContactMap; }

    // The parsed rows: "Import" (the check) then one text column per cell
    // of the first line.
    const TkvContactTable& GetMemTable() const { return FMemTable; }
    bool Checked(qint32 aRow) const;
    void SetChecked(qint32 aRow, bool aChecked);
    // -1 while the table has no columns, else the rows checked.
    qint32 SelectedContactCount() const;

    // One line into its cells: a delimiter outside quotes ends a cell, and
    // blanks (spaces, tabs) around a cell are not part of it; a quote
    // character with only blanks before it in its cell opens a quoted cell
    // and the next one closes it (both dropped; two in a row inside are
    // one quote), elsewhere it is text. A quote after blanks opens a cell
    // only when the cell is well formed on its line (its quotes doubled,
    // the closing one followed by blanks and a delimiter or the line end)
    // and the quote is not alone in its cell, a ditto mark; else it is
    // text. A line gives at least one cell and a trailing delimiter an
    // empty last one; a cell keeps at most cMaxContactCellLength
    // characters.
    void SplitLine(const QString& aLine, QStringList& aCells) const;
    // The text into records, as the table reads it: a record is a line, or
    // several when a cell whose quote begins it holds a line break; blank
    // lines are left out. A record holding a NUL character is left out, and
    // so is one whose quote is never closed and one with a cell longer
    // than cMaxContactCellLength among its first aMaxCells; only its first
    // line goes with it, the lines after it are read again. aSkipped, when
    // given, gets the lines left out, aJoined the records kept that join
    // several lines. The time it takes grows with the text's length alone.
    QStringList SplitLines(const QString& aText, QList<TkvSkippedLine>* aSkipped = nullptr,
                           QList<TkvLineSpan>* aJoined = nullptr, qint32 aMaxCells = cMaxContactColumns) const;
    // EkvError, leaving the table empty, when the first line has more than
    // cMaxContactColumns columns or the file more than cMaxContactRows rows
    // (besides its header).
    void RebuildTable();
    // The lines the last rebuild left out, and why.
    const QList<TkvSkippedLine>& SkippedLines() const { return fSkippedLines; }
    // The rows of the last rebuild, the header among them, that were read
    // from several lines, in line order.
    const QList<TkvLineSpan>& JoinedLines() const { return fJoinedLines; }
    // The lines the header was read from; {0, 0} when the first line is
    // data or there is none.
    TkvLineSpan HeaderLines() const { return fHeaderLines; }

    // Imports the checked rows as members of "Customers" or "Vendors";
    // CompanyCol must be mapped. A name met twice (ignoring case) is
    // imported once; a name the list has already is skipped, and so is a
    // row that cannot be stored.
    void ImportCheckedContacts(const TkvImportCallback& aCallback);
    // Imports row aRow into aList: true when a member of that name existed
    // already and nothing was created, false when one was created and
    // stored.
    bool ImportContactRow(TkvCachedList* aList, qint32 aRow);

private:
    // The data columns' names, from the first line's cells (pending in the
    // table) or C1 to CN.
    QStringList ColumnNames(qint32 aColumns) const;

    QString fRawText;
    QChar FDelimiter = QLatin1Char(',');
    QChar FSeparator = QLatin1Char('"');
    bool fImportFirstRow = false;
    TkvContactType fImportType = ctCustomer;
    TkvContactMap FContactMap;
    TkvContactTable FMemTable;
    QList<TkvSkippedLine> fSkippedLines;
    QList<TkvLineSpan> fJoinedLines;
    TkvLineSpan fHeaderLines;
};
