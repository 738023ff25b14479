#pragma once

// The table sources of a single-user SQLite file. The backup's own
// connection to the live file fills each table entry (TEntryFiller), its
// values checked (IsNeutralValue) as they go in or afterwards; when that
// fails, the rows go one at a time from a connection in the backup's read
// transaction (ReadFromEngine), their values copied as the engine holds
// them.

#include "qldbEntryRowsOut.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

// Runs one statement on an engine connection (with a text as its one
// value, when given); SQLITE_OK or the engine's error code.
int RunSql(sqlite3* aDatabase, const QString& aSql, const QString& aValue = QString());
// Runs an INSERT ... SELECT into a new table on an engine connection,
// reporting its progress against aRows as it goes; SQLITE_OK or the
// engine's error code. Raises what the progress raised (a cancel stops
// the statement).
int RunFill(sqlite3* aDatabase, const QString& aSql, qint64 aRows, const TItemProgress& aProgress);

// Whether a value of an entry that the filler wrote, of kind aKind (as
// DigestEntryValue gives it), is the one the row-by-row backup writes for
// the live value it came from.
bool IsNeutralValue(sqlite3_stmt* aRow, int aColumn, TColumnType aType, int aKind);
// The same for a value of kind aKind, aText and aBytes the text of a text
// value (a TValueCheck).
bool IsNeutralKind(TColumnType aType, int aKind, const char* aText, qsizetype aBytes);

// What a fill put into a table entry: the count of its rows (their rowids
// from 1 on) and, when their values were checked and summed on their way
// in, what that found (else the entry is read again for it).
struct TFilledRows
{
    qint64 Rows = 0;
    std::optional<TEntryRows> Checked;
};

// The backup's own connection to a live single-user file. With write-ahead
// logging it reads every table in one read transaction of its own, begun
// when it opens: other stations go on writing meanwhile, and what it reads
// is the database as it was at that moment. Each table's rows go from its
// statement to the entry's writer value by value, as the engine holds
// them, each row summed and its values checked as it goes in (the values
// the entry holds are the ones the statement gave). In any other journal
// mode a reader would keep writers out all the same, so there the caller's
// transaction holds the write lock instead and each table entry is
// attached and filled in one INSERT ... SELECT. Either way the live values
// come out in their neutral forms (NeutralSql).
class TEntryFiller
{
public:
    // The backup's filler and, with write-ahead logging, up to aHelpers
    // more whose read transactions see the same moment, to fill other
    // entries at once. None when the file cannot be opened (or the read
    // transaction not begun): the rows then go row by row; no helpers when
    // the moment cannot be shared.
    static std::vector<std::unique_ptr<TEntryFiller>> OpenAtOneMoment(const QString& aFile, int aHelpers);
    ~TEntryFiller();
    TEntryFiller(const TEntryFiller&) = delete;
    TEntryFiller& operator=(const TEntryFiller&) = delete;

    // Whether it holds a read transaction of its own (the caller then needs
    // none, and reads row by row through Connection()).
    bool Reading() const { return fReading; }
    sqlite3* Connection() const { return fDb; }

    // Makes the entry of aTable and fills it with the rows of the live
    // table aLiveTable (quoted, as are aColumns), reporting its progress
    // against its rows counted; gives the rows in. Nothing when the engine
    // fails (the entry then holds any part of the rows, and every later
    // fill gives nothing too); raises what the progress raised.
    std::optional<TFilledRows> Fill(const TTableToBackUp& aTable, const QString& aLiveTable,
                                    const QStringList& aColumns, const TItemProgress& aProgress);

private:
    explicit TEntryFiller(sqlite3* aDb) : fDb(aDb) {}
    std::optional<qint64> FillAttached(const TTableToBackUp& aTable, const QString& aSelect,
                                       const TItemProgress& aProgress);
    std::optional<TFilledRows> FillByValue(const TTableToBackUp& aTable, const QString& aSelect,
                                           const TItemProgress& aProgress);

    sqlite3* fDb;
    bool fReading = false;
    bool fFailed = false;
};

// The rows of aSelect, read on the live connection aLive (in the backup's
// read transaction), into the entry.
void ReadFromEngine(sqlite3* aLive, const QString& aSelect, TEntryRowsOut& aOut);
