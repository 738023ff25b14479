#include "SqliteBroker.h"

#include "AttributeMetadata.h"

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

void TSqliteBroker::AfterOpen()
{
    // Write-ahead logging: readers do not wait for the writer.
    Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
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
