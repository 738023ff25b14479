#pragma once

// Statements with values on a PostgreSQL connection under Qt's driver, run
// straight on libpq so that the values travel apart from the statement's
// text (Qt's driver writes them into the text of an EXECUTE, under the
// quoting rules the session had when it connected). The rows come back as
// a QSqlQuery, typed as Qt's driver types them.

#include <QByteArray>
#include "PostgresValues.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlDriver;
struct pg_conn;

// The libpq connection under a QSqlDatabase of Qt's PostgreSQL driver, or
// null when it is of another driver; raises EPersistenceError when it is
// not open.
pg_conn* PgConnection(const QSqlDatabase& aDatabase);

// A finished result as a QSqlQuery (which owns it from then on), placed
// before its first row.
QSqlQuery PgQuery(const QSqlDriver* aDriver, TPgResultPtr aResult, const QString& aSql, bool aExactNumbers = true);

// Runs aSql ("?" for each value) once with aValues: one round trip.
// Raises EPersistenceError with the server's message and the statement.
QSqlQuery PgExecute(const QSqlDatabase& aDatabase, const QString& aSql, const QVariantList& aValues = {},
                    bool aExactNumbers = true);

// Whether the connection was lost (the server or the network went away).
bool PgConnectionLost(pg_conn* aConnection);
