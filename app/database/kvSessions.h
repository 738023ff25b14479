#pragma once

// Logging in to a database and out again. Login opens the database, loads
// the system-settings record, refuses while another station holds the
// exclusive lock, picks the user (a given one, the login dialog or the
// built-in administrator), writes this station's row of the table Sessions,
// announces the login (4001), remembers the connection and starts the
// keep-alive that stamps the row every minute. The manager also takes and
// releases the exclusive (single-user) lock and answers who is logged in.
//
// The windows the manager needs (login dialog, force-new-session question,
// message boxes, the backup reminder) and ending the program are asked of
// its host (TkvSessionHost); without one set, the safe defaults answer: no
// dialog chooses no user, questions are answered Cancel, and an exit is
// only recorded.

#include "PersistentObject.h"
#include "kvObject.h"
#include "loDBConnectionInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TQLboUser;
class TQLboUserSession;
class TkvEvent;
class TkvEventObserver;

class TkvSessionHost
{
public:
    TkvSessionHost() = default;
    virtual ~TkvSessionHost();
    TkvSessionHost(const TkvSessionHost&) = delete;
    TkvSessionHost& operator=(const TkvSessionHost&) = delete;

    // The login dialog: the user who logged in, or null when it was
    // cancelled. Default: null.
    virtual TObjectRef<TQLboUser> ExecuteLoginDialog();
    // "Proceed With Login?" for a user who seems logged in elsewhere: true
    // for "Log In Anyway". Default: false.
    virtual bool ForceNewSession(TQLboUser* aUser);
    // An OK/Cancel question: true for OK. Default: Cancel.
    virtual bool Confirm(const QString& aMessage);
    // A plain message box. Default: written to the log.
    virtual void ShowMessage(const QString& aMessage);
    // An error message box. Default: written to the error log.
    virtual void ShowError(const QString& aMessage);
    // An information message box. Default: written to the log.
    virtual void ShowInformation(const QString& aMessage);
    // The backup reminder of a logout; it never fails. Default: nothing.
    virtual void BackupNotice();
    // Ends the program at once with the exit code. Default: the code is
    // only recorded (RequestedExitCode).
    virtual void ExitProcess(int aExitCode);

    std::optional<int> RequestedExitCode() const { return fExitCode; }

private:
    std::optional<int> fExitCode;
};

// The key of the exclusive lock among PostgreSQL's advisory locks; the
// multi-user server's service takes the same one.
inline constexpr qint64 kvExclusiveLockKey = 0x51554C4C5352564CLL;

class TSessionManager : public TkvObject
{
public:
    static constexpr int KeepAliveIntervalMS = 60000;
    static constexpr int FailedHeartbeatLimit = 3;

    // The one instance, made on first use.
    static TSessionManager* Instance();
    // 0: the instance (null when none); 1: the instance, made when missing;
    // 2: forgets the instance (without freeing it). Anything else raises.
    static TSessionManager* AccessInstance(int aRequest);
    // Frees the instance (logging out first).
    static void ReleaseInstance();
    // The manager exists once only: this always raises.
    [[noreturn]] static void Create();

    ~TSessionManager() override;

    // Opens the database of aConnectionInfo (null: the last connection
    // again) and logs a user in: ASpecificUserID when given, else the one
    // the login dialog chooses, or the built-in administrator when no
    // dialog is needed. A cancelled choice returns without a session and
    // without an event; a failure after the session object was made sends
    // 4002 and is raised again. A session still open is logged out first.
    void Login(const TConnectionInfo* aConnectionInfo, bool aQuiet, bool aWelcomeWizard,
               const QString& ASpecificUserID);
    // Nothing when nobody is logged in.
    void Logout();

    bool IsLoggedIn() const;
    bool IsLocalSession() const;
    bool SingleUserMode() const;
    // True takes the exclusive lock, false releases it; a refusal raises.
    void SetSingleUserMode(bool aValue);
    void ReleaseExclusiveLock();

    const TConnectionInfo& ConnectionInfo() const { return FConnectionInfo; }
    TQLboUserSession* UserSession() const { return FUserSession.Get(); }

    // --- who is logged in
    qint32 ActiveSessionCount();
    bool IamTheOnlyLoggedInUser();
    bool IamStillTheOnlyLoggedInUser();
    bool AdminUserHasAPassword();
    // Whether the session's user has a row in Sessions (this station's
    // own included).
    bool UserIsAlreadyLoggedIn();
    bool UserIsLoggedIn(const TQLboUser* aUser);
    // The user of that name (any letter case) whose password aPassword is;
    // null when there is none. The name is only ever a bound value and the
    // password is checked against the stored hash, never sent to SQL.
    static TObjectRef<TQLboUser> FindUserByCredentials(const QString& aUserName, const QString& aPassword);
    // The unique names of every user, sorted without regard to letter case.
    static QStringList UserNames();
    // The last session's connection from the user's settings: whether the
    // start-up will log in to it.
    bool WillTryToReconnect();

    // --- the keep-alive
    void SuspendHeartbeat();
    void RestoreHeartbeat();
    // One tick (the timer's handler). A tick that finds the database's
    // connection busy (a transaction open, rows still on their way) skips
    // its beat without counting a failure.
    void KeepUserSessionAlive();
    bool KeepAliveTimerActive() const { return KeepAliveTimer.isActive(); }
    int FailedHeartbeatCount() const { return fFailedHeartbeatCount; }

    // --- seams
    // Takes the host the manager asks; null puts back the defaults.
    void SetHost(std::unique_ptr<TkvSessionHost> aHost);
    TkvSessionHost& Host() const { return *fHost; }
    // The clock of the keep-alive stamps (ServerNow unless set).
    void SetClock(std::function<QDateTime()> aClock);

private:
    TSessionManager();

    QDateTime Now() const;
    bool MoreThanOneUser();
    bool LoginDialogNeeded();
    bool SelectUser();
    TObjectRef<TQLboUser> FindDefaultAdminUser();
    TObjectRef<TQLboUser> CreateDefaultAdminUser();
    // The unique name of the user whose session holds the exclusive lock
    // (empty when that user is gone); nullopt when no session holds it.
    std::optional<QString> ExclusiveLockHolder();
    void AcquireExclusiveLock();
    void SendLockModeEvent();
    // The advisory lock of a server database, on this station's connection.
    bool TryServerLock();
    void UnlockServerLock();
    // For the way out of a failure: what fails is logged, never raised.
    void UnlockServerLockNoThrow() noexcept;
    // Whether any connection holds the advisory lock of the server database.
    bool ServerLockHeld();
    void LoadSystemSettings();
    // Deletes the session's row; what fails is logged, never raised.
    void DisposeSessionNoThrow() noexcept;
    void HealConnection();
    // The session's row, its binding and its lock again on a database
    // connection that was just opened anew (by the heal, or by the
    // multi-user service once the server is back, event 4018).
    void RestoreSessionOnNewConnection();
    void ObserveEvent(const TkvEvent& aEvent);
    qint32 SessionRowsOfUser(const QString& aUserId);

    TConnectionInfo FConnectionInfo;
    int fFailedHeartbeatCount = 0;
    TObjectRef<TQLboUserSession> FUserSession;
    // The secret the session's id was made from; kept here only.
    QByteArray fSessionSecret;
    QTimer KeepAliveTimer;
    std::unique_ptr<TkvSessionHost> fHost;
    std::function<QDateTime()> fClock;
    std::unique_ptr<TkvEventObserver> fEventObserver;
};

// The one manager (made on first use).
TSessionManager* SessionManager();
// The logged-in user; null while nobody is logged in.
TQLboUser* LoggedInUser();
