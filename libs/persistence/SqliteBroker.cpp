#include "SqliteBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// 2^39 units in ten-thousandths: below it a double is nearer to the amount
// than half a ten-thousandth (its spacing there is at most 2^-14).
constexpr qint64 kKeptRawLimit = (qint64(1) << 39) * Currency::Scale;

} // namespace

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

QString TSqliteBroker::DatabaseTransactionMark()
{
    auto* db = static_cast<sqlite3*>(DriverHandle("sqlite3*"));
    if (!db)
        throw EPersistenceError(QStringLiteral("The state of the transaction cannot be read"));
    return sqlite3_get_autocommit(db) ? QString() : QStringLiteral("open");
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

bool TSqliteBroker::KeepsAmount(qint64 aRaw) const
{
    return aRaw < kKeptRawLimit && aRaw > -kKeptRawLimit;
}

Currency TSqliteBroker::LargestKeptAmount() const
{
    return Currency::FromRaw(kKeptRawLimit - 1);
}

QVariant TSqliteBroker::BindCurrency(qint64 aRaw) const
{
    CheckKeptAmount(aRaw);
    return double(aRaw) / double(Currency::Scale);
}

QString TSqliteBroker::MoneySum(const QString& aExpression) const
{
    // For an amount below 2^39 the double's whole part is the amount's, and
    // its fraction times 10000 lies within a third of the right count.
    return QStringLiteral("SUM(CAST((%1) AS INTEGER) * 10000 + CAST(ROUND(((%1) - CAST((%1) AS INTEGER)) * 10000) AS INTEGER))")
        .arg(aExpression);
}
