#include "SqliteBroker.h"

#include "AttributeMetadata.h"
#include "PersistenceError.h"
#include "SqliteStatement.h"

#include <QSqlDriver>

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
    const QVariant handle = Database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return TBroker::Prepare(aSql);
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db)
        throw EPersistenceError(QStringLiteral("The database is not open"));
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

QString TSqliteBroker::ColumnType(const TAttributeMetadata& a) const
{
    switch (a.Kind()) {
    case TAttributeKind::String:
        return QStringLiteral("VARCHAR(%1)").arg(a.Size() > 0 ? a.Size() : 255);
    case TAttributeKind::Integer:
        return QStringLiteral("INTEGER");
    case TAttributeKind::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case TAttributeKind::Currency:
        return QStringLiteral("NUMERIC(19,4)");
    case TAttributeKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case TAttributeKind::DateTime:
        return QStringLiteral("DATETIME");
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

QString TSqliteBroker::QuoteIdentifier(const QString& aName) const
{
    QString n = aName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList TSqliteBroker::IndexNames(const QString& aTable) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?)"));
    q.bindValue(0, aTable);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}
