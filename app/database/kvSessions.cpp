#include "kvSessions.h"

#include "Broker.h"
#include "ClassMetadata.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "Selector.h"
#include "kvConst.h"
#include "kvDBIntf.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvSQLTunnelNexus.h"
#include "kvuiDMCodeSite.h"
#include "qlboErrors.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "MUServerLibrary_Intf.h"
#include "kvDMMuServerService.h"
#include "qlboUserSession.h"

#include <QScopeGuard>
#include <QSqlQuery>

namespace {

const QString kUserClass = QStringLiteral("TQLboUser");
const QString kUserSessionClass = QStringLiteral("TQLboUserSession");

const QString kLockRefused =
    QStringLiteral("Cannot obtain an exclusive lock because others are currently logged in to the multi-user "
                   "database.\r\rAsk them to log out and then you can obtain an exclusive lock.");

TSessionManager* gInstance = nullptr;

QString LockHeldBy(const QString& aUserName)
{
    return QStringLiteral("User %1 has an exclusive lock on the database.  The lock must be released before you "
                          "can connect.")
        .arg(aUserName);
}

// Whether the database connection is another's just now: a transaction is
// open (the stamp would share its fate, and a failed stamp would fail it),
// or rows are still on their way, which a statement would cut short. A
// keep-alive tick then skips its beat: nothing failed.
bool ConnectionBusy()
{
    TBroker* broker = kvgDatabase ? kvgDatabase->Broker() : nullptr;
    return broker && broker->IsConnected() && (broker->InTransaction() || !broker->ConnectionHolder().isEmpty());
}

TBroker* OpenBroker()
{
    TBroker* broker = kvgDatabase ? kvgDatabase->Broker() : nullptr;
    if (!broker || !broker->IsConnected())
        throw EQLboError(QStringLiteral("There is no database connection"));
    return broker;
}

QSqlQuery SessionQuery(const QString& aSql, const QVariantMap& aParams = {})
{
    return kvgSqlTunnel->kvCreateQuery(aSql, aParams, OpenBroker());
}

qint32 CountOf(QSqlQuery aQuery)
{
    return aQuery.next() ? aQuery.value(0).toInt() : 0;
}

std::vector<TObjectRef<TPersistentObject>> OpenUsers(const QString& aCondition, const QVariantMap& aParams)
{
    TSelector selector(OpenBroker());
    selector.SetCommand(QStringLiteral("SELECT * FROM %1\nWHERE %2").arg(kUserClass, aCondition));
    for (auto it = aParams.cbegin(); it != aParams.cend(); ++it)
        selector.SetParam(it.key(), it.value());
    return selector.Open();
}

// A new session whose id is made from a fresh secret, which only this
// station holds: the server binds the session to the station that shows it.
TObjectRef<TQLboUserSession> NewSession(QByteArray& aSecret)
{
    auto session = NewObject<TQLboUserSession>(kUserSessionClass);
    aSecret = kvNewSessionSecret();
    session->SetId(kvSessionIdOf(aSecret));
    return session;
}

TObjectRef<TQLboUser> AsUser(const TObjectRef<TPersistentObject>& aObject)
{
    return TObjectRef<TQLboUser>(dynamic_cast<TQLboUser*>(aObject.Get()));
}

std::vector<TObjectRef<TQLboUser>> AllUsers()
{
    TSelector selector(OpenBroker());
    selector.SetCommand(QStringLiteral("SELECT * FROM %1").arg(kUserClass));
    std::vector<TObjectRef<TQLboUser>> users;
    for (const auto& object : selector.Open())
        if (TObjectRef<TQLboUser> user = AsUser(object))
            users.push_back(std::move(user));
    return users;
}

} // namespace

// --- the host's defaults

TkvSessionHost::~TkvSessionHost() = default;

TObjectRef<TQLboUser> TkvSessionHost::ExecuteLoginDialog()
{
    return {};
}

bool TkvSessionHost::ForceNewSession(TQLboUser*)
{
    return false;
}

bool TkvSessionHost::Confirm(const QString&)
{
    return false;
}

void TkvSessionHost::ShowMessage(const QString& aMessage)
{
    CSMisc.Send(aMessage);
}

void TkvSessionHost::ShowError(const QString& aMessage)
{
    CSErrors.SendError(aMessage);
}

void TkvSessionHost::ShowInformation(const QString& aMessage)
{
    CSMisc.Send(aMessage);
}

void TkvSessionHost::BackupNotice()
{
}

void TkvSessionHost::ExitProcess(int aExitCode)
{
    fExitCode = aExitCode;
}

// --- the instance

TSessionManager* TSessionManager::AccessInstance(int aRequest)
{
    switch (aRequest) {
    case 0:
        break;
    case 1:
        if (!gInstance)
            gInstance = new TSessionManager;
        break;
    case 2:
        gInstance = nullptr;
        break;
    default:
        throw EQLboError(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
    }
    return gInstance;
}

TSessionManager* TSessionManager::Instance()
{
    return AccessInstance(1);
}

void TSessionManager::ReleaseInstance()
{
    delete AccessInstance(0);
}

void TSessionManager::Create()
{
    throw EQLboError(QStringLiteral("Access class %1 through Instance only").arg(QStringLiteral("TSessionManager")));
}

TSessionManager::TSessionManager() : fHost(std::make_unique<TkvSessionHost>())
{
    KeepAliveTimer.setInterval(KeepAliveIntervalMS);
    QObject::connect(&KeepAliveTimer, &QTimer::timeout, [this] { KeepUserSessionAlive(); });
}

void TSessionManager::ObserveEvent(const TkvEvent& aEvent)
{
    // Only a new database connection lost the row's lock.
    if (aEvent.Code() != kvecServerLinkRestored || aEvent.IntegerData() != 1 || !IsLoggedIn() || IsLocalSession())
        return;
    try {
        FUserSession->SetKeepAliveDateTime(Now());
        RestoreSessionOnNewConnection();
        fFailedHeartbeatCount = 0;
    } catch (const std::exception& e) {
        // The keep-alive heals it.
        ++fFailedHeartbeatCount;
        CSErrors.SendException(e);
    }
}

TSessionManager::~TSessionManager()
{
    KeepAliveTimer.stop();
    if (IsLoggedIn()) {
        try {
            Logout();
        } catch (const EkvError& e) {
            CSErrors.SendException(e);
        }
    }
    FUserSession = {};
    if (gInstance == this)
        gInstance = nullptr;
}

TSessionManager* SessionManager()
{
    return TSessionManager::Instance();
}

TQLboUser* LoggedInUser()
{
    TSessionManager* manager = TSessionManager::AccessInstance(0);
    if (!manager || !manager->IsLoggedIn())
        return nullptr;
    return manager->UserSession()->User();
}

void TSessionManager::SetHost(std::unique_ptr<TkvSessionHost> aHost)
{
    fHost = aHost ? std::move(aHost) : std::make_unique<TkvSessionHost>();
}

void TSessionManager::SetClock(std::function<QDateTime()> aClock)
{
    fClock = std::move(aClock);
}

QDateTime TSessionManager::Now() const
{
    return fClock ? fClock() : ServerNow();
}

// --- login and logout

void TSessionManager::Login(const TConnectionInfo* aConnectionInfo, bool aQuiet, bool aWelcomeWizard,
                            const QString& ASpecificUserID)
{
    // A second login replaces the first: its row does not stay behind.
    Logout();
    if (aConnectionInfo)
        FConnectionInfo.Assign(*aConnectionInfo);
    const QString path = FConnectionInfo.PathToDatabase();

    TConnectionInfo last;
    if (last.LoadLastSessionFromRegistry() && !FConnectionInfo.IsRemotePath() && last.IsRemotePath()
        && !Host().Confirm(QStringLiteral(
            "You are attempting to connect to a local data folder, but you were previously connected to an "
            "Quillary Multi-User server.\r\n\r\nPlease keep in mind that any work you do in the local database "
            "will not be visible to the clients connected to the multi-user server nor can those changes be "
            "merged with the data on the multi-user server.\r\n\r\nBasically, we just want to be sure this is "
            "what you intend before connecting you to the local folder.\r\n\r\nProceed?")))
        throw EkvSilentAbort();

    if (!kvgDatabase)
        throw EQLboError(QStringLiteral("There is no database module"));
    bool connected = false;
    try {
        connected = kvgDatabase->Connect(path, aQuiet);
        if (connected && kvgDatabase->DatabaseLocation() != path)
            FConnectionInfo.SetPathToDatabase(kvgDatabase->DatabaseLocation());
    } catch (const EkvConnectRefused& e) {
        // A cause the connect knows and names, with what to do: no guess
        // at another goes before it. A refusal is shown as an error.
        CSErrors.SendException(e);
        Host().ShowError(e.Message());
        throw EkvSilentAbort();
    } catch (const std::exception& e) {
        CSErrors.SendException(e);
        QString message = FConnectionInfo.IsRemotePath()
            ? QStringLiteral("Could not connect to network server.  Check if it is online and try again.  It is "
                             "also possible that the server is built for an earlier version of Quillary and "
                             "needs to be updated, or you may need to open TCP port 16000 on the machine running "
                             "the server.")
            : QStringLiteral("Failed to connect to local folder.  Check if another copy of Quillary, or the "
                             "multi-user server, is accessing this folder at this time.");
        // The guesses above may be wrong: the real cause goes with them
        // (a silent abort's was shown already).
        if (!dynamic_cast<const EkvSilentAbort*>(&e))
            message += QStringLiteral("\r\n\r\nCause: ") + kvErrorMessage(e);
        Host().ShowError(message);
        throw EkvSilentAbort();
    }
    if (!connected)
        return;

    LoadSystemSettings();

    if (const std::optional<QString> holder = ExclusiveLockHolder())
        throw EQLboError(LockHeldBy(*holder));

    FUserSession = NewSession(fSessionSecret);
    // From here on a failure leaves no session behind and says so (4002).
    auto failed = qScopeGuard([this] {
        if (FUserSession->HasExclusiveLock())
            UnlockServerLockNoThrow();
        if (FUserSession->IsPersistent())
            DisposeSessionNoThrow();
        FUserSession = {};
        kvgIsLoggedIn = false;
        if (kvEventDispatcher)
            kvEventDispatcher->SendEvent(kvecLoginFailed);
    });

    if (!ASpecificUserID.isEmpty()) {
        TObjectRef<TQLboUser> user = AsUser(TPersistentObject::Retrieve(kUserClass, ASpecificUserID, OpenBroker()));
        if (!user)
            throw EQLboError(QStringLiteral("There is no user with the Id %1").arg(ASpecificUserID));
        FUserSession->SetUser(user.Get());
    } else if (!SelectUser()) {
        // Nobody chosen: no session and no event; the database stays open.
        failed.dismiss();
        FUserSession = {};
        return;
    }

    if (UserIsAlreadyLoggedIn() && !Host().ForceNewSession(FUserSession->User()))
        throw EkvSilentAbort();

    // Logged in from here on, so that the stamp is the server's clock on a
    // server (the workstation's may run ahead or behind it).
    kvgIsLoggedIn = true;
    FUserSession->SetKeepAliveDateTime(Now());
    // On a server the flag stands for the lock itself, which is taken here,
    // and only by a station that is alone, as AcquireExclusiveLock takes
    // it: a single-user login while others are logged in is refused.
    const bool singleUser = FConnectionInfo.ConnectionMode() == cmSingleUser;
    if (singleUser && !IsLocalSession() && ActiveSessionCount() > 0)
        throw EQLboError(kLockRefused);
    FUserSession->SetHasExclusiveLock(singleUser && TryServerLock());
    FUserSession->Store();
    if (!IsLocalSession()) {
        // Another station may have come in since the count above: with the
        // flag stored first, each of two stations logging in at once sees
        // the other (this one its row, that one this flag).
        if (FUserSession->HasExclusiveLock() && !IamStillTheOnlyLoggedInUser())
            throw EQLboError(kLockRefused);
        // Another station may have taken the lock since the check above: it
        // counted the sessions before this row was there.
        if (!FUserSession->HasExclusiveLock())
            if (const std::optional<QString> holder = ExclusiveLockHolder())
                throw EQLboError(LockHeldBy(*holder));
    }
    failed.dismiss();
    // The server answers its archive operations for this session to this
    // station's connection only.
    if (!IsLocalSession() && DMMuServerService)
        DMMuServerService->BindSession(FUserSession->Id().toUtf8(), fSessionSecret);

    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecLoggedIn, aWelcomeWizard ? -1 : 1);

    FConnectionInfo.SaveToRegistry();
    fFailedHeartbeatCount = 0;
    KeepAliveTimer.start();
    // Told when the multi-user server is back after a restart.
    if (!fEventObserver) {
        fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { ObserveEvent(e); });
        fEventObserver->ObserveOnly({kvecServerLinkRestored});
    }
}

void TSessionManager::LoadSystemSettings()
{
    TObjectRef<TPersistentObject> found =
        TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID, OpenBroker());
    if (!found) {
        found = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        found->Store();
    }
    SetSystemSettings(dynamic_cast<TQLboSystemSettings*>(found.Get()));
}

void TSessionManager::Logout()
{
    if (!IsLoggedIn())
        return;
    TQLboUser* user = FUserSession->User();
    if (user && user->PermissionLevel() != plGeneralUser && !(SystemSettings && SystemSettings->CheckedOut())) {
        try {
            Host().BackupNotice();
        } catch (const std::exception& e) {
            CSErrors.SendException(e);
        }
    }
    if (user) {
        try {
            user->Store();
        } catch (const std::exception& e) {
            CSErrors.SendException(e);
        }
    }
    KeepAliveTimer.stop();
    DisposeSessionNoThrow();
    if (DMMuServerService)
        DMMuServerService->BindSession({}, {});
    FUserSession = {};
    kvgIsLoggedIn = false;
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecLoggedOut);
    SetSystemSettings(nullptr);
    if (kvgDatabase)
        kvgDatabase->Disconnect(true);
}

void TSessionManager::DisposeSessionNoThrow() noexcept
{
    try {
        FUserSession->Dispose(TConflictAction::Ignore);
    } catch (const std::exception& e) {
        CSErrors.SendException(e);
    }
}

bool TSessionManager::IsLoggedIn() const
{
    return FUserSession && FUserSession->IsPersistent();
}

bool TSessionManager::IsLocalSession() const
{
    return !kvgDatabase || kvgDatabase->IsLocalDatabaseSession();
}

// --- choosing the user

bool TSessionManager::MoreThanOneUser()
{
    const TClassMetadata* users = TPersistentModel::Live()->ClassByName(kUserClass);
    const QString table = OpenBroker()->Identifier(users->TableName());
    return CountOf(SessionQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))) > 1;
}

bool TSessionManager::AdminUserHasAPassword()
{
    const auto found = OpenUsers(QStringLiteral("UniqueListName = :Name"), {{QStringLiteral("Name"), UNL_ADMIN_USER()}});
    if (found.empty())
        return false;
    const TObjectRef<TQLboUser> admin = AsUser(found.front());
    return admin && admin->HasPassword();
}

bool TSessionManager::LoginDialogNeeded()
{
    return MoreThanOneUser() || AdminUserHasAPassword();
}

bool TSessionManager::SelectUser()
{
    TObjectRef<TQLboUser> user = LoginDialogNeeded() ? Host().ExecuteLoginDialog() : FindDefaultAdminUser();
    if (user)
        FUserSession->SetUser(user.Get());
    return FUserSession->User() != nullptr;
}

TObjectRef<TQLboUser> TSessionManager::FindDefaultAdminUser()
{
    const auto found = OpenUsers(QStringLiteral("UniqueListName = :Name"), {{QStringLiteral("Name"), UNL_ADMIN_USER()}});
    if (!found.empty())
        return AsUser(found.front());
    return CreateDefaultAdminUser();
}

TObjectRef<TQLboUser> TSessionManager::CreateDefaultAdminUser()
{
    TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
    admin->Store();
    return admin;
}

TObjectRef<TQLboUser> TSessionManager::FindUserByCredentials(const QString& aUserName, const QString& aPassword)
{
    if (aUserName.isEmpty())
        return {};
    // The names are compared here, not by the engine's UPPER, which folds
    // only ASCII letters (SQLite, a PostgreSQL database in the C locale):
    // "José" typed as it is stored would not match itself there.
    const QString typed = aUserName.toUpper();
    TObjectRef<TQLboUser> match;
    for (const TObjectRef<TQLboUser>& user : AllUsers()) {
        if (user->UniqueListName().toUpper() != typed || !user->CheckPassword(aPassword))
            continue;
        // Two users whose names differ in letter case only, with the same
        // password: the typed name does not tell which one is meant.
        if (match)
            return {};
        match = user;
    }
    return match;
}

QStringList TSessionManager::UserNames()
{
    QStringList names;
    for (const TObjectRef<TQLboUser>& user : AllUsers())
        names << user->UniqueListName();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// --- who is logged in

qint32 TSessionManager::ActiveSessionCount()
{
    return CountOf(SessionQuery(QStringLiteral("SELECT COUNT(*) FROM Sessions")));
}

bool TSessionManager::IamTheOnlyLoggedInUser()
{
    return ActiveSessionCount() < 2;
}

bool TSessionManager::IamStillTheOnlyLoggedInUser()
{
    return IamTheOnlyLoggedInUser();
}

qint32 TSessionManager::SessionRowsOfUser(const QString& aUserId)
{
    return CountOf(SessionQuery(QStringLiteral("SELECT COUNT(*) FROM Sessions WHERE UserId = :UserId"),
                                {{QStringLiteral("UserId"), aUserId}}));
}

bool TSessionManager::UserIsAlreadyLoggedIn()
{
    const TQLboUser* user = FUserSession ? FUserSession->User() : nullptr;
    return user && SessionRowsOfUser(user->Id()) > 0;
}

bool TSessionManager::UserIsLoggedIn(const TQLboUser* aUser)
{
    return aUser && SessionRowsOfUser(aUser->Id()) > 0;
}

bool TSessionManager::WillTryToReconnect()
{
    return FConnectionInfo.LoadLastSessionFromRegistry();
}

// --- the exclusive lock

std::optional<QString> TSessionManager::ExclusiveLockHolder()
{
    QSqlQuery q = SessionQuery(QStringLiteral("SELECT UserId FROM Sessions WHERE HasExclusiveLock = :Locked"),
                               {{QStringLiteral("Locked"), true}});
    if (!q.next())
        return std::nullopt;
    const QString userId = q.value(0).toString();
    q.finish();
    // On a server the lock itself dies with the connection of its holder;
    // the flag of a station that died stays until its row is purged.
    if (!IsLocalSession() && !ServerLockHeld())
        return std::nullopt;
    const TObjectRef<TQLboUser> holder = AsUser(TPersistentObject::Retrieve(kUserClass, userId, OpenBroker()));
    return holder ? holder->UniqueListName() : QString();
}

bool TSessionManager::SingleUserMode() const
{
    return FUserSession && FUserSession->HasExclusiveLock();
}

void TSessionManager::SetSingleUserMode(bool aValue)
{
    if (aValue)
        AcquireExclusiveLock();
    else
        ReleaseExclusiveLock();
}

bool TSessionManager::TryServerLock()
{
    // A local database has this station alone.
    if (IsLocalSession())
        return true;
    QSqlQuery q = SessionQuery(QStringLiteral("SELECT pg_try_advisory_lock(:Key)"),
                               {{QStringLiteral("Key"), kvExclusiveLockKey}});
    return q.next() && q.value(0).toBool();
}

bool TSessionManager::ServerLockHeld()
{
    // A 64-bit advisory key shows as its high half (classid) and its low
    // half (objid) in the locks of this database.
    QSqlQuery q = SessionQuery(
        QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 "
                       "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                       "AND classid::bigint = :High AND objid::bigint = :Low"),
        {{QStringLiteral("High"), kvExclusiveLockKey >> 32}, {QStringLiteral("Low"), kvExclusiveLockKey & 0xFFFFFFFF}});
    return CountOf(std::move(q)) > 0;
}

void TSessionManager::UnlockServerLock()
{
    if (!IsLocalSession())
        SessionQuery(QStringLiteral("SELECT pg_advisory_unlock(:Key)"), {{QStringLiteral("Key"), kvExclusiveLockKey}});
}

void TSessionManager::UnlockServerLockNoThrow() noexcept
{
    try {
        UnlockServerLock();
    } catch (const std::exception& e) {
        CSErrors.SendException(e);
    }
}

void TSessionManager::AcquireExclusiveLock()
{
    if (!IsLoggedIn())
        throw EQLboError(QStringLiteral("Nobody is logged in"));
    if (FUserSession->HasExclusiveLock())
        return;
    if (!IamTheOnlyLoggedInUser())
        throw EQLboError(kLockRefused);
    SuspendHeartbeat();
    const auto restore = qScopeGuard([this] { RestoreHeartbeat(); });
    if (!TryServerLock())
        throw EQLboError(kLockRefused);
    // Given back unless the flag is stored and nobody came in meanwhile.
    auto giveBack = qScopeGuard([this] {
        FUserSession->SetHasExclusiveLock(false);
        UnlockServerLockNoThrow();
    });
    FUserSession->SetHasExclusiveLock(true);
    FUserSession->Store();
    if (!IamStillTheOnlyLoggedInUser()) {
        FUserSession->SetHasExclusiveLock(false);
        FUserSession->Store();
        throw EQLboError(kLockRefused);
    }
    giveBack.dismiss();
    SendLockModeEvent();
    FConnectionInfo.SetConnectionMode(cmSingleUser);
}

void TSessionManager::ReleaseExclusiveLock()
{
    if (!IsLoggedIn())
        return;
    FUserSession->SetHasExclusiveLock(false);
    FUserSession->Store();
    {
        SuspendHeartbeat();
        const auto restore = qScopeGuard([this] { RestoreHeartbeat(); });
        UnlockServerLock();
    }
    FConnectionInfo.SetConnectionMode(cmMultiUser);
    SendLockModeEvent();
}

void TSessionManager::SendLockModeEvent()
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(SingleUserMode() ? kvecExclusiveLockTaken : kvecExclusiveLockReleased);
}

// --- the keep-alive

void TSessionManager::SuspendHeartbeat()
{
    KeepAliveTimer.stop();
}

void TSessionManager::RestoreHeartbeat()
{
    if (IsLoggedIn())
        KeepAliveTimer.start();
}

void TSessionManager::KeepUserSessionAlive()
{
    if (!FUserSession)
        return;
    if (fFailedHeartbeatCount >= FailedHeartbeatLimit) {
        KeepAliveTimer.stop();
        Host().ShowError(QStringLiteral("Failed to store user session for 3 consecutive minutes.  Please check your "
                                        "network connection and verify that your machine is on the network and "
                                        "that the Quillary Multi-User server is accessible."));
        Host().ShowInformation(QStringLiteral("Quillary will now shut down.  After verifying your network "
                                              "connections, you may restart Quillary."));
        Host().ExitProcess(1);
        return;
    }
    if (ConnectionBusy()) {
        CSFlow.Send(QStringLiteral("Keep-alive skipped: the database connection is busy"));
        return;
    }
    try {
        FUserSession->SetKeepAliveDateTime(Now());
        if (fFailedHeartbeatCount > 0)
            HealConnection();
        FUserSession->Store();
        fFailedHeartbeatCount = 0;
    } catch (const std::exception& e) {
        ++fFailedHeartbeatCount;
        CSErrors.Send(QStringLiteral("FAILED to store User Session - Fail Count"), fFailedHeartbeatCount);
        CSErrors.SendException(e);
    }
}

void TSessionManager::HealConnection()
{
    CSErrors.Send(QStringLiteral("Attempting to heal network connection..."));
    CSFlow.Send(QStringLiteral("Trying to heal network connection"));
    // The database opens the same broker again in place: the windows, the
    // controllers and this session's objects that hold it go on with it.
    kvgDatabase->Disconnect(true);
    kvgDatabase->Reconnect(FConnectionInfo.PathToDatabase());
    CSErrors.Send(kvgDatabase->Broker() && kvgDatabase->Broker()->IsConnected()
                      ? QStringLiteral("Database connection re-established")
                      : QStringLiteral("Database connection NOT re-established"));
    RestoreSessionOnNewConnection();
}

void TSessionManager::RestoreSessionOnNewConnection()
{
    const bool hadLock = FUserSession->HasExclusiveLock();
    SessionQuery(QStringLiteral("DELETE FROM Sessions WHERE Id = :Id"), {{QStringLiteral("Id"), FUserSession->Id()}});
    // The old row is gone (or was purged meanwhile): the same session again
    // as a new row.
    TObjectRef<TQLboUserSession> healed = NewSession(fSessionSecret);
    healed->Assign(*FUserSession);
    FUserSession = healed;
    FUserSession->Store();
    if (!IsLocalSession() && DMMuServerService)
        DMMuServerService->BindSession(FUserSession->Id().toUtf8(), fSessionSecret);
    // The lock of a server database went with the old connection, and
    // another station may have come in meanwhile: it is taken again, as
    // AcquireExclusiveLock takes it, only while this station is still alone.
    if (hadLock && !(TryServerLock() && IamStillTheOnlyLoggedInUser())) {
        UnlockServerLockNoThrow();
        FUserSession->SetHasExclusiveLock(false);
        FUserSession->Store();
        FConnectionInfo.SetConnectionMode(cmMultiUser);
        SendLockModeEvent();
    }
}
