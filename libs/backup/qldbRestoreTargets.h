#pragma once

// The restore targets: where a restore puts the rows of each table of an
// archive, by the engine's fastest way in, and what it needs to know of
// the target database.

#include "Broker.h"
#include "qldbBackupEntry.h"
#include "qldbBackupValues.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <utility>
#include <vector>

class TBroker;

// Where a restore puts the rows of one table: the values of a row, in the
// order of the columns kept, then the end of the row.
class TRowSink
{
public:
    TRowSink(TBroker* aBroker, const QString& aTable) : fBroker(aBroker), fTable(aTable) {}
    virtual ~TRowSink() = default;
    // Column aColumn of the entry's current row, of logical type aType,
    // as value aIndex (from 0) of the row.
    virtual void Put(int aIndex, sqlite3_stmt* aRow, int aColumn, TColumnType aType) = 0;
    virtual void EndRow() = 0;
    virtual void Finish() {}

protected:
    // The value as the target engine binds it, checked as the broker checks
    // what it binds.
    QVariant Generic(sqlite3_stmt* aRow, int aColumn, TColumnType aType) const
    {
        QVariant v = Bound(fBroker, ColumnValue(aRow, aColumn), aType);
        TBroker::CheckText(v, fTable);
        return v;
    }
    TBroker* fBroker;
    QString fTable;
};

// Rows through a prepared INSERT on a SQLite connection (aDatabase, the
// broker's own or a new file's), run once per row.
std::unique_ptr<TRowSink> MakeSqliteSink(TBroker* aBroker, sqlite3* aDatabase, const QString& aTable,
                                         const QStringList& aColumns);
// Rows into a live database: one INSERT run per row on SQLite's own
// connection, one COPY on PostgreSQL, else a statement per row.
std::unique_ptr<TRowSink> MakeLiveSink(TBroker* aBroker, const QString& aTable, const QStringList& aColumns);

// The tables of a restore's target database and their columns, read once
// (on PostgreSQL in one query, where each look-up costs round trips); a
// table the restore makes is added.
class TLiveTables
{
public:
    explicit TLiveTables(TBroker* aBroker);

    TBroker* Broker() const { return fBroker; }
    bool Has(const QString& aTable) const;
    QStringList Columns(const QString& aTable) const;
    void Added(const QString& aTable, const QStringList& aColumns);

private:
    TBroker* fBroker;
    // By lower-case name.
    QHash<QString, QStringList> fColumns;
    QSet<QString> fTables;
    bool fAllColumns = false;
};

// The INSERT of one row of aTable's aColumns.
QString InsertSql(TBroker* aBroker, const QString& aTable, const QStringList& aColumns);
// An index beyond the one that keeps its table's key.
struct TSecondaryIndex
{
    QString Table;
    QString Name;
    // What makes it again.
    QString Sql;
    // The columns whose values it keeps unique; empty when it is not
    // unique, or not over whole columns alone (an expression, a condition).
    QStringList UniqueColumns;
};
// The indexes of aTables beyond the ones that keep their keys.
std::vector<TSecondaryIndex> SecondaryIndexes(TBroker* aBroker, const QStringList& aTables);
// A table's primary key: its table, its name and the SQL that makes it
// again on the table.
struct TTableKey
{
    QString Table;
    QString Name;
    QString Definition;
};
// The primary keys of aTables on PostgreSQL, where a key made once the rows
// are in is built in one sorted pass; none on another engine, whose keys
// stay with their tables.
std::vector<TTableKey> LaterKeys(TBroker* aBroker, const QStringList& aTables);
// A live SQLite database's own connection, or null on another engine.
sqlite3* LiveSqlite(TBroker* aBroker);
