#pragma once

// A live table on its way into its entry one row at a time (the way every
// table source but the one-statement fill writes it): the entry's insert,
// the rows' count with the progress it gives, and their checksum.

#include "qldbBackupEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

using TItemProgress = std::function<void(int aPercent)>;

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

// Begins a table's new entry on its own connection: unjournalled, in one
// transaction (each statement would otherwise write the file), with its
// name, its columns with their logical types and an empty data table.
void StartEntry(TEntryFile& aEntry, const TTableToBackUp& aTable);
// Makes a table's entry afresh, its data table empty.
void MakeEntry(const TTableToBackUp& aTable);
// The insert of a row of aColumns values into an entry's data table.
std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> PrepareDataInsert(TEntryFile& aEntry, int aColumns);

// What a table's rows gave on their way into its entry.
struct TRowsWritten
{
    qint64 Rows = 0;
    QString Digest;
};

class TEntryRowsOut
{
public:
    // Opens the (empty) entry of aTable in one transaction.
    TEntryRowsOut(const TTableToBackUp& aTable, const TItemProgress& aProgress);

    const TTableToBackUp& Table() const { return fTable; }
    int ColumnCount() const { return int(fTable.EntryColumns.size()); }
    TColumnType Type(int aColumn) const { return fTable.EntryColumns[size_t(aColumn)].Type; }
    TEntryFile& Entry() { return fEntry; }
    sqlite3_stmt* Insert() const { return fInsert.get(); }
    TRowsDigest& Digest() { return fDigest; }
    QByteArray& Scratch() { return fScratch; }

    // A row of neutral values, one per column, through the insert.
    void WriteValues(const std::vector<QVariant>& aValues);
    // Counts a row written (by WriteValues or by a TEntryWriter).
    void Counted();
    // Commits the entry: the rows' count and checksum.
    TRowsWritten Finish();

private:
    const TTableToBackUp& fTable;
    const TItemProgress& fProgress;
    TEntryFile fEntry;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> fInsert;
    TRowsDigest fDigest;
    QByteArray fScratch;
    qint64 fRows = 0;
};
