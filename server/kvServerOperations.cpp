#include "kvServerOperations.h"

#include "MUServerLibrary_Intf.h"
#include "PersistentObject.h"
#include "kvError.h"
#include "kvPgCluster.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QString kSessionsLive = QStringLiteral("KeepAliveDateTime >= clock_timestamp()::timestamp - interval '3 minutes'");

QSqlQuery Run(const QString& aConnection, const QString& aSql, const QVariantList& aParams = {})
{
    QSqlQuery q(QSqlDatabase::database(aConnection, false));
    if (!q.prepare(aSql))
        throw EkvError(QStringLiteral("The server's database: %1").arg(q.lastError().text()));
    for (int i = 0; i < aParams.size(); ++i)
        q.bindValue(i, aParams[i]);
    if (!q.exec())
        throw EkvError(QStringLiteral("The server's database: %1").arg(q.lastError().text()));
    return q;
}

void Close(const QString& aConnection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(aConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(aConnection);
}

QString Text(const QJsonObject& aParams, const char* aName)
{
    return aParams.value(QLatin1String(aName)).toString();
}

// A file or folder name of a station: one bare name inside the server's own
// folders.
QString BareName(const QJsonObject& aParams, const char* aName)
{
    const QString name = Text(aParams, aName);
    if (!kvIsBareName(name))
        throw EkvError(QStringLiteral("\"%1\" is not a plain file or folder name; the server accepts only names "
                                      "inside its own folders.")
                           .arg(name));
    return name;
}

QString NotAvailable(const QString& aOperation)
{
    return QStringLiteral("%1 is not available: this server does not keep archives of its data files yet.")
        .arg(aOperation);
}

} // namespace

TkvServerOperations::TkvServerOperations(TkvPgCluster& aCluster)
    : fCluster(aCluster)
{
}

TkvServerOperations::~TkvServerOperations()
{
    CloseConnections();
}

void TkvServerOperations::CloseConnections()
{
    for (const auto& [station, connection] : fLockConnections)
        Close(connection);
    fLockConnections.clear();
    if (!fShopConnection.isEmpty())
        Close(fShopConnection);
    fShopConnection.clear();
}

QJsonObject TkvServerOperations::Call(const QString& aOperation, const QJsonObject& aParams, qint64 aStation)
{
    if (aOperation == QLatin1String("AddUserSession"))
        return AddUserSession(aParams);
    if (aOperation == QLatin1String("Heartbeat"))
        return Heartbeat(aParams);
    if (aOperation == QLatin1String("RemoveUserSession"))
        return RemoveUserSession(aParams);
    if (aOperation == QLatin1String("GetSessionCount"))
        return GetSessionCount();
    if (aOperation == QLatin1String("AcquireExclusiveDBLock"))
        return AcquireExclusiveDBLock(aStation);
    if (aOperation == QLatin1String("ReleaseExclusiveDBLock"))
        return ReleaseExclusiveDBLock(aStation);
    if (aOperation == QLatin1String("CopyTablesToChildFolder")) {
        BareName(aParams, "aFolderName");
        throw EkvError(NotAvailable(aOperation));
    }
    if (aOperation == QLatin1String("ReconnectToNewFolder")) {
        BareName(aParams, "aFullyQualifiedPathName");
        throw EkvError(NotAvailable(aOperation));
    }
    if (aOperation == QLatin1String("ZipUpNx1Tables") || aOperation == QLatin1String("DisconnectAllFileHandles"))
        throw EkvError(NotAvailable(aOperation));
    if (aOperation == QLatin1String("RelocateV2DataFilesAndUpdateRegistry")
        || aOperation == QLatin1String("RollbackFromFailedUpgrade")) {
        // These answer their failure in aError.
        QString error;
        try {
            BareName(aParams, aOperation.startsWith(QLatin1String("Relocate")) ? "aV2BackupFolderName"
                                                                               : "aBackupFileName");
            error = NotAvailable(aOperation);
        } catch (const EkvError& e) {
            error = e.Message();
        }
        return {{QStringLiteral("Result"), false}, {QStringLiteral("aError"), error}};
    }
    throw EkvError(QStringLiteral("The server has no operation \"%1\".").arg(aOperation));
}

QString TkvServerOperations::ShopConnection()
{
    if (!fShopConnection.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(fShopConnection, false);
        if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return fShopConnection;
        db = QSqlDatabase();
        Close(fShopConnection);
        fShopConnection.clear();
    }
    fShopConnection = fCluster.OpenShopConnection(QStringLiteral("quillary-server-sessions"));
    return fShopConnection;
}

bool TkvServerOperations::HasSessionsTable()
{
    QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT to_regclass('sessions') IS NOT NULL"));
    return q.next() && q.value(0).toBool();
}

QJsonObject TkvServerOperations::AddUserSession(const QJsonObject& aParams)
{
    if (!HasSessionsTable())
        throw EkvError(QStringLiteral("The database has no sessions yet: log in from a station first."));
    // The row as the stations' own session objects store it, with the
    // columns this database has.
    QSqlQuery columns = Run(ShopConnection(), QStringLiteral("SELECT lower(column_name) FROM information_schema.columns "
                                                             "WHERE table_schema = current_schema() AND "
                                                             "table_name = 'sessions'"));
    QStringList present;
    while (columns.next())
        present << columns.value(0).toString();
    const QString id = TPersistentObject::GenerateId();
    const std::pair<const char*, QVariant> values[] = {
        {"class", QStringLiteral("TQLboUserSession")}, {"id", id},
        {"updatecount", 1},                            {"hasexclusivelock", false},
        {"userclass", QStringLiteral("TQLboUser")},    {"userid", Text(aParams, "aUserID")}};
    QStringList names, marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        if (!present.contains(QLatin1String(column)))
            continue;
        names << QLatin1String(column);
        marks << QStringLiteral("?");
        params << value;
    }
    if (present.contains(QLatin1String("keepalivedatetime"))) {
        names << QStringLiteral("keepalivedatetime");
        marks << QStringLiteral("clock_timestamp()::timestamp");
    }
    Run(ShopConnection(),
        QStringLiteral("INSERT INTO sessions (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        params);
    return {{QStringLiteral("aSessionID"), id}};
}

QJsonObject TkvServerOperations::Heartbeat(const QJsonObject& aParams)
{
    const QString id = Text(aParams, "aSessionID");
    if (!HasSessionsTable()
        || Run(ShopConnection(), QStringLiteral("UPDATE sessions SET KeepAliveDateTime = clock_timestamp()::timestamp "
                                                "WHERE id = ?"),
               {id})
                   .numRowsAffected()
               == 0)
        throw EkvError(QStringLiteral("There is no session %1.").arg(id));
    return {};
}

QJsonObject TkvServerOperations::RemoveUserSession(const QJsonObject& aParams)
{
    if (HasSessionsTable())
        Run(ShopConnection(), QStringLiteral("DELETE FROM sessions WHERE id = ?"), {Text(aParams, "aSessionID")});
    return {};
}

QJsonObject TkvServerOperations::GetSessionCount()
{
    qint32 count = 0;
    if (HasSessionsTable()) {
        QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT count(*) FROM sessions WHERE ") + kSessionsLive);
        count = q.next() ? q.value(0).toInt() : 0;
    }
    return {{QStringLiteral("Result"), count}};
}

QJsonObject TkvServerOperations::AcquireExclusiveDBLock(qint64 aStation)
{
    auto found = fLockConnections.find(aStation);
    if (found == fLockConnections.end())
        found = fLockConnections
                    .emplace(aStation, fCluster.OpenShopConnection(QStringLiteral("quillary-server-lock-%1").arg(aStation)))
                    .first;
    QSqlQuery q = Run(found->second, QStringLiteral("SELECT pg_try_advisory_lock(?)"), {ExclusiveLockKey});
    const bool locked = q.next() && q.value(0).toBool();
    if (!locked) {
        Close(found->second);
        fLockConnections.erase(found);
    }
    return {{QStringLiteral("Result"), locked}};
}

QJsonObject TkvServerOperations::ReleaseExclusiveDBLock(qint64 aStation)
{
    StationGone(aStation);
    return {};
}

void TkvServerOperations::StationGone(qint64 aStation)
{
    const auto found = fLockConnections.find(aStation);
    if (found == fLockConnections.end())
        return;
    // Closing the connection ends its session and so every lock it held.
    Close(found->second);
    fLockConnections.erase(found);
}
