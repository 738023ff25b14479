#include "SqliteBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>

TSqliteBroker::TSqliteBroker(const QString& aFileName, TPersistentModel* aModel)
    : TBroker(aModel), fFileName(aFileName)
{
}

QSqlDatabase TSqliteBroker::AddDatabase(const QString& aConnectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), aConnectionName);
    db.setDatabaseName(fFileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return db;
}

std::unique_ptr<TBrokerStatement> TSqliteBroker::Prepare(const QString& aSql)
{
    auto* db = static_cast<sqlite3*>(DriverHandle("sqlite3*"));
    if (!db)
        return TBroker::Prepare(aSql);
    return std::make_unique<TSqliteStatement>(db, aSql);
}

void TSqliteBroker::AfterOpen()
{
    // Write-ahead logging: readers do not wait for the writer.
    Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Random Ids spread inserts over the whole key index: keep it in memory.
    Execute(QStringLiteral("PRAGMA cache_size=-65536"));
}

void TSqliteBroker::BeginDatabaseTransaction()
{
    // Transactions here are for writing: taking the write lock at the start
    // waits out another station's writer for the busy time-out, where a
    // transaction that read first could not wait to become a writer and
    // would fail at once with "database is locked".
    QSqlQuery q(Database());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw EPersistenceError(QStringLiteral("Cannot start a transaction: %1").arg(q.lastError().text()));
}

QString TSqliteBroker::QuoteIdentifier(const QString& aName) const
{
    return DoubleQuoted(aName);
}

QStringList TSqliteBroker::IndexNames(const QString& aTable) const
{
    return CatalogueNames(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)"), aTable);
}
