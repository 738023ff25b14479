#pragma once

// Statements with values on a PostgreSQL connection, run straight on libpq
// so that the values travel apart from the statement's text. The rows come
// back as a QSqlQuery over the finished result.

#include "PostgresValues.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class TPgConnection;

// A finished result as a QSqlQuery (which owns it from then on), placed
// before its first row. Exact numbers (NUMERIC) come as the server's text
// when aExactNumbers, else as doubles.
QSqlQuery PgQuery(TPgResultPtr aResult, const QString& aSql, bool aExactNumbers = true);

// Runs aSql ("?" for each value) once with aValues on the connection,
// claimed first: one round trip. Raises EPersistenceError with the
// server's message and the statement.
QSqlQuery PgExecute(TPgConnection& aConnection, const QString& aSql, const QVariantList& aValues = {},
                    bool aExactNumbers = true);
