#include "PostgresBroker.h"

#include "AttributeMetadata.h"

#include <QSqlQuery>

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
    return db;
}

QString TPostgresBroker::ColumnType(const TAttributeMetadata& a) const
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
        return QStringLiteral("TIMESTAMP");
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return QStringLiteral("BYTEA");
    default:
        return QStringLiteral("TEXT");
    }
}

// Unquoted names fold to lower case in PostgreSQL, so a quoted name is
// written in lower case to meet them.
QString TPostgresBroker::QuoteIdentifier(const QString& aName) const
{
    QString n = aName.toLower();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList TPostgresBroker::IndexNames(const QString& aTable) const
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND tablename = lower(?)"));
    q.bindValue(0, aTable);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}
