/*
 * Opens, checks, builds and closes the program's one database connection, which is either an
 * SQLite file in a folder or a PostgreSQL server. Connect and Reconnect both run through ConnectTo
 * into OpenAndCheck, which looks at the place, opens a broker, turns away newer data, builds or
 * completes the tables, purges session rows and compares the model version, in that order. The
 * open connection is described by fBroker, fPlace, fRemote and fPathToData, which the backup,
 * copy, clock and time-out methods read. Disconnect keeps a closed broker so that OpenBroker can
 * use it again for the same place. Questions, messages and the server's own service go through
 * Host().
 */
#include "kvDM_DB.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PostgresBroker.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvDatabaseFileCheck.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "kvSQLTunnelNexus.h"
#include "kvSecretStore.h"
#include "kvSettingsConst.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "kvboModelVersion.h"
#include "kvuiDMCodeSite.h"
#include "loDBConnectionInfo.h"
#include "qlboErrors.h"
#include "qldbBackupLeftovers.h"
#include "qldbModelSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <sqlite3.h>

TDM_DB* DM_DB = nullptr;

namespace {

// The tables whose presence makes a folder or server hold a database; those
// the program's model does not carry (yet) are not asked for.
const char* const kRequiredTables[] = {"ModelVersion", "SystemSettings", "PluginDataStore"};

// The database file's own name is DatabaseFileName(); the engine keeps
// these files beside it.
const QString kDatabaseFileSuffixes[] = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                         QStringLiteral("-journal")};

const QString kNoDatabaseInFolder =
    QStringLiteral("The folder you selected does not appear to contain a database.  Click OK to create a new one in "
                   "this location or Cancel if you believe this to be an error.");

// Where the user's settings keep the server's credentials.
const QString kConnectionSection = QStringLiteral("Connection");

bool SameVersion(double a, double b)
{
    // The tolerance is relative, since version numbers pass through the database as floating
    // point. With 2.5 stored and 2.500000001 current, the difference of 1e-9 is within 2.5e-9, so
    // they are the same; 2.5 and 2.51 differ by far more. Two zeros are equal, while zero never
    // equals another number.
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

TDM_DB::TDM_DB()
    : fEventObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { ObserveEvent(e); }))
    , fHost(std::make_unique<TkvDatabaseHost>())
{
    // These are the two codes that the switch in ObserveEvent handles; a further event has to be
    // added in both places.
    fEventObserver->ObserveOnly({kvecQueryTimeoutChanged, kvecLoggedIn});
    QDir().mkpath(BackupFolder());
}

TDM_DB::~TDM_DB()
{
    // No disconnect event is sent from here. An EkvError is logged instead of passed on, because
    // an exception that leaves a destructor ends the program.
    if (fBroker) {
        try {
            Disconnect(false);
        } catch (const EkvError& e) {
            CSErrors.SendException(e);
        }
    }
    // Only the instance the global points to clears it, so that destroying another TDM_DB leaves
    // the global usable.
    if (DM_DB == this)
        DM_DB = nullptr;
}

void TDM_DB::SetHost(std::unique_ptr<TkvDatabaseHost> aHost)
{
    // A null argument puts the default host back, so that fHost is not left empty and the methods
    // can call Host() without a test.
    fHost = aHost ? std::move(aHost) : std::make_unique<TkvDatabaseHost>();
}

// Made for the scope guards that close a half-opened connection. They may run while another
// exception is already on its way out, and a second one leaving them would end the program, so
// errors go to the log here.
void TDM_DB::DisconnectNoThrow() noexcept
{
    try {
        Disconnect(true);
    } catch (const EkvError& e) {
        CSErrors.SendException(e);
    } catch (const std::exception& e) {
        CSErrors.SendException(e);
    }
}

QString TDM_DB::DefaultLocalDBFolder()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Data/3.0");
}

QString TDM_DB::BackupFolder()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Database Backup");
}

// Takes the address part of the path apart. "shop:16010" gives the host shop and port 16010,
// "[fe80::1]:5433" gives fe80::1 and 5433, and a bare "fe80::1" stays whole with the default port.
// An address that does not fit these forms is handed back uncut with the default port, so that the
// later connection error names what the user typed.
void TDM_DB::SplitServerPath(const QString& aPath, QString& aHost, int& aPort)
{
    aHost = TConnectionInfo::ServerAddress(aPath);
    aPort = DefaultServerPort;
    QString port;
    if (aHost.startsWith(QLatin1Char('['))) {
        // "[IPv6 address]" or "[IPv6 address]:port".
        const qsizetype close = aHost.indexOf(QLatin1Char(']'));
        if (close < 0)
            return;
        const QString after = aHost.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return;
        port = after.mid(1);
        // The closing bracket's position counts the opening one too: in "[::1]" it is 4, so three
        // characters from index 1 give "::1". The port has to be cut out before this line shortens
        // the host.
        aHost = aHost.mid(1, close - 1);
    } else {
        // "host:port" (one colon only, so that a bare IPv6 address stays
        // whole).
        const qsizetype colon = aHost.lastIndexOf(QLatin1Char(':'));
        // A colon in first place leaves no host name in front of it, so such an address is not
        // split either.
        if (colon <= 0 || aHost.count(QLatin1Char(':')) != 1)
            return;
        port = aHost.mid(colon + 1);
        aHost.truncate(colon);
    }
    if (port.isEmpty())
        return;
    bool ok = false;
    const int number = port.toInt(&ok);
    // A port that is no number, or lies outside 1 to 65535, undoes the split: "shop:99999" becomes
    // the host "shop:99999" with the default port, not the host shop on a port nobody asked for.
    if (ok && number > 0 && number < 65536)
        aPort = number;
    else
        aHost = TConnectionInfo::ServerAddress(aPath);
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

// --- connecting

bool TDM_DB::Connect(const QString& aPathToData, bool aQuiet)
{
    return ConnectTo(aPathToData, aQuiet ? TBuild::Quietly : TBuild::AskFirst);
}

void TDM_DB::Reconnect(const QString& aPathToData)
{
    // The result can be dropped: with TBuild::Never nothing is asked that the user could decline,
    // so OpenAndCheck either returns true or throws.
    ConnectTo(aPathToData, TBuild::Never);
}

bool TDM_DB::ConnectTo(const QString& aPathToData, TBuild aBuild)
{
    // The order of the handlers matters. A refusal already put into words and a silent abort pass
    // through unchanged; only the other errors are looked up in RefusalCause, and one without a
    // known cause is thrown on as it came.
    try {
        return OpenAndCheck(aPathToData, aBuild);
    } catch (const EkvConnectRefused&) {
        throw;
    } catch (const EkvSilentAbort&) {
        throw;
    } catch (const EkvError& e) {
        // Everything is closed by now. Where the cause is one the user can
        // act on, it goes first, in words, without the engine's text.
        const QString cause = RefusalCause(aPathToData, e);
        if (cause.isEmpty())
            throw;
        // The engine's own text is logged before the worded refusal takes its place, since the new
        // exception no longer carries it.
        CSErrors.SendException(e);
        throw EkvConnectRefused(cause);
    }
}

// Returns the cause in words, or an empty string when none is recognised. For a server the cause
// is read out of the error text, so that 'database "shop" does not exist' yields the name shop;
// for a folder the file itself is probed for another program's lock.
QString TDM_DB::RefusalCause(const QString& aPathToData, const EkvError& aError)
{
    if (TConnectionInfo::IsRemotePath(aPathToData)) {
        // The server's own refusal of the connection (it speaks English).
        static const QRegularExpression missing(QStringLiteral("database \"([^\"]*)\" does not exist"));
        const QRegularExpressionMatch match = missing.match(aError.Message());
        if (!match.hasMatch())
            return QString();
        return QStringLiteral("The server at %1 has no database \"%2\".  Check that the address names the shop's "
                              "multi-user server.")
            .arg(TConnectionInfo::ServerAddress(aPathToData), match.captured(1));
    }
    const QString file = QDir(aPathToData).absoluteFilePath(DatabaseFileName());
    if (!DatabaseFileInUse(file))
        return QString();
    return QStringLiteral("Another program is using the database file %1; close it and try again.")
        .arg(QDir::toNativeSeparators(file));
}

bool TDM_DB::DatabaseFileInUse(const QString& aFile)
{
    // A missing file counts as not in use; the open below does not ask the engine to create one.
    if (!QFileInfo(aFile).isFile())
        return false;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(aFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The handle has to be closed even when the open failed, because SQLite usually hands one out
    // then too. Closing a null handle does nothing.
    const auto close = qScopeGuard([&db] { sqlite3_close(db); });
    // SQLite's extended codes keep the primary code in the low byte: SQLITE_BUSY_RECOVERY is 261,
    // or 0x105, and masked with 0xff it gives 5, SQLITE_BUSY. Without the mask such variants would
    // be missed.
    const auto busy = [](int aCode) { return (aCode & 0xff) == SQLITE_BUSY || (aCode & 0xff) == SQLITE_LOCKED; };
    if (opened != SQLITE_OK)
        return busy(opened);
    // A look that waits for nothing and changes nothing.
    sqlite3_busy_timeout(db, 0);
    // BEGIN IMMEDIATE asks for the write lock at once, where a plain BEGIN would take none before
    // the first statement and so tell nothing. When it succeeds, the rollback gives the lock back
    // straight away.
    const int begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return busy(begun);
}

// Returns true once the database is open and checked, false when the user declines to build one,
// and throws otherwise. The checks before ConnectLocal leave the present connection alone, so
// declining there, or a refusal of the file, keeps the program on the database it had.
bool TDM_DB::OpenAndCheck(const QString& aPathToData, TBuild aBuild)
{
    // TBuild::Never counts as quiet as well, so a reconnection asks nothing; the places where it
    // must also not build test for it separately.
    const bool quiet = aBuild != TBuild::AskFirst;
    const bool remote = TConnectionInfo::IsRemotePath(aPathToData);
    // A folder's database file is only read until the user agrees to build
    // a database in it: a file that is no database of ours is named and
    // asked about, or refused, before the engine opens it (which would write
    // to it, and throw away a write-ahead log beside an empty file).
    bool asked = false;
    // The folder open here was looked at when it was opened; its file is
    // not read again beside the engine that holds it.
    const bool openHere = !remote && IsConnected() && !fRemote && QDir(aPathToData).absolutePath() == fPathToData;
    if (!remote && !openHere) {
        RequireFolder(aPathToData);
        // The same table test that VerifyDataFiles applies after opening is passed in here, so
        // that the look before opening and the one after it agree on what a database of ours is.
        const TkvDatabaseFileCheck file =
            kvCheckDatabaseFile(QDir(aPathToData).filePath(DatabaseFileName()), HoldsDatabaseTables);
        if (file.Kind == TkvDatabaseFileKind::None) {
            // A folder without a database: a quiet login (the first start's
            // default database, a new database) builds it without asking, a
            // reconnection never.
            if (aBuild == TBuild::Never)
                throw EkvConnectRefused(
                    QStringLiteral("The database file %1 cannot be found.  Quillary builds no new database while "
                                   "it reconnects: restore a backup, or connect to the folder with \"Connect To "
                                   "Local Folder\" to be asked.")
                        .arg(file.File));
            if (!quiet) {
                // Remembers that the question was put. An empty folder that the user agreed to
                // fill still has no tables after it is opened, and without this flag the same
                // question would come a second time below.
                asked = true;
                if (!Host().Confirm(kNoDatabaseInFolder))
                    return false;
            }
        } else if (file.Kind != TkvDatabaseFileKind::Database) {
            // A quiet login (a reconnection) never builds over a file.
            if (quiet || !file.MayAskToBuild())
                throw EkvConnectRefused(file.Refusal());
            asked = true;
            if (!Host().Confirm(file.BuildQuestion()))
                return false;
        }
    }
    if (remote)
        ConnectRemote(aPathToData, true);
    else
        ConnectLocal(aPathToData, true);
    // From here on a failure closes everything (4007) on its way out.
    auto closeOnFailure = qScopeGuard([this] {
        // The flag is cleared as well, so that a build whose seeding failed does not make the next
        // connection look like a new database.
        fDBWasJustBuilt = false;
        DisconnectNoThrow();
    });
    // Data of a newer model is refused before anything is written to it:
    // no structure is added and no session row is made.
    RefuseNewerModel();
    if (!VerifyDataFiles()) {
        if (aBuild == TBuild::Never)
            throw EkvConnectRefused(QStringLiteral("The database at %1 does not hold the Quillary tables.  Quillary "
                                                   "builds no new database while it reconnects.")
                                        .arg(remote ? aPathToData : QDir::toNativeSeparators(fPathToData)));
        if (!quiet && !asked) {
            const QString question = remote
                ? QStringLiteral("It appears this is the first time you have connected to the multi-user "
                                 "server.  Click OK to create a new database on the server or Cancel if you "
                                 "believe this to be an error.")
                : kNoDatabaseInFolder;
            if (!Host().Confirm(question)) {
                // Declined: the database stays open, without tables.
                closeOnFailure.dismiss();
                return false;
            }
        }
        // Another station that built it meanwhile leaves nothing to add,
        // and the seeding to that station.
        fDBWasJustBuilt = BuildDatabase();
    } else {
        // A database made by an older program, or one that lost a table or
        // a column, gets what the model has and it lacks.
        BuildDatabase();
    }
    // This comes after the build, which may only now have made the Sessions table, and before the
    // version check, where rows left by stations that died would count as people logged in and
    // hold up an upgrade.
    PurgeSessions(IsLocalDatabaseSession());
    CheckModelVersion();
    // Default data is loaded only where this station's own build ran commands on a database
    // without the required tables. It comes after the version check, so that the data meets a
    // model that has been accepted.
    if (fDBWasJustBuilt) {
        Host().ShowProgress(QStringLiteral("Ready"));
        const auto hide = qScopeGuard([this] { Host().HideProgress(); });
        Host().LoadDefaultData([this](const QString& aText, qint32 aPercent) { Host().Progress(aText, aPercent); });
        fDBWasJustBuilt = false;
    }
    closeOnFailure.dismiss();
    return true;
}

void TDM_DB::RequireFolder(const QString& aFolder)
{
    if (!QFileInfo(aFolder).isDir())
        throw EkvConnectRefused(QStringLiteral("The folder %1 cannot be found.").arg(aFolder));
}

void TDM_DB::ConnectLocal(const QString& aFolder, bool aNotify)
{
    // Checked before the present connection is closed, so that a folder that is gone does not cost
    // the user the open database.
    RequireFolder(aFolder);
    // The old connection closes before the clean-up, since it may be holding the very file whose
    // neighbours are removed next.
    if (IsConnected())
        Disconnect(true);
    // What a restore that died left beside the database, or in the
    // temporary folder, goes before the database opens.
    RemoveDeadRestoreFiles(QDir(aFolder).absoluteFilePath(DatabaseFileName()));
    RemoveDeadRestoreStaging();
    const QString file = QDir(aFolder).absoluteFilePath(DatabaseFileName());
    OpenBroker(file, [&file] { return std::make_unique<TSqliteBroker>(file); });
    fRemote = false;
    fPathToData = QDir(aFolder).absolutePath();
    // The default is a plain pointer to the broker that fBroker owns. It has to follow each change
    // of fBroker, and Disconnect takes it back before the broker is put away.
    TBroker::SetDefault(fBroker.get());
    // Sent last, when fBroker, fRemote and fPathToData already describe the new connection,
    // because receivers may ask for them at once.
    if (aNotify)
        SendEvent(kvecDatabaseConnected);
}

void TDM_DB::ConnectRemote(const QString& aPath, bool aNotify)
{
    if (IsConnected())
        Disconnect(true);
    // The steps below set fRemote before the broker opens and may start the server's service. If
    // any of them throws, this guard closes what is open and sets fRemote back, so that no
    // half-made remote state remains.
    auto closeOnFailure = qScopeGuard([this] { DisconnectNoThrow(); });
    QString host;
    int port = DefaultServerPort;
    SplitServerPath(aPath, host, port);
    // The credentials come from the user's settings and the station's
    // secret store, never from the path.
    QString user = QStringLiteral("quillary");
    QString database = QStringLiteral("quillary");
    // Without the user's settings both names keep their default, quillary. A setting that is
    // present replaces only its own value.
    if (RegGate && RegGate->RegCU()) {
        const TkvRegIniFile* reg = RegGate->RegCU();
        user = reg->ReadString(kConnectionSection, QStringLiteral("ServerUserName"), user);
        database = reg->ReadString(kConnectionSection, QStringLiteral("ServerDatabase"), database);
    }
    // The server proves who it is before the secret goes anywhere.
    const QString options = Host().ServerDatabaseOptions(host, quint16(port));
    const QString password = QString::fromUtf8(kvServerAccessSecret());
    // Kept so that NewConnection can open further connections with the same server, user and
    // options. The password is left out and read again from the secret store when it is needed.
    fServer = {host, port, database, user, options};
    fRemote = true;
    fPathToData = aPath;
    // The secret is part of the place: a station given a new one reaches
    // the server through a new broker.
    const QString place = QStringList{host, QString::number(port), database, user, options,
                                      QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(),
                                                                                   QCryptographicHash::Sha256)
                                                              .toHex())}
                              .join(QLatin1Char('\n'));
    // The function runs only when no closed broker is kept for this place. The place holds a hash
    // of the secret, so the key tells two secrets apart without containing either.
    OpenBroker(place, [&] {
        auto broker = std::make_unique<TPostgresBroker>(host, port, database, user, password);
        broker->SetConnectOptions(options);
        return broker;
    });
    TBroker::SetDefault(fBroker.get());
    // The service is started only after the database connection has opened, so a database that
    // cannot be reached starts no service. One that is already connected is kept.
    if (!Host().IsMultiUserServiceConnected())
        Host().ConnectMultiUserService(TConnectionInfo::ServerAddress(aPath).left(50));
    closeOnFailure.dismiss();
    if (aNotify)
        SendEvent(kvecDatabaseConnected);
}

// Can be called with nothing open: the service is left only if fRemote is set, and the broker's
// part is skipped when there is none. The event is still sent then if asked for, so callers that
// want one message per closing test IsConnected first.
void TDM_DB::Disconnect(bool aSendNotificationEvent)
{
    if (fRemote)
        Host().DisconnectMultiUserService();
    if (fBroker) {
        // The time-out noted for this broker belongs to the connection that ends here; the note
        // must not outlive it, because the same broker object may be connected again later.
        kvForgetStatementTimeout(fBroker.get());
        if (TBroker::Default() == fBroker.get())
            TBroker::SetDefault(nullptr);
        fBroker->Disconnect();
        // The broker is kept, not destroyed, under the place it was opened for. OpenBroker finds
        // it there when the program comes back to the same folder or server. The place is cleared
        // only after it has been copied into the entry.
        fClosedBrokers.push_back({fPlace, std::move(fBroker)});
        fPlace.clear();
    }
    fRemote = false;
    if (aSendNotificationEvent)
        SendEvent(kvecDatabaseDisconnected);
}

// Makes fBroker an open broker for the place. Connecting to folder A, then B, then A again uses
// A's first broker object the third time. A broker is held either by fBroker or by the list of
// closed ones, never by both.
void TDM_DB::OpenBroker(const QString& aPlace, const std::function<std::unique_ptr<TBroker>()>& aNew)
{
    const auto closed = std::find_if(fClosedBrokers.begin(), fClosedBrokers.end(),
                                     [&aPlace](const TClosedBroker& aClosed) { return aClosed.Place == aPlace; });
    if (closed == fClosedBrokers.end()) {
        std::unique_ptr<TBroker> broker = aNew();
        broker->Connect();
        // Assigned only after Connect has succeeded, so that a failed open leaves no unconnected
        // new broker in fBroker.
        fBroker = std::move(broker);
    } else {
        // One that does not open stays closed among the others.
        closed->Broker->Connect();
        fBroker = std::move(closed->Broker);
        // The entry is empty once its broker has been moved out and has to go; otherwise a later
        // search for this place would find it and call Connect on a null pointer.
        fClosedBrokers.erase(closed);
    }
    fPlace = aPlace;
}

// Returns true only when a new connection was made. Inside a transaction it does nothing, since a
// new connection could not carry on the work begun on the old one.
bool TDM_DB::ReopenServerConnection()
{
    if (!fRemote || !fBroker || fBroker->InTransaction())
        return false;
    // A connection that still answers keeps what it holds (the exclusive
    // lock is on it).
    try {
        // A real query is sent because a connection that the server has ended can go unnoticed
        // until it is used. An answer means there is nothing to reopen; an exception leads on to
        // the code below.
        fBroker->Execute(QStringLiteral("SELECT 1"));
        return false;
    } catch (const std::exception&) {
    }
    // The note has to go before the connection does, or the time-out might be taken as already in
    // force on the new one.
    kvForgetStatementTimeout(fBroker.get());
    fBroker->Disconnect();
    fBroker->Connect();
    // The new connection starts with the server's own time-out.
    if (fQueryTimeoutApplied)
        kvApplyStatementTimeout(fBroker.get(), fQueryTimeoutMS);
    return true;
}

std::unique_ptr<TBroker> TDM_DB::NewConnection() const
{
    // Called on other threads: only what Connect set is read, never the
    // connection of this thread.
    if (fPathToData.isEmpty())
        throw EQLboError(QStringLiteral("There is no database connection"));
    std::unique_ptr<TBroker> broker;
    if (fRemote) {
        auto pg = std::make_unique<TPostgresBroker>(fServer.Host, fServer.Port, fServer.Database, fServer.User,
                                                    QString::fromUtf8(kvServerAccessSecret()));
        pg->SetConnectOptions(fServer.Options);
        broker = std::move(pg);
    } else {
        broker = std::make_unique<TSqliteBroker>(QDir(fPathToData).absoluteFilePath(DatabaseFileName()));
    }
    // The broker is handed over open and belongs to the caller. It is not made the default,
    // Disconnect does not close it, and SetQueryTimeout does not reach it.
    broker->Connect();
    return broker;
}

bool TDM_DB::IsLocalDatabaseSession()
{
    // Also true while nothing is connected, because Disconnect clears fRemote.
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
    // Disconnect does not clear the path, so after closing this still names the last place.
    return fPathToData;
}

bool TDM_DB::DefaultLocalDBFolderExists()
{
    return QFileInfo(DefaultLocalDBFolder()).isDir();
}

// Makes a new, seeded database and leaves the program disconnected: Connect closes whatever was
// open before, and the guard closes the new one. Returns false when the user keeps the existing
// files.
bool TDM_DB::CreateDatabaseInFolder(const QString& aFolderName)
{
    // Only the database file and its journals count as content here; other files in the folder
    // raise no question and are not deleted.
    if (!DatabaseFilesInFolder(aFolderName).isEmpty()) {
        if (!Host().Confirm(QStringLiteral("The folder you have selected is not empty.  Create database anyway?")))
            return false;
        DeleteDataFilesFromFolder(aFolderName);
    }
    QDir().mkpath(aFolderName);
    // Closed in every case, and said so once: a connect that failed after
    // opening has closed already.
    const auto close = qScopeGuard([this] {
        if (IsConnected())
            DisconnectNoThrow();
    });
    // Connecting quietly makes OpenAndCheck build the database and load the default data without
    // asking.
    Connect(aFolderName, true);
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
    // The server's clock is asked only while logged in to a server; otherwise the workstation's
    // own time is the answer.
    if (!kvgIsLoggedIn || !fRemote || !IsConnected())
        return QDateTime::currentDateTime();
    return kvServerClock(*fBroker);
}

QDateTime kvServerClock(TBroker& aBroker)
{
    // The other engine runs inside this program, so the workstation's clock is its clock. A failed
    // query or an invalid answer falls back to the same clock, so an EkvError from the query does
    // not reach the caller.
    if (aBroker.EngineName() != QLatin1String("PostgreSQL"))
        return QDateTime::currentDateTime();
    try {
        // The server's wall clock, not the start of the transaction that
        // may be open (what LOCALTIMESTAMP would give), in its local time.
        QSqlQuery q = aBroker.Execute(QStringLiteral("SELECT CAST(clock_timestamp() AS TIMESTAMP)"));
        if (q.next()) {
            const QDateTime t = q.value(0).toDateTime();
            if (t.isValid())
                return t;
        }
    } catch (const EkvError&) {
        // The workstation's clock below.
    }
    return QDateTime::currentDateTime();
}

// --- tables and files

bool TDM_DB::FolderContainsQ2DataFiles(const QString& aFolder)
{
    return QFileInfo(QDir(aFolder).filePath(DatabaseFileName())).isFile();
}

QStringList TDM_DB::DatabaseFilesInFolder(const QString& aFolder)
{
    QStringList files;
    const QDir folder(aFolder);
    for (const QString& suffix : kDatabaseFileSuffixes) {
        const QString name = DatabaseFileName() + suffix;
        if (QFileInfo(folder.filePath(name)).isFile())
            files << name;
    }
    return files;
}

// Stricter than VerifyDataFiles: every table that the model stores has to be there, not just the
// required few. One missing table makes it false.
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
    // A folder without the database file gives an empty list, and nothing is opened in it.
    // Otherwise a broker of its own reads the names, so the program's connection is not touched.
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
    // The journals go together with the file, because SQLite would take a log left under the same
    // name for part of the next database made here.
    for (const QString& f : DatabaseFilesInFolder(aFolder))
        folder.remove(f);
}

// Returns null when the query fails, and the error is not reported, so the caller has to test the
// result.
std::unique_ptr<MemTable> TDM_DB::CreateMemTable(const QString& aSQLQuery, const QVariantMap& aParams)
{
    auto table = std::make_unique<MemTable>();
    try {
        kvgSqlTunnel->kvSQLtoMemTable(aSQLQuery, *table, fBroker.get(), aParams);
    } catch (const EkvError&) {
        return nullptr;
    }
    return table;
}

void TDM_DB::GetCompleteList(const QString& AListObjectTableName, MemTable& AMemTable, bool AActiveOnly)
{
    // Checked first so that the caller gets an error naming the table; it also covers having no
    // connection.
    if (!fBroker || !fBroker->HasTable(AListObjectTableName))
        throw EQLboError(QStringLiteral("There is no table %1").arg(AListObjectTableName));
    kvgSqlTunnel->kvSQLtoMemTable(QStringLiteral("SELECT * FROM %1\nORDER BY UniqueListName")
                                      .arg(fBroker->Identifier(AListObjectTableName)),
                                  AMemTable, fBroker.get());
    const QString id = QStringLiteral("ID"), cls = QStringLiteral("Class"), unl = QStringLiteral("UniqueListName");
    AMemTable.AddIndex(id, {id});
    // Both branches define UniqueListName, Class_ID and Class_UniqueListName, so a caller can
    // choose an index by name without knowing the kind of table. With a ListID the keys include
    // it, and ListID_ID comes on top.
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

std::filesystem::path FsPath(const QString& aFileName)
{
    return std::filesystem::path(QFile::encodeName(aFileName).toStdString());
}

// A consistent copy of an open SQLite database that replaces aTargetFile
// only once it is complete: it is written under a temporary name in the same
// folder, made a file of its own (no journal beside it), trimmed by
// aFinish, and renamed over the target. When anything fails, the temporary
// file goes and the target stays as it was.
void CopySqliteDatabase(TBroker* aBroker, const QString& aTargetFile,
                        const std::function<void(TBroker&)>& aFinish = {})
{
    const QFileInfo target(aTargetFile);
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!temp.open())
        throw EQLboError(QStringLiteral("Cannot write a copy of the database in %1: %2")
                             .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()));
    // Closing lets the engine open the file, while the object keeps the name and removes the file
    // on every path that throws.
    temp.close();
    // An empty file is what the engine needs to copy into.
    aBroker->Execute(QStringLiteral("VACUUM INTO ?"), {temp.fileName()});
    {
        // The inner block matters: the copy's broker is gone, and its file closed, before the
        // rename below.
        TSqliteBroker copy(temp.fileName());
        copy.Connect();
        // Without a write-ahead log the copy is complete in its one file, which is all that the
        // rename moves.
        copy.Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (aFinish)
            aFinish(copy);
    }
    // Journal files left by an earlier copy must not be read as this copy's.
    for (const QString& suffix : kDatabaseFileSuffixes)
        if (!suffix.isEmpty())
            QFile::remove(target.absoluteFilePath() + suffix);
    std::error_code error;
    // QFile::rename refuses an existing target, whereas this one replaces it. Temporary and target
    // lie in the same folder, so no copying between volumes is needed.
    std::filesystem::rename(FsPath(temp.fileName()), FsPath(target.absoluteFilePath()), error);
    if (error)
        throw EQLboError(QStringLiteral("Cannot replace %1: %2")
                             .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                  QString::fromStdString(error.message())));
    // The file now carries the target's name, so the temporary object has nothing left to remove.
    temp.setAutoRemove(false);
}

} // namespace

void TDM_DB::BackupDatabase(bool aExcludeFileAttachments)
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    if (fRemote) {
        Host().BackupRemoteDatabase(BackupFolder(), aExcludeFileAttachments);
        return;
    }
    QDir().mkpath(BackupFolder());
    // The attachments are deleted from the copy before it takes the old backup's place; the open
    // database keeps them. Tables that this database does not have are skipped.
    CopySqliteDatabase(fBroker.get(), QDir(BackupFolder()).filePath(DatabaseFileName()), [&](TBroker& aCopy) {
        if (!aExcludeFileAttachments)
            return;
        for (const char* t : {"FileAttachments", "Customers_FileAttachments", "FinDocs_FileAttachments",
                              "Vendors_FileAttachments"}) {
            const QString table = QString::fromLatin1(t);
            if (aCopy.HasTable(table))
                aCopy.Execute(QStringLiteral("DELETE FROM %1").arg(aCopy.Identifier(table)));
        }
    });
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
        // Remembers whether the service was connected for this call alone. The guard below then
        // closes only that one and leaves a connection that was already in use.
        const bool connectHere = !Host().IsMultiUserServiceConnected();
        if (connectHere)
            Host().ConnectMultiUserService(fPathToData.mid(fPathToData.indexOf(QLatin1Char('@')) + 1).left(15));
        if (!Host().IsMultiUserServiceConnected())
            throw EQLboError(QStringLiteral("Could not connect to remote service."));
        const auto disconnect = qScopeGuard([this, connectHere] {
            if (connectHere)
                Host().DisconnectMultiUserService();
        });
        if (!Host().CopyTablesToChildFolder(aFolderName))
            throw EQLboError(QStringLiteral("Multi-User Server Failed To Copy New Tables."));
        return;
    }
    const QString child = QDir(fPathToData).filePath(aFolderName);
    const std::filesystem::path childPath = FsPath(child);
    std::error_code error;
    // symlink_status describes the link itself, where status would follow it and hide that the
    // folder is one.
    const std::filesystem::file_status status = std::filesystem::symlink_status(childPath, error);
    // A link would take the copy, and the clearing of the old one, elsewhere.
    if (std::filesystem::is_symlink(status))
        throw EQLboError(QStringLiteral("The folder %1 for the preserved copy of your database is a link to "
                                        "another place; remove the link or choose another name.")
                             .arg(QDir::toNativeSeparators(child)));
    if (std::filesystem::exists(status)) {
        if (!Host().Confirm(QStringLiteral("The destination folder for the preserved copy of your database already "
                                           "exists.  Do you want to overwrite it?")))
            throw EkvSilentAbort();
        // Links inside are removed as links; what they point to stays.
        std::filesystem::remove_all(childPath, error);
        if (error)
            throw EQLboError(QStringLiteral("Cannot remove the old preserved copy in %1: %2")
                                 .arg(QDir::toNativeSeparators(child), QString::fromStdString(error.message())));
    }
    // The folder is new at this point, and CopySqliteDatabase puts the file in under its usual
    // name only once it is complete.
    QDir().mkpath(child);
    CopySqliteDatabase(fBroker.get(), QDir(child).filePath(DatabaseFileName()));
}

// --- building and checking

bool TDM_DB::VerifyDataFiles()
{
    return fBroker && HoldsDatabaseTables(fBroker->TableNames());
}

// Says whether a list of table names belongs to a database of ours, whatever the case of the
// letters. A required table counts only if the model stores it: in a model without
// PluginDataStore, ModelVersion and SystemSettings are enough.
bool TDM_DB::HoldsDatabaseTables(const QStringList& aTables)
{
    const TPersistentModel* model = kvCoreModelOrLive();
    QSet<QString> modelTables;
    for (const TClassMetadata* c : model->Classes())
        if (c->IsStored())
            modelTables.insert(c->TableName().toLower());
    for (const char* t : kRequiredTables) {
        const QString table = QString::fromLatin1(t);
        if (modelTables.contains(table.toLower()) && !aTables.contains(table, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void TDM_DB::BuildSchema(TBroker* aBroker)
{
    BuildModelSchema(aBroker, kvCoreModelOrLive());
}

namespace {

// The build's commands that failed raise; unique indexes that rows break
// are left out into aLeftOut.
void ReportBuildProblems(TDatabaseBuilder& aBuilder, QStringList& aFailures,
                         std::vector<TDM_DB::TLeftOutIndex>& aLeftOut)
{
    aBuilder.OnUniqueIndexLeftOut = [&aLeftOut](const TBuildCommand& aCommand, const QString& aError) {
        aLeftOut.push_back({aCommand.TableName, aCommand.ObjectName, aError});
    };
    // The caller must have set OnCommandError beforehand, since that is what fills aFailures. The
    // list is read only after the build, so one exception names every failure that was reported.
    aBuilder.Build();
    if (!aFailures.isEmpty())
        throw EQLboError(QStringLiteral("The database could not be built:\n%1").arg(aFailures.join(QLatin1Char('\n'))));
}

} // namespace

// Does BuildDatabase's work on any broker without events or messages: the left-out indexes are
// returned, and what was built is added to aBuilt. If a command fails it throws before aBuilt is
// touched.
std::vector<TDM_DB::TLeftOutIndex> TDM_DB::BuildSchemaAroundBrokenIndexes(TBroker* aBroker, QStringList& aBuilt)
{
    const TPersistentModel* model = kvCoreModelOrLive();
    TDatabaseBuilder builder(aBroker, model);
    AddListIndexes(builder, model);
    QStringList failures;
    std::vector<TLeftOutIndex> leftOut;
    std::vector<TBuildCommand> ran;
    builder.OnAfterCommand = [&ran](int, const TBuildCommand& aCommand) { ran.push_back(aCommand); };
    builder.OnCommandError = [&failures](const TBuildCommand& aCommand, const QString& aError) {
        failures << aCommand.Description() + QStringLiteral(": ") + aError;
    };
    ReportBuildProblems(builder, failures, leftOut);
    const auto isLeftOut = [&leftOut](const TBuildCommand& aCommand) {
        return std::any_of(leftOut.begin(), leftOut.end(),
                           [&](const TLeftOutIndex& l) { return l.Index == aCommand.ObjectName; });
    };
    // A command that ran but whose index was left out must not be listed as built, so the two
    // lists are compared by object name.
    for (const TBuildCommand& c : ran)
        if (!isLeftOut(c))
            aBuilt << c.Description();
    return leftOut;
}

// Expects at least one entry, which BuildDatabase makes sure of, because the closing paragraph is
// written in any case. With one index it speaks of "it", with more of "them".
QString TDM_DB::LeftOutIndexesMessage(const std::vector<TLeftOutIndex>& aLeftOut)
{
    QStringList paragraphs;
    for (const TLeftOutIndex& l : aLeftOut)
        paragraphs << QStringLiteral("The unique index %1 of the table %2 could not be built, because the table holds "
                                     "duplicate values: %3")
                          .arg(l.Index, l.Table, l.Error);
    const bool one = aLeftOut.size() == 1;
    paragraphs << QStringLiteral("The database opens without %1. The Health Check's \"Duplicate Index Value Repair "
                                 "Tool\" renames the duplicate names and builds %2.")
                      .arg(one ? QStringLiteral("it") : QStringLiteral("them"),
                           one ? QStringLiteral("the index") : QStringLiteral("the indexes"));
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

// Adds what the model has and the database lacks, and returns whether there was anything to run.
// OpenAndCheck takes that as "just built" when the required tables were missing: with zero
// commands another station has done the work, and this one must not seed the data again.
bool TDM_DB::BuildDatabase()
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    const TPersistentModel* model = kvCoreModelOrLive();
    TDatabaseBuilder builder(fBroker.get(), model);
    AddListIndexes(builder, model);
    QStringList failures;
    std::vector<TLeftOutIndex> leftOut;
    int commands = 0;
    // The count arrives here and is shared with the later callbacks. Start and end are sent only
    // when it is above zero, so a database that is up to date shows no build at all.
    builder.OnBeforeCommands = [this, &commands](int aCount) {
        commands = aCount;
        if (commands > 0)
            SendEvent(kvecSchemaBuildStart, aCount);
    };
    builder.OnAfterCommand = [this](int aIndex, const TBuildCommand& aCommand) {
        SendEvent(kvecSchemaBuildCommandDone, aIndex, aCommand.Description());
    };
    builder.OnAfterCommands = [this, &commands] {
        if (commands > 0)
            SendEvent(kvecSchemaBuildDone);
    };
    builder.OnCommandError = [this, &failures](const TBuildCommand& aCommand, const QString& aError) {
        failures << aCommand.Description() + QStringLiteral(": ") + aError;
        SendEvent(kvecSchemaBuildCommandFailed, -1, aCommand.Description());
    };
    ReportBuildProblems(builder, failures, leftOut);
    // A left-out index does not stop the connection: it is logged and shown, and the database
    // opens without it. A failed command has already thrown on the line above.
    if (!leftOut.empty()) {
        const QString message = LeftOutIndexesMessage(leftOut);
        CSErrors.SendError(message);
        Host().ShowError(message);
    }
    return commands > 0;
}

void TDM_DB::PurgeSessions(bool aLocal)
{
    // The sessions table arrives with the session manager's classes.
    if (!fBroker || !fBroker->HasTable(QStringLiteral("Sessions")))
        return;
    // In a folder's database every row goes. On a server a row goes once its last sign of life is
    // more than three minutes behind the server's own clock: one from 10:00:00 stays until
    // 10:03:00, so stations at work are left alone.
    if (aLocal)
        kvgSqlTunnel->kvExecuteQuery(QStringLiteral("delete from Sessions"), {}, fBroker.get());
    else
        kvgSqlTunnel->kvExecuteQuery(
            QStringLiteral("delete from Sessions where KeepAliveDateTime < LOCALTIMESTAMP - interval '3 minutes'"), {},
            fBroker.get());
}

qint32 TDM_DB::ActiveSessionCount()
{
    // A count from the host wins even when it is zero; the rows are counted only when the host has
    // no number to give.
    if (const std::optional<qint32> count = Host().ActiveSessionCount())
        return *count;
    return SessionRowCount();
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
    // A database without the record gets one, and the number compared below is then the one its
    // class gives a new object.
    if (!record) {
        record = TPersistentObject::Create(QStringLiteral("TkvboModelVersion"));
        record->SetBroker(fBroker.get());
        record->Store();
    }
    const double stored = record->Value(QStringLiteral("ModelVersionNumber")).toDouble();
    if (SameVersion(stored, kvCurrentModelVersion))
        return;
    if (stored < kvCurrentModelVersion) {
        // Counted again after the message, because the others may have logged out while it was
        // open. If somebody is still there, the exception makes OpenAndCheck close the connection
        // and nothing is upgraded.
        if (ActiveSessionCount() > 0) {
            Host().ShowError(QStringLiteral("It appears that somebody is logged into the database.  Please ask everybody to "
                                     "log out *or* wait a few minutes for the system to recognize that they are gone, "
                                     "then click OK to try again."));
            if (ActiveSessionCount() > 0) {
                Host().ShowError(QStringLiteral("Sorry, it still appears someone is logged in so the data files cannot be "
                                         "upgraded at this time."));
                throw EQLboError(QStringLiteral("Cannot connect to database"));
            }
        }
        try {
            if (!Host().RunUpgradeWizard(QString::number(stored)))
                throw EkvSilentAbort();
        } catch (const EkvError& e) {
            Host().ShowError(QStringLiteral("Quillary failed to upgrade your database.  Please reboot all computers on your "
                                     "network that might have used Quillary today and try again.  Quillary will now "
                                     "shut down.\r\nError: ")
                      + e.Message());
            throw EkvSilentAbort();
        }
        return;
    }
    RefuseNewerData();
}

// Reads the version with plain SQL, as this runs before the tables are brought up to the model. A
// missing table, column, row or value means that nothing marks the data as newer, so the
// connection goes on. With a program at 3.2, data at 3.3 is refused, while 3.2 and 3.1 pass.
void TDM_DB::RefuseNewerModel()
{
    if (!fBroker || !fBroker->HasTable(QStringLiteral("ModelVersion"))
        || !fBroker->ColumnNames(QStringLiteral("ModelVersion")).contains(QStringLiteral("ModelVersionNumber"),
                                                                         Qt::CaseInsensitive))
        return;
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion WHERE Id=?"),
                                   {kvModelVersionObjectID});
    if (!q.next() || q.value(0).isNull())
        return;
    const double stored = q.value(0).toDouble();
    // Ends the statement, so that it holds no read lock while the question is open and the
    // connection is closed.
    q.finish();
    if (stored > kvCurrentModelVersion && !SameVersion(stored, kvCurrentModelVersion))
        RefuseNewerData();
}

// Never returns normally. The exception makes OpenAndCheck close the connection even though the
// program has already been told to end.
void TDM_DB::RefuseNewerData()
{
    // Newer data than this program understands: offer the update, end the
    // program, and leave the data alone meanwhile.
    if (Host().AskYesNo(QStringLiteral("You are using an earlier version of Quillary than your data files require.  "
                                       "Would you like to download the most recent version now?")))
        Host().SurfToUpdatePage();
    Host().TerminateApplication();
    throw EkvSilentAbort();
}

// --- time-outs

void TDM_DB::SetQueryTimeout(qint32 aMilliseconds)
{
    // Kept even when nothing is open, and the flag beside it tells a value that was set, zero
    // included, from none at all. ReopenServerConnection uses both to give a new connection the
    // same limit.
    fQueryTimeoutMS = aMilliseconds;
    fQueryTimeoutApplied = true;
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
        // After a login the value comes from the settings, while the other event brings its own in
        // milliseconds.
        SetQueryTimeout(kvQueryTimeoutSetting());
        break;
    default:
        break;
    }
}

bool TDM_DB::CheckServerExists(const QString& aServerName)
{
    return Host().DiscoverServers(120).contains(aServerName, Qt::CaseInsensitive);
}
