#pragma once

// The table source of a PostgreSQL server: a table whose columns are of
// the types the model makes comes through one COPY, its values turned into
// their neutral forms from the server's text as the driver's values of
// them would be.

#include "qldbEntryRowsOut.h"

#include <QHash>
#include <QString>

class TBroker;

// The column types of a PostgreSQL database's tables (pg_type's names), by
// table and column in lower case.
using TServerTypes = QHash<QString, QHash<QString, QString>>;
TServerTypes ServerColumnTypes(TBroker* aBroker);

// Whether every column of aTable is of a type the copy reads.
bool CopiesTable(const TServerTypes& aServerTypes, const TTableToBackUp& aTable);

// The rows of aSelect through COPY into the entry.
void CopyFromServer(TBroker* aBroker, const QString& aSelect, TEntryRowsOut& aOut);
