#include "SqliteBroker.h"

#include "AttributeMetadata.h"
#include "BrokerText.h"
#include "PersistenceError.h"
#include "SqliteStatement.h"

#include <QLocale>
#include <QScopeGuard>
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
    // The engine reads the name as a C string: a NUL would cut it short and
    // open, or make, another file.
    BrokerCheckNul(aFileName, [&] {
        return QStringLiteral("The database file name \"%1\"")
            .arg(QString(aFileName).replace(QChar(u'\0'), QStringLiteral("\\0")));
    });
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

namespace {

// A value of a row that a statement typed by hand gives; a real number as
// the shortest text that reads back as the same number.
QVariant SqliteColumnValue(sqlite3_stmt* aStatement, int aColumn)
{
    switch (sqlite3_column_type(aStatement, aColumn)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(aStatement, aColumn));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(aStatement, aColumn), 'g', QLocale::FloatingPointShortest);
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(aStatement, aColumn));
        return QByteArray(bytes, sqlite3_column_bytes(aStatement, aColumn));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aStatement, aColumn));
        return QString::fromUtf8(text, sqlite3_column_bytes(aStatement, aColumn));
    }
    }
}

} // namespace

std::unique_ptr<TBroker> TSqliteBroker::NewConnection() const
{
    auto broker = std::make_unique<TSqliteBroker>(fFileName);
    ConnectAside(*broker);
    return broker;
}

std::function<void()> TSqliteBroker::Interrupter() const
{
    auto* db = static_cast<sqlite3*>(DriverHandle("sqlite3*"));
    if (!db)
        return {};
    return [db] { sqlite3_interrupt(db); };
}

TBroker::TStatementResult TSqliteBroker::RunStatement(const QString& aSql, qsizetype aRowsKept)
{
    auto* db = static_cast<sqlite3*>(DriverHandle("sqlite3*"));
    if (!db)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    const QByteArray sql = aSql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const auto failed = [&] {
        return EPersistenceError(QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(db)), aSql));
    };
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, &tail) != SQLITE_OK)
        throw failed();
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(statement); });
    const QStringList more = SplitSqlStatements(QString::fromUtf8(tail, sql.constData() + sql.size() - tail),
                                                TSqlDialect::SQLite);
    if (!more.isEmpty())
        throw EPersistenceError(QStringLiteral("SQLite reads more than one statement here, and runs one at a time; "
                                               "the next one begins: %1")
                                    .arg(more.first().left(60)));
    TStatementResult result;
    if (!statement) // nothing but comments
        return result;
    const int columns = sqlite3_column_count(statement);
    result.HasRows = columns > 0;
    for (int c = 0; c < columns; ++c)
        result.Columns << QString::fromUtf8(sqlite3_column_name(statement, c));
    const qint64 changedBefore = sqlite3_total_changes64(db);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            throw failed();
        if (aRowsKept < 0 || result.RowCount < aRowsKept) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << SqliteColumnValue(statement, c);
            result.Rows << row;
        }
        ++result.RowCount;
    }
    // The count of the last change on the connection, which is this
    // statement's only when it changed rows.
    if (sqlite3_total_changes64(db) != changedBefore)
        result.RowsAffected = int(sqlite3_changes64(db));
    return result;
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
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)"), {aTable});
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
