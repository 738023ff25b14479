#include "kvDM_DB.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PostgresBroker.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvDMMuServerService.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "kvSQLTunnelNexus.h"
#include "kvSecretStore.h"
#include "kvServerDiscovery.h"
#include "kvSettingsConst.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "kvboModelVersion.h"
#include "kvuiDMCodeSite.h"
#include "qlboErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

TDM_DB* DM_DB = nullptr;

namespace {

// The tables whose presence makes a folder or server hold a database; those
// the program's model does not carry (yet) are not asked for.
const char* const kRequiredTables[] = {"ModelVersion", "SystemSettings", "PluginDataStore"};

// Where the user's settings keep the server's credentials.
const QString kConnectionSection = QStringLiteral("Connection");

bool SameVersion(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

TDM_DB::TDM_DB()
    : fEventObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { ObserveEvent(e); }))
{
    QDir().mkpath(BackupFolder());
    // The multi-user service of this program run and the server discovery.
    OnIsMultiUserServiceConnected = [] { return DMMuServerService && DMMuServerService->Connected(); };
    OnConnectMultiUserService = [](const QString& aAddress) {
        if (DMMuServerService)
            DMMuServerService->Connect(aAddress);
    };
    OnDisconnectMultiUserService = [] {
        if (DMMuServerService)
            DMMuServerService->Disconnect();
    };
    OnCopyTablesToChildFolder = [](const QString& aFolderName) {
        QByteArray newFolder;
        return DMMuServerService && DMMuServerService->Connected()
            && DMMuServerService->Service()->CopyTablesToChildFolder(aFolderName.toUtf8(), newFolder);
    };
    OnDiscoverServers = [](int aTimeoutMS) { return GetServerNames(aTimeoutMS); };
    // On a server the service counts the live sessions; else the rows do.
    OnActiveSessionCount = [this] {
        if (fRemote && DMMuServerService && DMMuServerService->Connected())
            return DMMuServerService->Service()->GetSessionCount();
        return SessionRowCount();
    };
}

TDM_DB::~TDM_DB()
{
    if (fBroker) {
        try {
            Disconnect(false);
        } catch (...) {
        }
    }
    if (DM_DB == this)
        DM_DB = nullptr;
}

QString TDM_DB::DefaultLocalDBFolder()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Data/3.0");
}

QString TDM_DB::BackupFolder()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Database Backup");
}

void TDM_DB::SplitServerPath(const QString& aPath, QString& aHost, int& aPort)
{
    aHost = aPath.mid(aPath.indexOf(QLatin1Char('@')) + 1).trimmed();
    aPort = DefaultServerPort;
    // "host:port" (one colon only, so that IPv6 addresses stay whole).
    const qsizetype colon = aHost.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && aHost.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = aHost.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            aPort = port;
            aHost.truncate(colon);
        }
    }
}

bool TDM_DB::IsConnected() const
{
    return fBroker && fBroker->IsConnected();
}

void TDM_DB::SendEvent(quint16 aCode, qint32 aIntegerData, const QString& aText)
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(aCode, aText, aIntegerData, static_cast<const TPersistentObject*>(nullptr));
}

void TDM_DB::ShowError(const QString& aMessage)
{
    if (OnShowError)
        OnShowError(aMessage);
    else
        CSErrors.SendError(aMessage);
}

bool TDM_DB::Confirm(const QString& aMessage)
{
    return OnConfirm ? OnConfirm(aMessage) : true;
}

// --- connecting

bool TDM_DB::Connect(const QString& aPathToData, bool aQuiet)
{
    if (IsServerPath(aPathToData))
        ConnectRemote(aPathToData, true);
    else
        ConnectLocal(aPathToData, true);
    try {
        if (!VerifyDataFiles()) {
            if (!aQuiet) {
                const QString question = fRemote
                    ? QStringLiteral("It appears this is the first time you have connected to the multi-user "
                                     "server.  Click OK to create a new database on the server or Cancel if you "
                                     "believe this to be an error.")
                    : QStringLiteral("The folder you selected does not appear to contain a database.  Click OK to "
                                     "create a new one in this location or Cancel if you believe this to be an "
                                     "error.");
                if (!Confirm(question))
                    return false;
            }
            BuildDatabase();
        }
        PurgeSessions(IsLocalDatabaseSession());
        CheckModelVersion();
        if (fDBWasJustBuilt) {
            if (OnShowProgress)
                OnShowProgress(QStringLiteral("Ready"));
            try {
                if (OnLoadDefaultData)
                    OnLoadDefaultData(OnProgress ? OnProgress : TkvProgressCallback([](const QString&, qint32) {}));
            } catch (...) {
                if (OnHideProgress)
                    OnHideProgress();
                throw;
            }
            fDBWasJustBuilt = false;
            if (OnHideProgress)
                OnHideProgress();
        }
    } catch (...) {
        fDBWasJustBuilt = false;
        Disconnect(true);
        throw;
    }
    return true;
}

void TDM_DB::ConnectLocal(const QString& aFolder, bool aNotify)
{
    if (!QFileInfo(aFolder).isDir())
        throw EQLboError(QStringLiteral("The folder %1 cannot be found.").arg(aFolder));
    if (IsConnected())
        Disconnect(true);
    auto broker = std::make_unique<TSqliteBroker>(QDir(aFolder).absoluteFilePath(DatabaseFileName()));
    broker->Connect();
    fBroker = std::move(broker);
    fRemote = false;
    fPathToData = QDir(aFolder).absolutePath();
    TBroker::SetDefault(fBroker.get());
    if (aNotify)
        SendEvent(kvecDatabaseConnected);
}

void TDM_DB::ConnectRemote(const QString& aPath, bool aNotify)
{
    if (IsConnected())
        Disconnect(true);
    try {
        QString host;
        int port = DefaultServerPort;
        SplitServerPath(aPath, host, port);
        // The credentials come from the user's settings and the station's
        // secret store, never from the path.
        QString user = QStringLiteral("quillary");
        QString database = QStringLiteral("quillary");
        if (RegGate && RegGate->RegCU()) {
            const TkvRegIniFile* reg = RegGate->RegCU();
            user = reg->ReadString(kConnectionSection, QStringLiteral("ServerUserName"), user);
            database = reg->ReadString(kConnectionSection, QStringLiteral("ServerDatabase"), database);
        }
        const QString password = QString::fromUtf8(kvServerAccessSecret());
        auto broker = std::make_unique<TPostgresBroker>(host, port, database, user, password);
        fRemote = true;
        fPathToData = aPath;
        broker->Connect();
        fBroker = std::move(broker);
        TBroker::SetDefault(fBroker.get());
        const bool serviceConnected = OnIsMultiUserServiceConnected ? OnIsMultiUserServiceConnected() : false;
        if (!serviceConnected && OnConnectMultiUserService)
            OnConnectMultiUserService(aPath.mid(aPath.indexOf(QLatin1Char('@')) + 1).left(50));
    } catch (...) {
        Disconnect(true);
        throw;
    }
    if (aNotify)
        SendEvent(kvecDatabaseConnected);
}

void TDM_DB::Disconnect(bool aSendNotificationEvent)
{
    if (fRemote && OnDisconnectMultiUserService)
        OnDisconnectMultiUserService();
    if (fBroker) {
        kvForgetStatementTimeout(fBroker.get());
        if (TBroker::Default() == fBroker.get())
            TBroker::SetDefault(nullptr);
        fBroker->Disconnect();
        fBroker.reset();
    }
    fRemote = false;
    if (aSendNotificationEvent)
        SendEvent(kvecDatabaseDisconnected);
}

bool TDM_DB::IsLocalDatabaseSession()
{
    return !fRemote;
}

void TDM_DB::StartTransaction()
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    fBroker->BeginTransaction();
}

void TDM_DB::CommitTransaction()
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    fBroker->CommitTransaction();
}

QString TDM_DB::DatabaseLocation()
{
    return fPathToData;
}

bool TDM_DB::DefaultLocalDBFolderExists()
{
    return QFileInfo(DefaultLocalDBFolder()).isDir();
}

bool TDM_DB::CreateDatabaseInFolder(const QString& aFolderName)
{
    QDir folder(aFolderName);
    const QStringList files = folder.entryList({DatabaseFileName() + QLatin1Char('*')}, QDir::Files);
    if (!files.isEmpty()) {
        if (!Confirm(QStringLiteral("The folder you have selected is not empty.  Create database anyway?")))
            return false;
        for (const QString& f : files)
            folder.remove(f);
    }
    QDir().mkpath(aFolderName);
    try {
        Connect(aFolderName, true);
    } catch (...) {
        Disconnect(true);
        throw;
    }
    Disconnect(true);
    return true;
}

void TDM_DB::GetTableNames(QStringList& AStringList)
{
    AStringList.clear();
    if (fBroker)
        AStringList = fBroker->TableNames();
}

QDateTime TDM_DB::ServerDateTime()
{
    if (!kvgIsLoggedIn || !fRemote || !IsConnected())
        return QDateTime::currentDateTime();
    try {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT LOCALTIMESTAMP"));
        if (q.next()) {
            const QDateTime t = q.value(0).toDateTime();
            if (t.isValid())
                return t;
        }
    } catch (...) {
    }
    return QDateTime::currentDateTime();
}

// --- tables and files

bool TDM_DB::FolderContainsQ2DataFiles(const QString& aFolder)
{
    return QFileInfo(QDir(aFolder).filePath(DatabaseFileName())).isFile();
}

bool TDM_DB::FolderContainsQ2DataFiles()
{
    if (!fBroker)
        return false;
    const QStringList tables = fBroker->TableNames();
    for (const TClassMetadata* c : kvCoreModelOrLive()->Classes())
        if (c->IsStored() && !tables.contains(c->TableName(), Qt::CaseInsensitive))
            return false;
    return true;
}

void TDM_DB::GetTablesInFolder(const QString& aFolder, QStringList& aTables)
{
    aTables.clear();
    if (!FolderContainsQ2DataFiles(aFolder))
        return;
    TSqliteBroker probe(QDir(aFolder).filePath(DatabaseFileName()));
    probe.Connect();
    aTables = probe.TableNames();
    probe.Disconnect();
}

void TDM_DB::DeleteDataFilesFromFolder(const QString& aFolder)
{
    QDir folder(aFolder);
    for (const QString& f : folder.entryList({DatabaseFileName() + QLatin1Char('*')}, QDir::Files))
        folder.remove(f);
}

std::unique_ptr<MemTable> TDM_DB::CreateMemTable(const QString& aSQLQuery, const QVariantMap& aParams)
{
    auto table = std::make_unique<MemTable>();
    try {
        kvgSqlTunnel->kvSQLtoMemTable(aSQLQuery, *table, fBroker.get(), aParams);
    } catch (...) {
        return nullptr;
    }
    return table;
}

void TDM_DB::GetCompleteList(const QString& AListObjectTableName, MemTable& AMemTable, bool AActiveOnly)
{
    if (!fBroker || !fBroker->HasTable(AListObjectTableName))
        throw EQLboError(QStringLiteral("There is no table %1").arg(AListObjectTableName));
    kvgSqlTunnel->kvSQLtoMemTable(QStringLiteral("SELECT * FROM %1\nORDER BY UniqueListName")
                                      .arg(fBroker->Identifier(AListObjectTableName)),
                                  AMemTable, fBroker.get());
    const QString id = QStringLiteral("ID"), cls = QStringLiteral("Class"), unl = QStringLiteral("UniqueListName");
    AMemTable.AddIndex(id, {id});
    if (AMemTable.HasColumn(QStringLiteral("ListID"))) {
        const QString list = QStringLiteral("ListID");
        AMemTable.AddIndex(QStringLiteral("ListID_ID"), {list, id});
        AMemTable.AddIndex(unl, {list, unl});
        AMemTable.AddIndex(QStringLiteral("Class_ID"), {cls, list, id});
        AMemTable.AddIndex(QStringLiteral("Class_UniqueListName"), {cls, list, unl});
    } else {
        AMemTable.AddIndex(unl, {unl});
        AMemTable.AddIndex(QStringLiteral("Class_ID"), {cls, id});
        AMemTable.AddIndex(QStringLiteral("Class_UniqueListName"), {cls, unl});
    }
    AMemTable.SetActiveOnly(AActiveOnly);
    AMemTable.SetActiveIndex(id);
}

namespace {

// A consistent copy of an open SQLite database into a file that does not
// exist yet (its folder must).
void CopySqliteDatabase(TBroker* aBroker, const QString& aTargetFile)
{
    QDir folder = QFileInfo(aTargetFile).absoluteDir();
    for (const QString& f : folder.entryList({QFileInfo(aTargetFile).fileName() + QLatin1Char('*')}, QDir::Files))
        folder.remove(f);
    aBroker->Execute(QStringLiteral("VACUUM INTO ?"), {aTargetFile});
}

} // namespace

void TDM_DB::BackupDatabase(bool aExcludeFileAttachments)
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    if (fRemote) {
        if (!OnBackupRemoteDatabase)
            throw EQLboError(QStringLiteral("The database on the server cannot be backed up from here."));
        OnBackupRemoteDatabase(BackupFolder(), aExcludeFileAttachments);
        return;
    }
    QDir().mkpath(BackupFolder());
    const QString target = QDir(BackupFolder()).filePath(DatabaseFileName());
    CopySqliteDatabase(fBroker.get(), target);
    if (!aExcludeFileAttachments)
        return;
    TSqliteBroker clone(target);
    clone.Connect();
    try {
        for (const char* t : {"FileAttachments", "Customers_FileAttachments", "FinDocs_FileAttachments",
                              "Vendors_FileAttachments"}) {
            const QString table = QString::fromLatin1(t);
            if (clone.HasTable(table))
                clone.Execute(QStringLiteral("DELETE FROM %1").arg(clone.Identifier(table)));
        }
    } catch (...) {
        clone.Disconnect();
        throw;
    }
    clone.Disconnect();
}

void TDM_DB::CopyDataFilesToChildFolder(const QString& aFolderName)
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    // One folder name inside the data folder, never a path out of it.
    if (aFolderName.trimmed().isEmpty() || aFolderName.contains(QLatin1Char('/'))
        || aFolderName.contains(QLatin1Char('\\')) || aFolderName == QLatin1String(".")
        || aFolderName == QLatin1String(".."))
        throw EQLboError(QStringLiteral("\"%1\" is not a folder name").arg(aFolderName));
    if (fRemote) {
        const auto serviceConnected = [this] {
            return OnIsMultiUserServiceConnected ? OnIsMultiUserServiceConnected() : false;
        };
        const bool connectHere = !serviceConnected();
        if (connectHere && OnConnectMultiUserService)
            OnConnectMultiUserService(fPathToData.mid(fPathToData.indexOf(QLatin1Char('@')) + 1).left(15));
        if (!serviceConnected())
            throw EQLboError(QStringLiteral("Could not connect to remote service."));
        bool copied = false;
        try {
            copied = OnCopyTablesToChildFolder && OnCopyTablesToChildFolder(aFolderName);
        } catch (...) {
            if (connectHere && OnDisconnectMultiUserService)
                OnDisconnectMultiUserService();
            throw;
        }
        if (connectHere && OnDisconnectMultiUserService)
            OnDisconnectMultiUserService();
        if (!copied)
            throw EQLboError(QStringLiteral("Multi-User Server Failed To Copy New Tables."));
        return;
    }
    QDir child(QDir(fPathToData).filePath(aFolderName));
    if (child.exists()) {
        if (!Confirm(QStringLiteral("The destination folder for the preserved copy of your database already exists.  "
                                    "Do you want to overwrite it?")))
            throw EkvSilentAbort();
        child.removeRecursively();
    }
    QDir().mkpath(child.path());
    CopySqliteDatabase(fBroker.get(), child.filePath(DatabaseFileName()));
}

// --- building and checking

bool TDM_DB::VerifyDataFiles()
{
    if (!fBroker)
        return false;
    const TPersistentModel* model = kvCoreModelOrLive();
    QSet<QString> modelTables;
    for (const TClassMetadata* c : model->Classes())
        if (c->IsStored())
            modelTables.insert(c->TableName().toLower());
    const QStringList tables = fBroker->TableNames();
    for (const char* t : kRequiredTables) {
        const QString table = QString::fromLatin1(t);
        if (modelTables.contains(table.toLower()) && !tables.contains(table, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void TDM_DB::BuildDatabase()
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    const TPersistentModel* model = kvCoreModelOrLive();
    TDatabaseBuilder builder(fBroker.get(), model);
    // Every list-member table: one unique name per list. Index names are
    // per database in both engines, so each carries its table's name.
    QSet<QString> indexed;
    for (const TClassMetadata* c : model->Classes()) {
        if (!c->Name().left(5).toUpper().startsWith(QLatin1String("TQLBO")) || !c->IsA(QStringLiteral("TQLboListMember"))
            || !c->IsStored())
            continue;
        // The table that holds the list columns (a parent's, when the class
        // keeps only its own attributes in its table).
        const QString table = c->AttributeTable(c->AttributeIndex(QStringLiteral("UniqueListName")));
        if (table.isEmpty() || indexed.contains(table.toLower()))
            continue;
        indexed.insert(table.toLower());
        builder.AddIndex(table, QStringLiteral("UQ_%1_UniqueListName").arg(table).left(63),
                         {QStringLiteral("ListID"), QStringLiteral("UniqueListName")}, true);
        // What the list caches' incremental refresh looks for: the rows of
        // one list modified since a moment.
        builder.AddIndex(table, QStringLiteral("IX_%1_ListModified").arg(table).left(63),
                         {QStringLiteral("ListID"), QStringLiteral("ModifiedDateTime")}, false);
    }
    QStringList failures;
    builder.OnBeforeCommands = [this](int aCount) { SendEvent(kvecSchemaBuildStart, aCount); };
    builder.OnAfterCommand = [this](int aIndex, const TBuildCommand& aCommand) {
        SendEvent(kvecSchemaBuildCommandDone, aIndex, aCommand.Description());
    };
    builder.OnAfterCommands = [this] { SendEvent(kvecSchemaBuildDone); };
    builder.OnCommandError = [this, &failures](const TBuildCommand& aCommand, const QString& aError) {
        failures << aCommand.Description() + QStringLiteral(": ") + aError;
        SendEvent(kvecSchemaBuildCommandFailed, -1, aCommand.Description());
    };
    builder.Build();
    fDBWasJustBuilt = true;
    if (!failures.isEmpty())
        throw EQLboError(QStringLiteral("The database could not be built:\n%1").arg(failures.join(QLatin1Char('\n'))));
}

void TDM_DB::PurgeSessions(bool aLocal)
{
    // The sessions table arrives with the session manager's classes.
    if (!fBroker || !fBroker->HasTable(QStringLiteral("Sessions")))
        return;
    if (aLocal)
        kvgSqlTunnel->kvExecuteQuery(QStringLiteral("delete from Sessions"), {}, fBroker.get());
    else
        kvgSqlTunnel->kvExecuteQuery(
            QStringLiteral("delete from Sessions where KeepAliveDateTime < LOCALTIMESTAMP - interval '3 minutes'"), {},
            fBroker.get());
}

qint32 TDM_DB::ActiveSessionCount()
{
    return OnActiveSessionCount ? OnActiveSessionCount() : SessionRowCount();
}

qint32 TDM_DB::SessionRowCount()
{
    if (!fBroker || !fBroker->HasTable(QStringLiteral("Sessions")))
        return 0;
    QSqlQuery q = fBroker->Execute(QStringLiteral("select count(*) from Sessions"));
    return q.next() ? q.value(0).toInt() : 0;
}

void TDM_DB::CheckModelVersion()
{
    TObjectRef<TPersistentObject> record =
        TPersistentObject::Retrieve(QStringLiteral("TkvboModelVersion"), kvModelVersionObjectID, fBroker.get());
    if (!record) {
        record = TPersistentObject::Create(QStringLiteral("TkvboModelVersion"));
        record->SetBroker(fBroker.get());
        record->Store();
    }
    const double stored = record->Value(QStringLiteral("ModelVersionNumber")).toDouble();
    if (SameVersion(stored, kvCurrentModelVersion))
        return;
    if (stored < kvCurrentModelVersion) {
        if (ActiveSessionCount() > 0) {
            ShowError(QStringLiteral("It appears that somebody is logged into the database.  Please ask everybody to "
                                     "log out *or* wait a few minutes for the system to recognize that they are gone, "
                                     "then click OK to try again."));
            if (ActiveSessionCount() > 0) {
                ShowError(QStringLiteral("Sorry, it still appears someone is logged in so the data files cannot be "
                                         "upgraded at this time."));
                throw EQLboError(QStringLiteral("Cannot connect to database"));
            }
        }
        try {
            const bool ok = OnRunUpgradeWizard && OnRunUpgradeWizard(QString::number(stored));
            if (!ok)
                throw EkvSilentAbort();
        } catch (const EkvError& e) {
            ShowError(QStringLiteral("Quillary failed to upgrade your database.  Please reboot all computers on your "
                                     "network that might have used Quillary today and try again.  Quillary will now "
                                     "shut down.\r\nError: ")
                      + e.Message());
            throw EkvSilentAbort();
        }
        return;
    }
    // Newer data than this program understands: offer the update, end the
    // program, and leave the data alone meanwhile.
    if (OnAskYesNo && OnAskYesNo(QStringLiteral("You are using an earlier version of Quillary than your data files "
                                                "require.  Would you like to download the most recent version now?"))) {
        if (OnSurfToUpdatePage)
            OnSurfToUpdatePage();
    }
    if (OnTerminateApplication)
        OnTerminateApplication();
    throw EkvSilentAbort();
}

// --- time-outs

void TDM_DB::SetQueryTimeout(qint32 aMilliseconds)
{
    fQueryTimeoutMS = aMilliseconds;
    if (fBroker)
        kvApplyStatementTimeout(fBroker.get(), aMilliseconds);
}

void TDM_DB::ObserveEvent(const TkvEvent& aEvent)
{
    switch (aEvent.Code()) {
    case kvecQueryTimeoutChanged:
        SetQueryTimeout(aEvent.IntegerData());
        break;
    case kvecLoggedIn:
        SetQueryTimeout(kvQueryTimeoutSetting());
        break;
    default:
        break;
    }
}

bool TDM_DB::CheckServerExists(const QString& aServerName)
{
    if (!OnDiscoverServers)
        return false;
    return OnDiscoverServers(120).contains(aServerName, Qt::CaseInsensitive);
}
