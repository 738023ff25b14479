/*
 * Runs a statement with its values in one libpq call and lets QSqlQuery read the finished result.
 * PgExecute claims the connection, numbers the placeholders, sends the values and raises on
 * failure; PgQuery wraps a result in a TPgResult. From then on a fetch only moves a row index over
 * rows already received, so reading them needs no connection. The shared driver is there because a
 * QSqlResult needs one.
 */
#include "PostgresQuery.h"

#include "PersistenceError.h"
#include "PostgresConnection.h"
#include "PostgresValues.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

namespace {

// What a QSqlQuery over a finished result asks of its driver. It opens and
// runs nothing: statements on a PostgreSQL connection run through the
// connection's owner.
class TPgResultDriver final : public QSqlDriver
{
public:
    bool hasFeature(DriverFeature aFeature) const override
    {
        switch (aFeature) {
        case QuerySize:
        case BLOB:
        case Unicode:
        case PreparedQueries:
        case PositionalPlaceholders:
        case LowPrecisionNumbers:
            return true;
        default:
            return false;
        }
    }
    bool open(const QString&, const QString&, const QString&, const QString&, int, const QString&) override
    {
        return false;
    }
    void close() override {}
    QSqlResult* createResult() const override;
};

// The rows of a finished result, read by QSqlQuery; without a result (a
// query cleared), an empty one that runs nothing.
class TPgResult : public QSqlResult
{
public:
    TPgResult(const QSqlDriver* aDriver, TPgResultPtr aResult, const QString& aSql, bool aExactNumbers)
        : QSqlResult(aDriver), fResult(std::move(aResult)), fExactNumbers(aExactNumbers)
    {
        // Left inactive without a result: size() is -1 and each fetch fails.
        if (!fResult)
            return;
        setQuery(aSql);
        setNumericalPrecisionPolicy(aExactNumbers ? QSql::HighPrecision : QSql::LowPrecisionDouble);
        // Rows make it a select, so an INSERT with RETURNING counts as one, while a plain INSERT
        // does not and its size() is -1.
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
    bool reset(const QString&) override
    {
        setLastError(QSqlError(QStringLiteral("A statement on a PostgreSQL database runs through its broker"),
                               QString(), QSqlError::StatementError));
        return false;
    }
    bool fetch(int aRow) override
    {
        // Rows count from 0: with 3 rows, 2 is the last one accepted. A refused row leaves the
        // position as it was.
        if (!fResult || aRow < 0 || aRow >= PQntuples(fResult.get()))
            return false;
        setAt(aRow);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fResult && fetch(PQntuples(fResult.get()) - 1); }
    int size() override { return fResult && isSelect() ? PQntuples(fResult.get()) : -1; }
    // PQcmdTuples gives text, empty for a command without a count (CREATE TABLE), which toInt
    // turns into 0.
    int numRowsAffected() override { return fResult ? QByteArray(PQcmdTuples(fResult.get())).toInt() : -1; }
    QSqlRecord record() const override
    {
        // Names and types come from the result's columns, so they are there even when it has no
        // rows.
        QSqlRecord fields;
        for (int c = 0; fResult && c < PQnfields(fResult.get()); ++c)
            fields.append(QSqlField(QString::fromUtf8(PQfname(fResult.get(), c)),
                                    PgColumnType(fResult.get(), c, fExactNumbers)));
        return fields;
    }

private:
    bool ValidColumn(int aColumn) const
    {
        // at() is negative before the first row, so a value asked for before a fetch is refused
        // here instead of reaching libpq.
        return fResult && at() >= 0 && at() < PQntuples(fResult.get()) && aColumn >= 0
               && aColumn < PQnfields(fResult.get());
    }

    TPgResultPtr fResult;
    bool fExactNumbers;
};

QSqlResult* TPgResultDriver::createResult() const
{
    return new TPgResult(this, nullptr, QString(), true);
}

// One for every query: it holds no state, and outlives every query (a
// query may outlive the connection its rows came from).
const QSqlDriver* ResultDriver()
{
    static const TPgResultDriver driver;
    return &driver;
}

} // namespace

QSqlQuery PgQuery(TPgResultPtr aResult, const QString& aSql, bool aExactNumbers)
{
    return QSqlQuery(new TPgResult(ResultDriver(), std::move(aResult), aSql, aExactNumbers));
}

QSqlQuery PgExecute(TPgConnection& aConnection, const QString& aSql, const QVariantList& aValues,
                    bool aExactNumbers)
{
    pg_conn* connection = aConnection.Claim(aSql);
    int count = 0;
    const QByteArray sql = PgNumberedSql(aSql, &count);
    // libpq reads count entries from each array below, so a shorter list would make it read past
    // their end.
    if (count != aValues.size())
        throw EPersistenceError(
            QStringLiteral("The statement takes %1 values, not %2\n%3").arg(count).arg(aValues.size()).arg(aSql));
    TPgValues values(aValues);
    // No parameter types are given, so the server infers them; the final 0 asks for results as
    // text, the form PgResultValue parses.
    TPgResultPtr result(PQexecParams(connection, sql.constData(), count, nullptr, values.Values(), values.Lengths(),
                                     values.Formats(), 0));
    // libpq gives no result at all when it could not send the statement or lacked memory; that
    // counts as a failure, and PgErrorText then asks the connection.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(PgErrorText(connection, result.get()), aSql));
    return PgQuery(std::move(result), aSql, aExactNumbers);
}
