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
// asked of the module's host (TkvDatabaseHost); without one set, the safe
// defaults answer.

#include "MemTable.h"
#include "kvDBIntf.h"
#include "kvDatabaseHost.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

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
    void Reconnect(const QString& aPathToData) override;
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
    // The host and the PostgreSQL port of a server path (which paths name a
    // server: TConnectionInfo::IsRemotePath): the port is 16000 unless the
    // address ends in ":port"; an IPv6 address with a port is written in
    // brackets ("[::1]:16010"), and its host is given without them.
    static constexpr int DefaultServerPort = 16000;
    static void SplitServerPath(const QString& aPath, QString& aHost, int& aPort);

    QString PathToData() const { return fPathToData; }
    // A second, connected broker on the open database (for work on another
    // thread, which must make and use it there only): the same file, or the
    // same server database with the same credentials and options.
    std::unique_ptr<TBroker> NewConnection() const;
    bool IsConnected() const;
    // Opens the connection to the server's database again, in place (the
    // same broker, so whoever holds it goes on), when it no longer answers:
    // after the server restarted, the old one is dead. True when it was
    // opened anew; false for a connection that answers, one in a
    // transaction, or a local database. Raises when the server does not take
    // the connection.
    bool ReopenServerConnection();
    bool DBWasJustBuilt() const { return fDBWasJustBuilt; }
    qint32 QueryTimeoutMS() const { return fQueryTimeoutMS; }

    // --- tables and files
    // Whether the folder holds a database file.
    static bool FolderContainsQ2DataFiles(const QString& aFolder);
    // Whether tables (of a file or a server's database) make a database:
    // those of the model's that a database must hold are among them.
    static bool HoldsDatabaseTables(const QStringList& aTables);
    // The files of the database in a data folder that exist: the database
    // file and the engine's journal files beside it (nothing else).
    static QStringList DatabaseFilesInFolder(const QString& aFolder);
    // Whether every table of the program's model exists in the open database.
    bool FolderContainsQ2DataFiles();
    // The tables of the database in a folder (none when it holds no database).
    static void GetTablesInFolder(const QString& aFolder, QStringList& aTables);
    // Deletes the database files of a folder (DatabaseFilesInFolder); other
    // files stay.
    static void DeleteDataFilesFromFolder(const QString& aFolder);
    // A new table with the query's rows; null when the query fails.
    std::unique_ptr<MemTable> CreateMemTable(const QString& aSQLQuery, const QVariantMap& aParams = {});
    // A consistent copy of the open database in the backup folder; with
    // aExcludeFileAttachments the copy's attachment tables are emptied. The
    // copy is written under a temporary name beside the last backup and
    // replaces it only when complete: a backup that fails leaves the last
    // one, and no other file of the folder is touched. A server database is
    // backed up through the host's BackupRemoteDatabase.
    void BackupDatabase(bool aExcludeFileAttachments);
    // A preserved copy of the database in the child folder aFolderName (one
    // folder name, no path) of the data folder; an existing copy is replaced
    // only when the user agrees (otherwise a silent abort). A child that is
    // a symbolic link is refused, and clearing the old copy never follows a
    // link. On a server the multi-user service makes the copy.
    void CopyDataFilesToChildFolder(const QString& aFolderName);
    // True when a multi-user server of that name answers the discovery
    // broadcast within 120 ms (the host's DiscoverServers).
    bool CheckServerExists(const QString& aServerName);
    // Every row of a table of the model, by unique name, with the indexes the
    // list windows search by ("ID" current); with AActiveOnly only active
    // rows show.
    void GetCompleteList(const QString& AListObjectTableName, MemTable& AMemTable, bool AActiveOnly);

    // --- the steps of Connect
    // Whether a connect may build a database where there is none: after the
    // user agreed (asking first), without a question, or never.
    enum class TBuild { AskFirst, Quietly, Never };
    // A refusal whose cause the user can act on names it first, in words
    // (EkvConnectRefused): another program that holds a folder's database
    // file, a server without the database the station asks for.
    bool ConnectTo(const QString& aPathToData, TBuild aBuild);
    // Whether another connection holds the write lock of a database file,
    // or the whole file (a look that takes the lock for an instant when it
    // is free, and waits for nothing).
    static bool DatabaseFileInUse(const QString& aFile);
    // Raises "The folder %1 cannot be found." unless aFolder is a folder.
    static void RequireFolder(const QString& aFolder);
    void ConnectLocal(const QString& aFolder, bool aNotify);
    void ConnectRemote(const QString& aPath, bool aNotify);
    // Whether the tables that make a database exist.
    bool VerifyDataFiles();
    // Adds every table, column and index of the program's model that the
    // database lacks (all of them on a new database), with the unique
    // "UniqueListName" index on each list-member table, in one transaction
    // that other connections building at once wait for; events 4012-4015
    // come when there is something to add. Raises when a command failed
    // (and then nothing was added). A unique index that rows of its table
    // break (duplicate names from before the index, or written by hand) is
    // left out, the rest kept, and the user told (and the log), so that the
    // database still opens and the duplicate-name repair can mend it.
    // Returns whether anything was added.
    bool BuildDatabase();
    // The same tables and indexes in the database of aBroker (no events).
    static void BuildSchema(TBroker* aBroker);
    // A unique index a build left out, with the database's error.
    struct TLeftOutIndex
    {
        QString Table;
        QString Index;
        QString Error;
    };
    // BuildSchema, leaving out a unique index that rows of its table break
    // as BuildDatabase does; returns those left out. aBuilt gets the
    // description of each index built.
    static std::vector<TLeftOutIndex> BuildSchemaAroundBrokenIndexes(TBroker* aBroker, QStringList& aBuilt);
    // What the user is told of the indexes left out.
    static QString LeftOutIndexesMessage(const std::vector<TLeftOutIndex>& aLeftOut);
    void PurgeSessions(bool aLocal);
    void CheckModelVersion();
    // Raises (after the update question, see CheckModelVersion) when the
    // database says it holds a newer model than the program's; reads
    // only.
    void RefuseNewerModel();

    // --- the host
    // Takes the host the module asks; null puts back the defaults (the safe
    // answers, and the program's multi-user service and server discovery).
    void SetHost(std::unique_ptr<TkvDatabaseHost> aHost);
    TkvDatabaseHost& Host() const { return *fHost; }

private:
    // ConnectTo without the naming of its refusals.
    bool OpenAndCheck(const QString& aPathToData, TBuild aBuild);
    // The cause, in words, of a connect that failed with aError; empty when
    // it is none the user can act on.
    static QString RefusalCause(const QString& aPathToData, const EkvError& aError);
    void ObserveEvent(const TkvEvent& aEvent);
    void SetQueryTimeout(qint32 aMilliseconds);
    // Disconnect(true) for the way out of a call: what fails is logged,
    // never raised.
    void DisconnectNoThrow() noexcept;
    void SendEvent(quint16 aCode, qint32 aIntegerData = -1, const QString& aText = QString());
    qint32 ActiveSessionCount();
    qint32 SessionRowCount();
    [[noreturn]] void RefuseNewerData();
    // Opens the broker of aPlace as fBroker: the one an earlier Disconnect
    // closed there, in place, or else a new one from aNew.
    void OpenBroker(const QString& aPlace, const std::function<std::unique_ptr<TBroker>()>& aNew);

    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::unique_ptr<TkvDatabaseHost> fHost;
    std::unique_ptr<TBroker> fBroker;
    // Where fBroker is connected: the database file, or the server's
    // database with the credentials and options that reach it.
    QString fPlace;
    // The brokers Disconnect closed, each with its place, kept until the
    // module ends. Windows, their objects, controllers and dialogs hold the
    // broker they were given: none of them is ever left with a freed one,
    // and connecting to the same place again (a healed connection, the
    // reconnect after a restore) opens that same broker in place, so every
    // holder goes on with it.
    struct TClosedBroker
    {
        QString Place;
        std::unique_ptr<TBroker> Broker;
    };
    std::vector<TClosedBroker> fClosedBrokers;
    QString fPathToData;
    bool fRemote = false;
    // How the server database was reached (for NewConnection).
    struct TServerParams
    {
        QString Host;
        int Port = 0;
        QString Database;
        QString User;
        QString Options;
    } fServer;
    bool fDBWasJustBuilt = false;
    qint32 fQueryTimeoutMS = 35000;
    bool fQueryTimeoutApplied = false;
};

// The module the program runs on (set by the start-up; tests make their own).
extern TDM_DB* DM_DB;

// The clock of the database behind aBroker, in the server's local time: a
// PostgreSQL server's wall clock; the workstation's for the embedded
// database or when the server does not answer.
QDateTime kvServerClock(TBroker& aBroker);
