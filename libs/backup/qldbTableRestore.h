#pragma once

// One table of an archive into a database: its entry's columns read and
// checked, the table made when the database lacks it, its rows copied into
// the columns the table has, and their count and checksum checked against
// the manifest. A damaged entry raises EkvBackupArchiveError.

#include "qldbBackupArchive.h"
#include "qldbTableSources.h"

#include <QString>

#include <sqlite3.h>

class TLiveTables;

// Into a live database, through its restore target (MakeLiveSink), with a
// long table's checksum summed meanwhile in parts of at least aPartRows
// rows on workers of their own.
void RestoreTableInPlace(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                         TLiveTables& aTables, qint64 aPartRows, const TItemProgress& aProgress);

// Into the new SQLite file aDatabase (the connection of aTables' broker): in one
// INSERT ... SELECT when the entry's values go in as the row-by-row insert
// binds them (checked meanwhile, in parts of at least aPartRows rows on
// workers of their own), else row by row.
void FillNewTable(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile,
                  TLiveTables& aTables, sqlite3* aDatabase, qint64 aPartRows, const TItemProgress& aProgress);
