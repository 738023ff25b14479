#include "qldbBackupRestoreController.h"

#include "qldbBackupRestorer.h"
#include "qldbBackupWriter.h"
#include "qldbRestoreTargets.h"

#include "Broker.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "qlboUserSession.h"
#include "kvboModelVersion.h"
#include "qlboErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <filesystem>

TBackupRestoreControllerDM::TBackupRestoreControllerDM(TDM_DB* aDatabase) : fDatabase(aDatabase)
{
    Broker();
}

TBackupRestoreControllerDM::TBackupRestoreControllerDM(TBroker* aBroker) : fBroker(aBroker)
{
    if (!fBroker || !fBroker->IsConnected())
        throw EQLboError(QStringLiteral("There is no database connection"));
}

TBroker* TBackupRestoreControllerDM::Broker() const
{
    // The database's broker as it is now: the controller may live across a
    // reconnect (a dialog left open while the connection heals).
    TBroker* broker = fDatabase ? fDatabase->Broker() : fBroker;
    if (!broker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    return broker;
}

bool TBackupRestoreControllerDM::ThroughServer() const
{
    return UseServerArchives && fDatabase && !fDatabase->IsLocalDatabaseSession() && DMMuServerService
        && DMMuServerService->Connected() && DMMuServerService->Service();
}

namespace {

// The keep-alive rests while the tables are read or replaced (it goes on as
// it was afterwards): its stamp would go into their transaction.
[[nodiscard]] auto RestingHeartbeat()
{
    TSessionManager* sessions = TSessionManager::AccessInstance(0);
    const bool beating = sessions && sessions->KeepAliveTimerActive();
    if (beating)
        sessions->SuspendHeartbeat();
    return qScopeGuard([sessions, beating] {
        if (beating)
            sessions->RestoreHeartbeat();
    });
}

// The station's live session, which the server's archive operations name.
QByteArray StationSession()
{
    TSessionManager* sessions = TSessionManager::Instance();
    if (!sessions || !sessions->UserSession())
        throw EQLboError(QStringLiteral("Log in as an administrator to back up or restore the server's database."));
    return sessions->UserSession()->Id().toUtf8();
}

} // namespace

void TBackupRestoreControllerDM::BackupThroughServer(const QString& AZipFileName, bool aExcludeFileAttachments,
                                                     bool aCheckOut)
{
    IMUServerService* service = DMMuServerService->Service();
    const QByteArray session = StationSession();
    Progress().Step(QStringLiteral("Backing up on the server..."), 0);
    const QByteArray name = service->BackupDatabase(session, aExcludeFileAttachments, aCheckOut);
    const auto drop = qScopeGuard([&] {
        try {
            service->DeleteArchive(session, name);
        } catch (const std::exception&) {
        }
    });
    const QFileInfo target(AZipFileName);
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!temp.open())
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
    Progress().Step(QStringLiteral("Fetching the backup from the server..."), 50);
    for (qint64 offset = 0;;) {
        const QByteArray bytes = service->ReadArchive(session, name, offset, ServerChunkBytes);
        if (bytes.isEmpty())
            break;
        if (temp.write(bytes) != bytes.size())
            throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
        offset += bytes.size();
        Progress().Item(-1);
    }
    if (!temp.flush())
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
    temp.close();
    // What arrived is a whole archive before it replaces anything.
    ReadManifest(temp.fileName());
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
    if (ec)
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2")
                             .arg(AZipFileName, QString::fromStdString(ec.message())));
    temp.setAutoRemove(false);
    Progress().Item(100);
    Progress().Step(QStringLiteral("Done."), 100);
}

void TBackupRestoreControllerDM::RestoreThroughServer(const QString& AZipFileName)
{
    // Refused here before anything travels; the server checks it again.
    ReadManifest(AZipFileName);
    QFile file(AZipFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be read: %2").arg(AZipFileName, file.errorString()));
    IMUServerService* service = DMMuServerService->Service();
    const QByteArray session = StationSession();
    const QByteArray name = service->CreateArchive(session);
    auto drop = qScopeGuard([&] {
        try {
            service->DeleteArchive(session, name);
        } catch (const std::exception&) {
        }
    });
    Progress().Step(QStringLiteral("Sending the backup to the server..."), 0);
    const qint64 size = file.size();
    for (qint64 sent = 0; sent < size;) {
        const QByteArray bytes = file.read(ServerChunkBytes);
        if (bytes.isEmpty())
            throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be read: %2").arg(AZipFileName, file.errorString()));
        service->AppendArchive(session, name, bytes);
        sent += bytes.size();
        Progress().Item(kvProgressPercent(sent, size));
    }
    Progress().Step(QStringLiteral("Restoring on the server..."), 50);
    service->RestoreDatabase(session, name);
    drop.dismiss();
    // The connection starts afresh on the new tables.
    fDatabase->Connect(fDatabase->DatabaseLocation(), true);
    Progress().Step(QStringLiteral("Done."), 100);
}


void TBackupRestoreControllerDM::Backup(const QString& AZipFileName, bool aExcludeFileAttachments)
{
    Write(AZipFileName, aExcludeFileAttachments, false);
}

void TBackupRestoreControllerDM::CheckOut(const QString& AZipFileName)
{
    Write(AZipFileName, false, true);
}

void TBackupRestoreControllerDM::Write(const QString& AZipFileName, bool aExcludeFileAttachments, bool aCheckOut)
{
    const auto resting = RestingHeartbeat();
    if (ThroughServer()) {
        BackupThroughServer(AZipFileName, aExcludeFileAttachments, aCheckOut);
        return;
    }
    TBackupWriter writer(Broker(), kvCoreModelOrLive(), kvCurrentModelVersion);
    writer.Progress = Progress();
    writer.CheckPartRows = CheckPartRows;
    writer.CheckedOutCopy = aCheckOut;
    writer.Write(AZipFileName, aExcludeFileAttachments);
}

TBackupManifest TBackupRestoreControllerDM::ReadManifest(const QString& AZipFileName)
{
    return ReadBackupManifest(AZipFileName, kvCurrentModelVersion);
}

void TBackupRestoreControllerDM::Restore(const QString& AZipFileName)
{
    if (!QFileInfo(AZipFileName).isFile())
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be found.").arg(AZipFileName));
    const auto resting = RestingHeartbeat();
    if (ThroughServer()) {
        RestoreThroughServer(AZipFileName);
        return;
    }
    TBroker* const broker = Broker();
    TBackupRestorer restorer(broker, kvCurrentModelVersion);
    restorer.Progress = Progress();
    restorer.Limits.MaxEntryBytes = MaxEntryBytes;
    restorer.CheckPartRows = CheckPartRows;
    restorer.Limits.MaxCompressionRatio = MaxCompressionRatio;
    restorer.OnBeforeRestoreTable = OnBeforeRestoreTable;
    // A unique index that the archive's rows break (names repeated in a
    // list before its index) is left out: the connect after the restore
    // finds it missing and tells the user, as every open does, and the
    // duplicate-name repair builds it.
    restorer.OnUniqueIndexLeftOut = [](const QString&, const QString&) {};
    // The station's database tells the windows of the schema it builds.
    TDM_DB* database = fDatabase;
    restorer.BuildSchema = [database](TBroker* aBroker) {
        if (database && aBroker == database->Broker())
            database->BuildDatabase();
        else
            TDM_DB::BuildSchema(aBroker);
    };
    // An embedded database of a data folder gets a new file built beside
    // the live one, which the live database never sees until it is
    // complete. Elsewhere the tables are replaced in one transaction.
    if (fDatabase && fDatabase->IsLocalDatabaseSession() && dynamic_cast<TSqliteBroker*>(broker)
        && LiveSqlite(broker)) {
        RestoreIntoNewFile(restorer, AZipFileName, static_cast<TSqliteBroker&>(*broker));
    } else {
        restorer.RestoreInPlace(AZipFileName);
        // The connection starts afresh on the new tables (and upgrades them
        // when the archive came from an older model).
        if (fDatabase)
            fDatabase->Connect(fDatabase->DatabaseLocation(), true);
    }
    Progress().Step(QStringLiteral("Done."), 100);
}

void TBackupRestoreControllerDM::RestoreIntoNewFile(TBackupRestorer& aRestorer, const QString& AZipFileName,
                                                    const TSqliteBroker& aLive)
{
    const QFileInfo live(aLive.FileName());
    const QString liveFile = live.absoluteFilePath();
    const std::unique_ptr<TRestoredFile> made = aRestorer.BuildNewFile(AZipFileName, liveFile);

    // The swap: the live connection closes, the new file takes the live
    // one's name, and the connection starts afresh on it (and upgrades it
    // when the archive came from an older model).
    const QString location = fDatabase->DatabaseLocation();
    fDatabase->Disconnect(true);
    // The last connection to close removes the write-ahead log: one still
    // there belongs to another connection, whose changes the live file
    // lacks yet and which would go on in a file no longer there.
    if (QFileInfo(liveFile + QStringLiteral("-wal")).size() > 0) {
        fDatabase->Connect(location, true);
        throw EQLboError(QStringLiteral("The database %1 is open elsewhere: close it there and restore again.")
                             .arg(QDir::toNativeSeparators(liveFile)));
    }
    // Journal files of the old file must not be read as the new one's.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(liveFile + QLatin1String(suffix));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(made->FileName()).toStdString(),
                            QFile::encodeName(liveFile).toStdString(), ec);
    if (ec) {
        fDatabase->Connect(location, true);
        throw EQLboError(QStringLiteral("Cannot replace %1: %2")
                             .arg(QDir::toNativeSeparators(liveFile), QString::fromStdString(ec.message())));
    }
    made->Keep();
    SyncToDisk(live.absolutePath());
    fDatabase->Connect(location, true);
}

void TBackupRestoreControllerDM::RestoreIntoFolder(const QString& AZipFileName, const QString& aFolder,
                                                   const TqlOnBackupRestoreProgressEvent& aProgress)
{
    // Checked before a database is made in the folder.
    ReadManifest(AZipFileName);
    QDir().mkpath(aFolder);
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* database = static_cast<TDM_DB*>(holder.Get());
    database->Connect(aFolder, true);
    const auto close = qScopeGuard([database] { database->Disconnect(false); });
    TBackupRestoreControllerDM controller(database);
    controller.OnProgress = aProgress;
    controller.Restore(AZipFileName);
}

