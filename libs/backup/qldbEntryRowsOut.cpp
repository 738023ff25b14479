#include "qldbEntryRowsOut.h"

#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

#include <QFile>

void StartEntry(TEntryFile& aEntry, const TTableToBackUp& aTable)
{
    aEntry.Execute("PRAGMA journal_mode=OFF");
    aEntry.Execute("PRAGMA synchronous=OFF");
    aEntry.Execute("BEGIN");
    aEntry.Execute("CREATE TABLE info (name TEXT PRIMARY KEY, value TEXT)");
    {
        auto info = aEntry.Prepare(QStringLiteral("INSERT INTO info VALUES ('table', ?)"));
        TEntryFile::BindText(info.get(), 1, aTable.Name.toUtf8());
        aEntry.Step(info.get());
    }
    aEntry.Execute("CREATE TABLE columns (position INTEGER PRIMARY KEY, name TEXT, type TEXT)");
    QStringList defs;
    auto column = aEntry.Prepare(QStringLiteral("INSERT INTO columns VALUES (?,?,?)"));
    for (int c = 0; c < int(aTable.EntryColumns.size()); ++c) {
        sqlite3_bind_int64(column.get(), 1, c);
        TEntryFile::BindText(column.get(), 2, aTable.EntryColumns[size_t(c)].Name.toUtf8());
        TEntryFile::BindText(column.get(), 3, QByteArray(TypeName(aTable.EntryColumns[size_t(c)].Type)));
        aEntry.Step(column.get());
        defs << QStringLiteral("c%1").arg(c);
    }
    aEntry.Execute(QStringLiteral("CREATE TABLE data (%1)").arg(defs.join(QLatin1Char(','))).toUtf8().constData());
}

void MakeEntry(const TTableToBackUp& aTable)
{
    QFile::remove(aTable.EntryFile);
    TEntryFile entry(aTable.EntryFile, true);
    StartEntry(entry, aTable);
    entry.Execute("COMMIT");
}

std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> PrepareDataInsert(TEntryFile& aEntry, int aColumns)
{
    QStringList marks;
    for (int c = 0; c < aColumns; ++c)
        marks << QStringLiteral("?");
    return aEntry.Prepare(QStringLiteral("INSERT INTO data VALUES (%1)").arg(marks.join(QLatin1Char(','))));
}

TEntryRowsOut::TEntryRowsOut(const TTableToBackUp& aTable, const TItemProgress& aProgress)
    : fTable(aTable)
    , fProgress(aProgress)
    , fEntry(aTable.EntryFile, true)
    , fInsert(nullptr, &sqlite3_finalize)
{
    fEntry.Execute("PRAGMA journal_mode=OFF");
    fEntry.Execute("PRAGMA synchronous=OFF");
    fEntry.Execute("BEGIN");
    fInsert = PrepareDataInsert(fEntry, int(aTable.Columns.size()));
}

void TEntryRowsOut::WriteValues(const std::vector<QVariant>& aValues)
{
    fDigest.BeginRow();
    for (int c = 0; c < ColumnCount(); ++c)
        PutValue(fInsert.get(), c + 1, aValues[size_t(c)], fDigest, fScratch);
    fDigest.EndRow();
    if (sqlite3_step(fInsert.get()) != SQLITE_DONE) {
        const QString why = fEntry.ErrorText();
        sqlite3_reset(fInsert.get());
        throw EkvBackupError(QStringLiteral("Cannot write the backup of %1: %2").arg(fTable.Name, why));
    }
    sqlite3_reset(fInsert.get());
    Counted();
}

void TEntryRowsOut::Counted()
{
    ++fRows;
    if (fRows % 500 == 0)
        fProgress(kvProgressPercent(fRows, fTable.Rows));
}

TRowsWritten TEntryRowsOut::Finish()
{
    fInsert.reset();
    fEntry.Execute("COMMIT");
    return {fRows, fDigest.Hex()};
}
