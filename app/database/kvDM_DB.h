#pragma once

// The program's one connection to its database: an SQLite file in a data
// folder (single user) or a PostgreSQL database on the shop's server
// ("name@address"; multi-user). It builds the tables of a new database from
// the program's model, purges stale sessions, refuses data of another model
// version and reports the server's clock.
//
// The steps that belong to other parts of the program (questions and
// messages, seeding a new database under the progress window, the upgrade
// wizard, the update page, the session count, the multi-user service) are
// reached through the On... seams below; each has a safe default for a run
// without windows.

#include "MemTable.h"
#include "kvDBIntf.h"
#include "kvTypes.h"

#include <QVariantMap>

#include <functional>
#include <memory>

class TBroker;
class TkvEventObserver;
class TkvEvent;

class TDM_DB : public TkvInterfacedObject<IkvDatabase>
{
public:
    TDM_DB();
    ~TDM_DB() override;

    // --- IkvDatabase
    bool Connect(const QString& aPathToData, bool aQuiet) override;
    void Disconnect(bool aSendNotificationEvent) override;
    bool IsLocalDatabaseSession() override;
    void StartTransaction() override;
    void CommitTransaction() override;
    QString DatabaseLocation() override;
    bool DefaultLocalDBFolderExists() override;
    bool CreateDatabaseInFolder(const QString& aFolderName) override;
    void GetTableNames(QStringList& AStringList) override;
    QDateTime ServerDateTime() override;
    TBroker* Broker() override { return fBroker.get(); }

    // --- folders and paths
    // <data root>/Quillary/Data/3.0
    static QString DefaultLocalDBFolder();
    // <data root>/Quillary/Database Backup (created with the module)
    static QString BackupFolder();
    // The database file inside a data folder.
    static QString DatabaseFileName() { return QStringLiteral("Quillary.db"); }
    static bool IsServerPath(const QString& aPath) { return aPath.contains(QLatin1Char('@')); }
    // The PostgreSQL port a server path reaches: 16000 unless the address
    // ends in ":port".
    static constexpr int DefaultServerPort = 16000;
    static void SplitServerPath(const QString& aPath, QString& aHost, int& aPort);

    QString PathToData() const { return fPathToData; }
    bool IsConnected() const;
    bool DBWasJustBuilt() const { return fDBWasJustBuilt; }
    qint32 QueryTimeoutMS() const { return fQueryTimeoutMS; }

    // --- tables and files
    // Whether the folder holds a database file.
    static bool FolderContainsQ2DataFiles(const QString& aFolder);
    // Whether every table of the program's model exists in the open database.
    bool FolderContainsQ2DataFiles();
    // The tables of the database in a folder (none when it holds no database).
    static void GetTablesInFolder(const QString& aFolder, QStringList& aTables);
    // Deletes the database files of a folder.
    static void DeleteDataFilesFromFolder(const QString& aFolder);
    // A new table with the query's rows; null when the query fails.
    std::unique_ptr<MemTable> CreateMemTable(const QString& aSQLQuery, const QVariantMap& aParams = {});
    // A consistent copy of the open database in the backup folder; with
    // aExcludeFileAttachments the copy's attachment tables are emptied. A
    // server database is backed up through OnBackupRemoteDatabase.
    void BackupDatabase(bool aExcludeFileAttachments);
    // A preserved copy of the database in the child folder aFolderName (one
    // folder name, no path) of the data folder; an existing copy is replaced
    // only when the user agrees (otherwise a silent abort). On a server the
    // multi-user service makes the copy.
    void CopyDataFilesToChildFolder(const QString& aFolderName);
    // True when a multi-user server of that name answers the discovery
    // broadcast within 120 ms (through OnDiscoverServers; none without it).
    bool CheckServerExists(const QString& aServerName);
    // Every row of a table of the model, by unique name, with the indexes the
    // list windows search by ("ID" current); with AActiveOnly only active
    // rows show.
    void GetCompleteList(const QString& AListObjectTableName, MemTable& AMemTable, bool AActiveOnly);

    // --- the steps of Connect
    void ConnectLocal(const QString& aFolder, bool aNotify);
    void ConnectRemote(const QString& aPath, bool aNotify);
    // Whether the tables that make a database exist.
    bool VerifyDataFiles();
    // Builds every table of the program's model (events 4012-4015) with the
    // unique "UniqueListName" index on each list-member table; raises when a
    // command failed.
    void BuildDatabase();
    void PurgeSessions(bool aLocal);
    void CheckModelVersion();

    // --- seams (filled by the windows of the program; those of the
    // multi-user service, the discovery and the session count start out
    // filled with DMMuServerService and GetServerNames)
    // An OK/Cancel question; unset: OK.
    std::function<bool(const QString& aMessage)> OnConfirm;
    // A Yes/No question; unset: No.
    std::function<bool(const QString& aMessage)> OnAskYesNo;
    // An error message; unset: written to the error log channel.
    std::function<void(const QString& aMessage)> OnShowError;
    // Seeds a new database with the defaults, reporting progress.
    std::function<void(const TkvProgressCallback& aProgress)> OnLoadDefaultData;
    // The progress window: reset with a caption and shown, then hidden.
    std::function<void(const QString& aCaption)> OnShowProgress;
    std::function<void()> OnHideProgress;
    TkvProgressCallback OnProgress;
    // The upgrade wizard run on older data; true when it ended with OK.
    // Unset: the upgrade fails.
    std::function<bool(const QString& aStoredVersion)> OnRunUpgradeWizard;
    std::function<void()> OnSurfToUpdatePage;
    std::function<void()> OnTerminateApplication;
    // Users logged in to the database: on a server the service's count of
    // live sessions, else (and unset) the rows of Sessions.
    std::function<qint32()> OnActiveSessionCount;
    // The multi-user service of the server at that address.
    std::function<bool()> OnIsMultiUserServiceConnected;
    std::function<void(const QString& aAddress)> OnConnectMultiUserService;
    std::function<void()> OnDisconnectMultiUserService;
    // The service's copy of the server's tables into a child folder; false
    // when the server could not make it.
    std::function<bool(const QString& aFolderName)> OnCopyTablesToChildFolder;
    // The names of the multi-user servers that answer a discovery broadcast
    // within the given time.
    std::function<QStringList(int aTimeoutMS)> OnDiscoverServers;
    // The backup of a server database into the backup folder.
    std::function<void(const QString& aBackupFolder, bool aExcludeFileAttachments)> OnBackupRemoteDatabase;

private:
    void ObserveEvent(const TkvEvent& aEvent);
    void SetQueryTimeout(qint32 aMilliseconds);
    void ShowError(const QString& aMessage);
    bool Confirm(const QString& aMessage);
    void SendEvent(quint16 aCode, qint32 aIntegerData = -1, const QString& aText = QString());
    qint32 ActiveSessionCount();
    qint32 SessionRowCount();

    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::unique_ptr<TBroker> fBroker;
    QString fPathToData;
    bool fRemote = false;
    bool fDBWasJustBuilt = false;
    qint32 fQueryTimeoutMS = 35000;
};

// The module the program runs on (set by the start-up; tests make their own).
extern TDM_DB* DM_DB;
