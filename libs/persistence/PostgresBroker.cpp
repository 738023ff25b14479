#include "PostgresBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "PostgresStatement.h"

#include <QSqlQuery>

namespace {

// The two-number form of the advisory lock, apart from the one-number
// locks that sessions take; the first number reads "QUIL", the second
// "SCHM".
constexpr qint32 kSchemaLockSpace = 0x5155494C;
constexpr qint32 kSchemaLockKey = 0x5343484D;

} // namespace

TPostgresBroker::TPostgresBroker(const QString& aHost, int aPort, const QString& aDatabaseName,
                                 const QString& aUser, const QString& aPassword, TPersistentModel* aModel)
    : TBroker(aModel), fHost(aHost), fPort(aPort), fDatabaseName(aDatabaseName), fUser(aUser), fPassword(aPassword)
{
}

QSqlDatabase TPostgresBroker::AddDatabase(const QString& aConnectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), aConnectionName);
    db.setHostName(fHost);
    db.setPort(fPort);
    db.setDatabaseName(fDatabaseName);
    db.setUserName(fUser);
    db.setPassword(fPassword);
    db.setConnectOptions(fConnectOptions);
    return db;
}

void TPostgresBroker::AfterOpen()
{
    // Our statements read a shop's lists and figures: a page of documents
    // sorts a few thousand rows in milliseconds, and the workers of a
    // parallel plan take longer than that to start. They are left to
    // statements many times heavier (the server's default weighs a start as
    // a tenth of this).
    Execute(QStringLiteral("SET parallel_setup_cost = 10000"));
}

// Unquoted names fold to lower case in PostgreSQL, so a quoted name is
// written in lower case to meet them.
QString TPostgresBroker::QuoteIdentifier(const QString& aName) const
{
    return DoubleQuoted(aName.toLower());
}

QStringList TPostgresBroker::IndexNames(const QString& aTable) const
{
    return CatalogueNames(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                         "AND tablename = lower(?)"),
                          aTable);
}

std::unique_ptr<TBrokerStatement> TPostgresBroker::PrepareWrite(const QString& aSql)
{
    auto* connection = static_cast<pg_conn*>(DriverHandle("pg_conn*"));
    if (!connection)
        return TBroker::PrepareWrite(aSql);
    return std::make_unique<TPostgresStatement>(connection, aSql);
}

void TPostgresBroker::LockSchema()
{
    TBroker::LockSchema();
    Execute(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kSchemaLockSpace, kSchemaLockKey});
}

QString TPostgresBroker::MoneySum(const QString& aExpression) const
{
    return QStringLiteral("CAST(SUM(%1) * 10000 AS BIGINT)").arg(aExpression);
}
