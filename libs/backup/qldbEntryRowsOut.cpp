#include "qldbEntryRowsOut.h"

#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"

TEntryRowsOut::TEntryRowsOut(const TTableToBackUp& aTable, const TItemProgress& aProgress)
    : fTable(aTable)
    , fProgress(aProgress)
    , fEntry(aTable.EntryFile, true)
    , fInsert(nullptr, &sqlite3_finalize)
{
    fEntry.Execute("PRAGMA journal_mode=OFF");
    fEntry.Execute("PRAGMA synchronous=OFF");
    fEntry.Execute("BEGIN");
    QStringList marks;
    for (qsizetype c = 0; c < aTable.Columns.size(); ++c)
        marks << QStringLiteral("?");
    fInsert = fEntry.Prepare(QStringLiteral("INSERT INTO data VALUES (%1)").arg(marks.join(QLatin1Char(','))));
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
