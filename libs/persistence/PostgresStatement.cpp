/*
 * Ties one SQL text and its bound values to the broker's kept statements and steps through the
 * rows of the last run. The constructor prepares the text, which sets how many values can be
 * bound; Execute runs it, Next moves to a row and Value reads it. Bound values stay for the next
 * Execute.
 */
#include "PostgresStatement.h"

#include "PostgresKeptStatements.h"

#include <libpq-fe.h>

TPostgresStatement::TPostgresStatement(TPostgresKeptStatements& aStatements, const QString& aSql,
                                       std::function<void(bool)> aBeforeRun)
    : fStatements(aStatements), fSql(aSql), fBeforeRun(std::move(aBeforeRun))
{
    fValues.Resize(fStatements.Prepare(fSql, &fMarked));
}

TPostgresStatement::~TPostgresStatement() = default;

bool TPostgresStatement::Execute()
{
    Finish();
    if (fBeforeRun)
        fBeforeRun(fMarked);
    fResult = fStatements.Run(fSql, fValues);
    const ExecStatusType status = fResult ? PQresultStatus(fResult.get()) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    fRowsAffected = ok ? QByteArray(PQcmdTuples(fResult.get())).toInt() : 0;
    // Read before Finish below, which frees the result that holds the message.
    fError = ok ? QString() : fStatements.ErrorText(fResult.get());
    if (!ok)
        Finish();
    return ok;
}

bool TPostgresStatement::Next()
{
    // With 2 rows fRow goes from -1 to 0 to 1, and then stays at 1.
    if (!fResult || fRow + 1 >= PQntuples(fResult.get()))
        return false;
    ++fRow;
    return true;
}

QVariant TPostgresStatement::Value(int aColumn) const
{
    if (!fResult || fRow < 0 || aColumn < 0 || aColumn >= PQnfields(fResult.get()))
        return QVariant();
    return PgResultValue(fResult.get(), fRow, aColumn);
}

void TPostgresStatement::Finish()
{
    fResult.reset();
    fRow = -1;
}
