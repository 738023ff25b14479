#include "kvServerOperations.h"

#include "MUServerLibrary_Intf.h"
#include "PersistentObject.h"
#include "kvError.h"
#include "kvPgCluster.h"
#include "kvTypes.h"
#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresConnection.h"
#include "PostgresQuery.h"
#include "qldbBackupLeftovers.h"
#include "kvServerLog.h"
#include "kvServerModel.h"
#include "kvServerSessionStamper.h"
#include "qldbBackupRestorer.h"
#include "qldbBackupWriter.h"
#include "qldbModelSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QDateTime>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The values travel apart from the statement's text.
QSqlQuery Run(TPgConnection& aConnection, const QString& aSql, const QVariantList& aParams = {})
{
    try {
        return PgExecute(aConnection, aSql, aParams, false);
    } catch (const EPersistenceError& e) {
        throw EkvError(QStringLiteral("The server's database: %1").arg(e.Message()));
    }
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
    , fProvenSessions(QDir(aCluster.Config().DataFolder).filePath(QStringLiteral("quillary-server.sessions")))
{
    // A connection belongs to the thread that opened it: what is opened
    // here is closed here, and the service's database thread opens its own.
    const auto closeHere = qScopeGuard([this] { CloseConnections(); });
    // What a backup or restore that died with an earlier run left.
    RemoveDeadBackupStaging(ArchiveFolder());
    RemoveDeadRestoreStaging();
    // Without its file the memory cannot tell whether the stations that
    // logged in are gone.
    fProvenSessions.Load([this] {
        if (!HasSessionsTable())
            return false;
        QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM sessions)"));
        return q.next() && q.value(0).toBool();
    });
    SaveProvenSessions();
}

TkvServerOperations::~TkvServerOperations()
{
    CloseConnections();
}

void TkvServerOperations::CloseConnections()
{
    fLockConnections.clear();
    fShopConnection.reset();
}

QJsonObject TkvServerOperations::Call(const QString& aOperation, const QJsonObject& aParams, qint64 aStation)
{
    if (aOperation == QLatin1String("AddUserSession"))
        return AddUserSession(aParams, aStation);
    if (aOperation == QLatin1String("BindUserSession"))
        return BindUserSession(aParams, aStation);
    if (aOperation == QLatin1String("Heartbeat"))
        return Heartbeat(aParams, aStation);
    if (aOperation == QLatin1String("RemoveUserSession"))
        return RemoveUserSession(aParams, aStation);
    // The server's archives.
    static const QStringList archiveOperations = {
        QStringLiteral("BackupDatabase"), QStringLiteral("ReadArchive"),    QStringLiteral("CreateArchive"),
        QStringLiteral("AppendArchive"),  QStringLiteral("RestoreDatabase"), QStringLiteral("DeleteArchive")};
    if (archiveOperations.contains(aOperation)) {
        RequireAdministrator(aParams, aOperation, aStation);
        // The station's keep-alive rests while it backs up or restores: the
        // server keeps its session live, through a long transfer of an
        // archive in pieces and all through a long backup. (A restore
        // replaces Sessions with the rest, in a transaction that holds the
        // table until it ends.)
        Run(ShopConnection(), kvStampSessionSql(), {BoundSession(aStation)});
        const TkvServerSessionStamper stamper(
            fCluster, aOperation == QLatin1String("BackupDatabase") ? BoundSession(aStation) : QString(),
            fCluster.Config().SessionLifeSecs * 1000 / 3);
        if (aOperation == QLatin1String("BackupDatabase"))
            return BackupDatabase(aParams);
        if (aOperation == QLatin1String("ReadArchive"))
            return ReadArchive(aParams);
        if (aOperation == QLatin1String("CreateArchive"))
            return CreateArchive();
        if (aOperation == QLatin1String("AppendArchive"))
            return AppendArchive(aParams);
        if (aOperation == QLatin1String("RestoreDatabase"))
            return RestoreDatabase(aParams, aStation);
        return DeleteArchive(aParams);
    }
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

QString TkvServerOperations::SessionsLive() const
{
    return QStringLiteral("KeepAliveDateTime >= clock_timestamp()::timestamp - interval '%1 seconds'")
        .arg(fCluster.Config().SessionLifeSecs);
}

TPgConnection& TkvServerOperations::ShopConnection()
{
    if (fShopConnection) {
        try {
            PgExecute(*fShopConnection, QStringLiteral("SELECT 1"));
            return *fShopConnection;
        } catch (const EPersistenceError&) {
            fShopConnection.reset();
        }
    }
    fShopConnection = fCluster.OpenShopConnection();
    return *fShopConnection;
}

bool TkvServerOperations::HasSessionsTable()
{
    QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT to_regclass('sessions') IS NOT NULL"));
    return q.next() && q.value(0).toBool();
}

QJsonObject TkvServerOperations::AddUserSession(const QJsonObject& aParams, qint64 aStation)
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
    // The server made the session, so it holds its secret and hands it to
    // the caller, who alone can bind the session again later.
    const QByteArray secret = kvNewSessionSecret();
    const QString id = kvSessionIdOf(secret);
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
    Bind(aStation, id);
    return {{QStringLiteral("aSessionID"), id}, {QStringLiteral("aSessionSecret"), QString::fromLatin1(secret.toBase64())}};
}

QString TkvServerOperations::BoundSession(qint64 aStation) const
{
    const auto found = fBoundSessions.find(aStation);
    return found == fBoundSessions.end() ? QString() : found->second;
}

QJsonObject TkvServerOperations::BindUserSession(const QJsonObject& aParams, qint64 aStation)
{
    const QString id = Text(aParams, "aSessionID");
    if (id.isEmpty() || !HasSessionsTable()
        || !Run(ShopConnection(), QStringLiteral("SELECT 1 FROM sessions WHERE id = ? AND ") + SessionsLive(), {id})
                .next())
        throw EkvError(QStringLiteral("There is no live session %1.").arg(id));
    RequireSessionProof(aParams, id, aStation);
    Bind(aStation, id);
    return {};
}

void TkvServerOperations::RequireSessionProof(const QJsonObject& aParams, const QString& aSession,
                                              qint64 aStation) const
{
    if (!aSession.isEmpty() && BoundSession(aStation) == aSession)
        return;
    // Anyone can read the id in Sessions; only the station that made the
    // session holds the secret the id was made from. That proof needs no
    // memory of earlier bindings, so it holds after a restart too.
    const QByteArray::FromBase64Result secret = QByteArray::fromBase64Encoding(
        Text(aParams, "aSessionSecret").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!secret || !kvSessionSecretProves(*secret, aSession))
        throw EkvError(QStringLiteral("The session %1 belongs to another station.").arg(aSession));
}

void TkvServerOperations::Bind(qint64 aStation, const QString& aSession)
{
    // The holder of the secret takes its session over from a connection of
    // its own that the server still counts (one that broke without a word).
    for (auto i = fBoundSessions.begin(); i != fBoundSessions.end();)
        i = i->first != aStation && i->second == aSession ? fBoundSessions.erase(i) : std::next(i);
    // A session the connection had bound before was last seen now.
    const QString earlier = BoundSession(aStation);
    if (!earlier.isEmpty() && earlier != aSession)
        fProvenSessions.Seen(earlier);
    fBoundSessions[aStation] = aSession;
    fProvenSessions.Seen(aSession);
    SaveProvenSessions();
}

void TkvServerOperations::Forget(const QString& aSession)
{
    for (auto i = fBoundSessions.begin(); i != fBoundSessions.end();)
        i = i->second == aSession ? fBoundSessions.erase(i) : std::next(i);
    if (fProvenSessions.Forget(aSession))
        SaveProvenSessions();
}

bool TkvServerOperations::BoundAnywhere(const QString& aSession) const
{
    return std::any_of(fBoundSessions.begin(), fBoundSessions.end(),
                       [&aSession](const auto& aBinding) { return aBinding.second == aSession; });
}

void TkvServerOperations::SaveProvenSessions()
{
    fProvenSessions.Save([this](const QString& aSession) { return BoundAnywhere(aSession); });
}

QJsonObject TkvServerOperations::Heartbeat(const QJsonObject& aParams, qint64 aStation)
{
    const QString id = Text(aParams, "aSessionID");
    RequireSessionProof(aParams, id, aStation);
    if (!HasSessionsTable()
        || Run(ShopConnection(), kvStampSessionSql(), {id})
                   .numRowsAffected()
               == 0)
        throw EkvError(QStringLiteral("There is no session %1.").arg(id));
    if (BoundSession(aStation) != id) {
        fProvenSessions.Seen(id);
        SaveProvenSessions();
    }
    return {};
}

QJsonObject TkvServerOperations::RemoveUserSession(const QJsonObject& aParams, qint64 aStation)
{
    const QString id = Text(aParams, "aSessionID");
    RequireSessionProof(aParams, id, aStation);
    Forget(id);
    if (HasSessionsTable())
        Run(ShopConnection(), QStringLiteral("DELETE FROM sessions WHERE id = ?"), {id});
    return {};
}

QJsonObject TkvServerOperations::GetSessionCount()
{
    qint32 count = 0;
    if (HasSessionsTable()) {
        QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT count(*) FROM sessions WHERE ") + SessionsLive());
        count = q.next() ? q.value(0).toInt() : 0;
    }
    return {{QStringLiteral("Result"), count}};
}

QJsonObject TkvServerOperations::AcquireExclusiveDBLock(qint64 aStation)
{
    auto found = fLockConnections.find(aStation);
    if (found == fLockConnections.end())
        found = fLockConnections.emplace(aStation, fCluster.OpenShopConnection()).first;
    QSqlQuery q = Run(*found->second, QStringLiteral("SELECT pg_try_advisory_lock(?)"), {ExclusiveLockKey});
    const bool locked = q.next() && q.value(0).toBool();
    if (!locked)
        fLockConnections.erase(found);
    return {{QStringLiteral("Result"), locked}};
}

QJsonObject TkvServerOperations::ReleaseExclusiveDBLock(qint64 aStation)
{
    ReleaseLock(aStation);
    return {};
}

void TkvServerOperations::StationGone(qint64 aStation)
{
    // Its session, unless ended, counts as live a while yet: the station
    // may come back, as after a restart of the server.
    const QString session = BoundSession(aStation);
    if (!session.isEmpty()) {
        fBoundSessions.erase(aStation);
        fProvenSessions.Seen(session);
        SaveProvenSessions();
    }
    ReleaseLock(aStation);
}

void TkvServerOperations::ReleaseLock(qint64 aStation)
{
    const auto found = fLockConnections.find(aStation);
    if (found == fLockConnections.end())
        return;
    // Closing the connection ends its session and so every lock it held.
    fLockConnections.erase(found);
}

// --- the server's archives

QString TkvServerOperations::ArchiveFolder() const
{
    return QDir(fCluster.Config().DataFolder).filePath(QStringLiteral("archives"));
}

void TkvServerOperations::RequireAdministrator(const QJsonObject& aParams, const QString& aOperation,
                                               qint64 aStation)
{
    // The session is the one this connection bound, never one it names.
    const QString session = BoundSession(aStation);
    const QString named = Text(aParams, "aSessionID");
    bool admin = false;
    if (!session.isEmpty() && (named.isEmpty() || named == session) && HasSessionsTable()) {
        // The level is part of the user's row: the element PermissionLevel
        // of its permissions' XML.
        QSqlQuery q = Run(ShopConnection(),
                          QStringLiteral("SELECT u.permission FROM sessions s JOIN users u ON u.id = s.userid "
                                         "WHERE s.id = ? AND s.")
                              + SessionsLive(),
                          {session});
        static const QRegularExpression level(QStringLiteral("<PermissionLevel>\\s*([0-9]+)\\s*</PermissionLevel>"));
        if (q.next()) {
            const QRegularExpressionMatch m = level.match(q.value(0).toString());
            admin = m.hasMatch() && m.captured(1).toInt() >= int(plAdmin);
        }
    }
    if (!admin)
        throw EkvError(QStringLiteral("%1 is refused: only an administrator who is logged in may work with the "
                                      "server's archives.")
                           .arg(aOperation));
}

QString TkvServerOperations::NewArchiveName(const QString& aKind) const
{
    return QStringLiteral("%1-%2-%3.zip")
        .arg(aKind, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

QString TkvServerOperations::ArchivePath(const QJsonObject& aParams, bool aMustExist) const
{
    // Only names of the server's own making: nothing a station sends
    // becomes a path of its own.
    static const QRegularExpression made(
        QStringLiteral("^(backup|upload)-[0-9]{8}-[0-9]{6}-[0-9a-f]{16}\\.zip$"));
    const QString name = Text(aParams, "aArchiveName");
    if (!kvIsBareName(name) || !made.match(name).hasMatch())
        throw EkvError(QStringLiteral("\"%1\" is not the name of one of the server's archives.").arg(name));
    const QString path = QDir(ArchiveFolder()).filePath(name);
    const QFileInfo info(path);
    if (aMustExist && (!info.isFile() || info.isSymLink()))
        throw EkvError(QStringLiteral("The server has no archive \"%1\".").arg(name));
    return path;
}

QJsonObject TkvServerOperations::BackupDatabase(const QJsonObject& aParams)
{
    QDir().mkpath(ArchiveFolder());
    QFile::setPermissions(ArchiveFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RequireRoomForAnArchive();
    const QString name = NewArchiveName(QStringLiteral("backup"));
    const std::unique_ptr<TPostgresBroker> broker = kvShopBroker(fCluster);
    TBackupWriter writer(broker.get(), kvServerModel(), kvServerModelVersion);
    writer.CheckedOutCopy = aParams.value(QLatin1String("aCheckOut")).toBool();
    writer.Write(QDir(ArchiveFolder()).filePath(name), aParams.value(QLatin1String("aExcludeFileAttachments")).toBool());
    broker->Disconnect();
    return {{QStringLiteral("aArchiveName"), name}};
}

QJsonObject TkvServerOperations::ReadArchive(const QJsonObject& aParams)
{
    QFile file(ArchivePath(aParams, true));
    qint64 offset = 0, length = 0;
    if (!kvReadWholeNumber(aParams.value(QLatin1String("aOffset")), 0, std::numeric_limits<qint64>::max(), offset)
        || !kvReadWholeNumber(aParams.value(QLatin1String("aLength")), 1, MaxArchiveChunk, length))
        throw EkvError(QStringLiteral("A piece of an archive is at most %1 bytes from a position in it.")
                           .arg(MaxArchiveChunk));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw EkvError(QStringLiteral("The archive cannot be read: %1").arg(file.errorString()));
    return {{QStringLiteral("aBytes"), QString::fromLatin1(file.read(length).toBase64())}};
}

void TkvServerOperations::RequireRoomForAnArchive() const
{
    const qsizetype kept = QDir(ArchiveFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
    if (kept >= qsizetype(fCluster.Config().MaxArchives))
        throw EkvError(QStringLiteral("The server keeps %1 archives already, as many as it may (the setting "
                                      "MaxArchives); delete those no longer needed first.")
                           .arg(kept));
}

qint64 TkvServerOperations::MaxArchiveBytes()
{
    if (fCluster.Config().MaxArchiveMB > 0)
        return qint64(fCluster.Config().MaxArchiveMB) * 1024 * 1024;
    QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT pg_database_size(current_database())"));
    const qint64 database = q.next() ? q.value(0).toLongLong() : 0;
    return 4 * database + 64 * 1024 * 1024;
}

QJsonObject TkvServerOperations::CreateArchive()
{
    QDir().mkpath(ArchiveFolder());
    RequireRoomForAnArchive();
    const QString name = NewArchiveName(QStringLiteral("upload"));
    QFile file(QDir(ArchiveFolder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EkvError(QStringLiteral("The archive cannot be made: %1").arg(file.errorString()));
    return {{QStringLiteral("aArchiveName"), name}};
}

QJsonObject TkvServerOperations::AppendArchive(const QJsonObject& aParams)
{
    const QString path = ArchivePath(aParams, true);
    if (!QFileInfo(path).fileName().startsWith(QLatin1String("upload-")))
        throw EkvError(QStringLiteral("Only an archive made for an upload takes more bytes."));
    // Other characters become '?' in Latin-1, which is not base64 either.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        aParams.value(QLatin1String("aBytes")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EkvError(QStringLiteral("The piece of the archive is not base64 text."));
    const QByteArray& bytes = *decoded;
    if (bytes.size() > MaxArchiveChunk)
        throw EkvError(QStringLiteral("A piece of an archive is at most %1 bytes.").arg(MaxArchiveChunk));
    const qint64 limit = MaxArchiveBytes();
    if (QFileInfo(path).size() + bytes.size() > limit)
        throw EkvError(QStringLiteral("The archive would grow past %1 MB, the largest the server takes (the setting "
                                      "MaxArchiveMB).")
                           .arg(limit / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
        throw EkvError(QStringLiteral("The archive cannot be written: %1").arg(file.errorString()));
    return {};
}

QJsonObject TkvServerOperations::RestoreDatabase(const QJsonObject& aParams, qint64 aStation)
{
    const QString path = ArchivePath(aParams, true);
    // No live session but the one the calling connection bound.
    const QString caller = BoundSession(aStation);
    const QString othersIn = QStringLiteral("The database cannot be restored while others are logged in to it.  Ask "
                                            "them to log out first.");
    // Rows any station may delete: the sessions the server saw proven count
    // too, and while the server cannot know them it refuses.
    QString why;
    qint64 secsLeft = 0;
    if (fProvenSessions.MayMissSessions(why, secsLeft))
        throw EkvError(QStringLiteral("The database cannot be restored yet: the server could not use the file of "
                                      "its session memory at its start (it %1), so it cannot tell whether others "
                                      "are logged in.  Try again in %2 seconds, once any session it missed has "
                                      "expired.")
                           .arg(why)
                           .arg(secsLeft));
    if (fProvenSessions.OtherLive(caller, [this](const QString& aSession) { return BoundAnywhere(aSession); }))
        throw EkvError(othersIn);
    QSqlQuery q = Run(ShopConnection(), QStringLiteral("SELECT id FROM sessions WHERE ") + SessionsLive());
    while (q.next())
        if (q.value(0).toString() != caller)
            throw EkvError(othersIn);
    q = QSqlQuery();
    const std::unique_ptr<TPostgresBroker> broker = kvShopBroker(fCluster);
    TBackupRestorer restorer(broker.get(), kvServerModelVersion);
    restorer.BuildSchema = [](TBroker* aBroker) { BuildModelSchema(aBroker, kvServerModel()); };
    // A unique index that the archive's rows break (names repeated in a
    // list before its index) is left out; the station's open after the
    // restore finds it missing and tells the user, and the duplicate-name
    // repair builds it.
    restorer.OnUniqueIndexLeftOut = [](const QString& aTable, const QString& aIndex) {
        kvLogWarning(QStringLiteral("the restore left out the unique index %1 of the table %2: its rows hold "
                                    "duplicate values")
                         .arg(aIndex, aTable));
    };
    // The archive's sessions are the stations of its day, none of which is
    // logged in now (no other station is, or the restore would not run):
    // none comes back, as an embedded database drops them all at its next
    // open. Else a station would be taken for logged in for minutes yet.
    restorer.BeforeCommit = [](TBroker* aBroker) {
        if (aBroker->HasTable(QStringLiteral("Sessions")))
            aBroker->Execute(QStringLiteral("DELETE FROM Sessions"));
    };
    restorer.RestoreInPlace(path);
    broker->Disconnect();
    // An uploaded archive serves one restore.
    if (QFileInfo(path).fileName().startsWith(QLatin1String("upload-")))
        QFile::remove(path);
    return {};
}

QJsonObject TkvServerOperations::DeleteArchive(const QJsonObject& aParams)
{
    QFile::remove(ArchivePath(aParams, false));
    return {};
}
