#pragma once

// The table sources of a backup: where the rows of each live table come
// from, by engine, into the table's entry. A single-user SQLite file fills
// each entry in one INSERT ... SELECT on a connection of the backup's own
// (TEntryFiller), checked afterwards (IsNeutralValue); otherwise the rows
// go one at a time (WriteRowByRow): through COPY from a PostgreSQL server
// whose columns are of the model's types, straight from the engine on a
// single-user file, else through the broker's statements.

#include "qldbBackupEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBroker;

using TItemProgress = std::function<void(int aPercent)>;

// The column types of a PostgreSQL database's tables (pg_type's names), by
// table and column in lower case.
using TServerTypes = QHash<QString, QHash<QString, QString>>;
TServerTypes ServerColumnTypes(TBroker* aBroker);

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

// The backup's own connection to a live single-user file. The backup's
// transaction holds the write lock meanwhile, so what it reads is what
// the broker sees, every table from the same moment. It fills each table
// entry with one INSERT ... SELECT of the live values in their neutral
// forms (NeutralSql).
class TEntryFiller
{
public:
    // Null when the file cannot be opened: the rows then go row by row.
    static std::unique_ptr<TEntryFiller> Open(const QString& aFile);
    ~TEntryFiller();
    TEntryFiller(const TEntryFiller&) = delete;
    TEntryFiller& operator=(const TEntryFiller&) = delete;

    // Fills the data table of the entry aEntryFile with the rows of the
    // live table aTable (quoted, as are aColumns, of aTypes), reporting its
    // progress against aRows; gives the count of rows in, their rowids from
    // 1 on. Nothing when the engine fails (the entry then holds any part of
    // the rows); raises what the progress raised.
    std::optional<qint64> Fill(const QString& aEntryFile, const QString& aTable, const QStringList& aColumns,
                               const std::vector<TEntryColumn>& aTypes, qint64 aRows, const TItemProgress& aProgress);

private:
    explicit TEntryFiller(sqlite3* aDb) : fDb(aDb) {}
    sqlite3* fDb;
};

// One live table to back up and its entry.
struct TTableToBackUp
{
    QString LiveName; // as the live database lists it
    QString Name;     // as the model spells it
    QStringList Columns;
    std::vector<TEntryColumn> EntryColumns;
    QString EntryFile;
    // Counted before the copy, for its progress; once one statement has
    // filled the entry, the rows it put in (their rowids 1 to Rows).
    qint64 Rows = 0;
};

// Makes a table's entry afresh: its name, its columns with their logical
// types and an empty data table.
void MakeEntry(const TTableToBackUp& aTable);

// What a table's rows gave on their way into its entry.
struct TRowsWritten
{
    qint64 Rows = 0;
    QString Digest;
};

// Writes the rows of a live table into its (empty) entry one at a time,
// summing their checksum on the way.
TRowsWritten WriteRowByRow(TBroker* aBroker, const TTableToBackUp& aTable, const TServerTypes& aServerTypes,
                           const TItemProgress& aProgress);
