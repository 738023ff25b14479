#include "PostgresStatement.h"

#include "PersistenceError.h"
#include "PostgresOwner.h"

#include <QAtomicInt>

#include <libpq-fe.h>

TPostgresStatement::TPostgresStatement(pg_conn* aConnection, const QString& aSql, std::function<void()> aBeforeRun)
    : fConnection(aConnection), fBeforeRun(std::move(aBeforeRun))
{
    static QAtomicInt counter;
    fName = "quillary_w" + QByteArray::number(counter.fetchAndAddRelaxed(1));
    int count = 0;
    const QByteArray sql = PgNumberedSql(aSql, &count);
    PGresult* r = PQprepare(fConnection, fName.constData(), sql.constData(), count, nullptr);
    const bool prepared = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = prepared ? QString() : PgErrorText(fConnection, r);
    PQclear(r);
    if (!prepared)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(why, aSql));
    fValues.Resize(count);
}

TPostgresStatement::~TPostgresStatement()
{
    PQclear(fResult);
}

bool TPostgresStatement::Execute()
{
    Finish();
    PgClaim(fConnection);
    if (fBeforeRun)
        fBeforeRun();
    fResult = PQexecPrepared(fConnection, fName.constData(), fValues.Count(), fValues.Values(), fValues.Lengths(),
                             fValues.Formats(), 0);
    const ExecStatusType status = fResult ? PQresultStatus(fResult) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    fRowsAffected = ok ? QByteArray(PQcmdTuples(fResult)).toInt() : 0;
    fError = ok ? QString() : PgErrorText(fConnection, fResult);
    if (!ok)
        Finish();
    return ok;
}

bool TPostgresStatement::Next()
{
    if (!fResult || fRow + 1 >= PQntuples(fResult))
        return false;
    ++fRow;
    return true;
}

QVariant TPostgresStatement::Value(int aColumn) const
{
    if (!fResult || fRow < 0 || aColumn < 0 || aColumn >= PQnfields(fResult))
        return QVariant();
    return PgResultValue(fResult, fRow, aColumn);
}

void TPostgresStatement::Finish()
{
    PQclear(fResult);
    fResult = nullptr;
    fRow = -1;
}
