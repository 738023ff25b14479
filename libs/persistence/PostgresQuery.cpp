#include "PostgresQuery.h"

#include "PersistenceError.h"
#include "PostgresOwner.h"
#include "PostgresValues.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

namespace {

// The rows of a finished result, read by QSqlQuery.
class TPgResult : public QSqlResult
{
public:
    TPgResult(const QSqlDriver* aDriver, TPgResultPtr aResult, const QString& aSql, bool aExactNumbers)
        : QSqlResult(aDriver), fResult(std::move(aResult)), fExactNumbers(aExactNumbers)
    {
        setQuery(aSql);
        setNumericalPrecisionPolicy(aExactNumbers ? QSql::HighPrecision : QSql::LowPrecisionDouble);
        setSelect(PQresultStatus(fResult.get()) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;

protected:
    QVariant data(int aColumn) override
    {
        if (!ValidColumn(aColumn))
            return QVariant();
        return PgResultValue(fResult.get(), at(), aColumn, fExactNumbers);
    }
    bool isNull(int aColumn) override { return !ValidColumn(aColumn) || PQgetisnull(fResult.get(), at(), aColumn); }
    // The statement ran already; the query is only read.
    bool reset(const QString&) override { return false; }
    bool fetch(int aRow) override
    {
        if (aRow < 0 || aRow >= PQntuples(fResult.get()))
            return false;
        setAt(aRow);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(PQntuples(fResult.get()) - 1); }
    int size() override { return isSelect() ? PQntuples(fResult.get()) : -1; }
    int numRowsAffected() override { return QByteArray(PQcmdTuples(fResult.get())).toInt(); }
    QSqlRecord record() const override
    {
        QSqlRecord fields;
        for (int c = 0; c < PQnfields(fResult.get()); ++c)
            fields.append(QSqlField(QString::fromUtf8(PQfname(fResult.get(), c)),
                                    PgColumnType(fResult.get(), c, fExactNumbers)));
        return fields;
    }

private:
    bool ValidColumn(int aColumn) const
    {
        return at() >= 0 && at() < PQntuples(fResult.get()) && aColumn >= 0 && aColumn < PQnfields(fResult.get());
    }

    TPgResultPtr fResult;
    bool fExactNumbers;
};

} // namespace

pg_conn* PgConnection(const QSqlDatabase& aDatabase)
{
    const QSqlDriver* driver = aDatabase.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    auto* connection = *static_cast<pg_conn* const*>(handle.constData());
    if (!connection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    return connection;
}

QSqlQuery PgQuery(const QSqlDriver* aDriver, TPgResultPtr aResult, const QString& aSql, bool aExactNumbers)
{
    return QSqlQuery(new TPgResult(aDriver, std::move(aResult), aSql, aExactNumbers));
}

QSqlQuery PgExecute(const QSqlDatabase& aDatabase, const QString& aSql, const QVariantList& aValues,
                    bool aExactNumbers)
{
    pg_conn* connection = PgConnection(aDatabase);
    if (!connection)
        throw EPersistenceError(QStringLiteral("The database is not a PostgreSQL database"));
    PgClaim(connection, aSql);
    int count = 0;
    const QByteArray sql = PgNumberedSql(aSql, &count);
    if (count != aValues.size())
        throw EPersistenceError(
            QStringLiteral("The statement takes %1 values, not %2\n%3").arg(count).arg(aValues.size()).arg(aSql));
    TPgValues values(aValues);
    TPgResultPtr result(PQexecParams(connection, sql.constData(), count, nullptr, values.Values(), values.Lengths(),
                                     values.Formats(), 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgErrorText(connection, result.get()), aSql));
    return PgQuery(aDatabase.driver(), std::move(result), aSql, aExactNumbers);
}

bool PgConnectionLost(pg_conn* aConnection)
{
    return PQstatus(aConnection) != CONNECTION_OK;
}
