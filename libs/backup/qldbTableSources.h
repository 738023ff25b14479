#pragma once

// The table sources of a backup: where the rows of each live table come
// from, by engine, into the table's entry. A single-user SQLite file fills
// each entry from a connection of the backup's own, or reads it row by row
// from the engine (qldbSqliteTableSource.h); a PostgreSQL server whose columns are of the
// model's types sends it through COPY (qldbPostgresTableSource.h); else the
// rows come through the broker's statements (on a server, a cursor's).

#include "qldbEntryRowsOut.h"
#include "qldbPostgresTableSource.h"
#include "qldbSqliteTableSource.h"

class TBroker;


// Writes the rows of a live table into its (empty) entry one at a time,
// summing their checksum on the way; a single-user file's rows are read on
// aLive when given (a connection in the backup's read transaction), else
// on the broker's.
TRowsWritten WriteRowByRow(TBroker* aBroker, const TTableToBackUp& aTable, const TServerTypes& aServerTypes,
                           const TItemProgress& aProgress, sqlite3* aLive = nullptr);
