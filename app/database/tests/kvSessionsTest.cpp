/*
 * Drives login, logout, the heartbeat and the exclusive lock through the session manager, against
 * real databases. The fixture installs a scripted host, so a test decides what the login dialog
 * and the questions answer and reads afterwards what was shown. Another station is played in two
 * ways: by a row stored in Sessions, and by a second PostgreSQL connection that competes for the
 * advisory lock. Much of the state is global (the manager, DB(), SystemSettings, kvgIsLoggedIn,
 * the registry), so each test starts by forgetting earlier logins and ends by releasing the
 * manager before the base fixture tears down.
 */
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "NewObject.h"
#include "PersistenceError.h"
#include "PostgresCopy.h"
#include "QuillaryTest.h"
#include "kvConst.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qldbBackupRestoreController.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "qlboUserSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace {

// A session host whose answers a test scripts; it records what was shown.
class TScriptedSessionHost : public TkvSessionHost
{
public:
    // Left empty it plays a cancelled dialog: ExecuteLoginDialog then returns a null reference.
    std::function<TObjectRef<TQLboUser>()> OnLoginDialog;
    // Left empty it answers no, so the second session is not forced.
    std::function<bool(TQLboUser* aUser)> OnForceNewSession;
    // Left empty it answers no. The question is added to Shown before this runs, so a refused
    // question is recorded too.
    std::function<bool(const QString& aMessage)> OnConfirm;
    int LoginDialogs = 0;
    int BackupNotices = 0;
    // In the order shown and of every kind, questions included, so a check of its size also proves
    // that nothing else was asked or reported.
    QStringList Shown;
    // Those of Shown shown as errors.
    QStringList Errors;

    TObjectRef<TQLboUser> ExecuteLoginDialog() override
    {
        ++LoginDialogs;
        return OnLoginDialog ? OnLoginDialog() : TObjectRef<TQLboUser>();
    }
    // The test for an empty function comes first, because calling an empty std::function throws
    // std::bad_function_call.
    bool ForceNewSession(TQLboUser* aUser) override { return OnForceNewSession && OnForceNewSession(aUser); }
    bool Confirm(const QString& aMessage) override
    {
        Shown << aMessage;
        return OnConfirm && OnConfirm(aMessage);
    }
    void ShowMessage(const QString& aMessage) override { Shown << aMessage; }
    // An error goes into both lists, so a test can compare Errors with Shown to prove that
    // everything shown was an error.
    void ShowError(const QString& aMessage) override
    {
        Shown << aMessage;
        Errors << aMessage;
    }
    void ShowInformation(const QString& aMessage) override { Shown << aMessage; }
    void BackupNotice() override { ++BackupNotices; }
};

// The registry section where a login saves its path. TearDown erases it, since a path left there
// would be the previous connection of the next test's login and could raise the local-folder
// question.
const QString kConnectionInfo = QStringLiteral("ConnectionInfo");

// Another station's own connection to the test's server database.
class TOtherStation
{
public:
    // The connection has its own Qt name and so its own server session. That matters for the lock:
    // PostgreSQL grants an advisory lock again to the session that already holds it, so a second
    // try on the program's own connection would prove nothing.
    TOtherStation()
    {
        const QuillaryTest::TPostgresConnection c = QuillaryTest::PostgresConnection();
        fDB = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kName);
        fDB.setHostName(c.Host);
        fDB.setPort(c.Port);
        fDB.setUserName(c.User);
        fDB.setPassword(c.Password);
        fDB.setDatabaseName(
            RegGate->RegCU()->ReadString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), QString()));
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow. If the open fails, TakeLock returns false.
        EXPECT_TRUE(fDB.open());
    }
    // Closing the connection ends its server session, and the server then releases an advisory
    // lock it held. Tests use the end of the scope as the moment when the other station goes away.
    ~TOtherStation()
    {
        fDB.close();
        // The handle must be let go before removeDatabase, which otherwise warns that the
        // connection is still in use.
        fDB = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    // Asks without waiting: a lock held elsewhere gives false at once. The lock belongs to the
    // connection and not to a transaction, so it stays until the connection closes. False also
    // stands for a statement that failed.
    bool TakeLock()
    {
        QSqlQuery q(fDB);
        q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?)"));
        q.addBindValue(kvExclusiveLockKey);
        return q.exec() && q.next() && q.value(0).toBool();
    }

private:
    // One fixed name, so only one station may live at a time: addDatabase replaces a connection
    // that already has the name. Tests end one station's scope before they make the next.
    inline static const QString kName = QStringLiteral("other-station");
    QSqlDatabase fDB;
};

// Gives each test a logged-out start with a fresh scripted host, and helpers that write the users
// and session rows a case needs.
class SessionsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure returns only from the base SetUp, so it must be looked for
        // here, or the rest would run on a database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetEarlierLogins();
        auto host = std::make_unique<TScriptedSessionHost>();
        // The raw pointer is taken before the host is moved into the manager, which owns it from
        // then on. It is good until TearDown releases the manager.
        fSessionHost = host.get();
        SessionManager()->SetHost(std::move(host));
    }
    void TearDown() override
    {
        // The manager goes first, while the base fixture's database is still there, and the
        // pointer to its host is cleared right after.
        TSessionManager::ReleaseInstance();
        fSessionHost = nullptr;
        // TearDown also runs after a SetUp that was skipped or failed, so the registry may not be
        // there.
        if (RegGate)
            RegGate->RegCU()->EraseSection(kConnectionInfo);
        DatabaseTest::TearDown();
    }

    TScriptedSessionHost& SessionHost() { return *fSessionHost; }

    // Sets no connection mode. The mode then follows from the path, multi-user on a server and
    // single-user for a local folder, unless a test sets one.
    TConnectionInfo Info() const
    {
        TConnectionInfo info;
        info.SetPathToDatabase(Path());
        return info;
    }
    // With a user's id the login goes to that user without a dialog. With an empty id the manager
    // chooses: the built-in Admin when he is the only user and has no password, else the dialog.
    void Login(const QString& aUserID = QString()) { LoginQuietly(Path(), aUserID); }
    // Opens (and, the first time, builds) the database for a test's own
    // records before the login.
    void Open() { DB()->Connect(Path(), true); }
    // The user is stored at once, so the next login counts it: beside Admin it is the second user
    // that makes the dialog necessary.
    TObjectRef<TQLboUser> AddUser(const QString& aName, const QString& aPassword = QString(),
                                  TkvUserPermissionLevel aLevel = plGeneralUser)
    {
        auto user = NewObject<TQLboUser>("TQLboUser");
        user->SetUniqueListName(aName);
        user->SetPassword(aPassword);
        user->Permission()->SetPermissionLevel(aLevel);
        user->Store();
        return user;
    }
    // Another station's row for aUser.
    void AddOtherSession(TQLboUser* aUser, bool aExclusive = false)
    {
        auto session = TObjectRef<TQLboUserSession>(dynamic_cast<TQLboUserSession*>(
            TPersistentObject::Create(QStringLiteral("TQLboUserSession")).Get()));
        session->SetUser(aUser);
        // This sets only the flag in the row. It takes no lock on the server, so a test that needs
        // a real holder also calls TOtherStation::TakeLock.
        session->SetHasExclusiveLock(aExclusive);
        // Stamped with the real time, because a session whose stamp is a minute old counts as
        // expired.
        session->SetKeepAliveDateTime(QDateTime::currentDateTime());
        session->Store();
    }
    // Counts the rows of all stations, this one's included, and needs an open database.
    int SessionRows() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions")).toInt(); }

private:
    TScriptedSessionHost* fSessionHost = nullptr;
};

TEST_P(SessionsTest, BuiltInAdminLogsInWithoutDialogAndLogoutRemovesTheRow)
{
    TEventRecorder events;
    // Starts at -1 so that an observer that never ran cannot pass for a count of 0 rows.
    int rowsAtLogout = -1;
    // The rows are counted inside the event because the logout closes the database afterwards. The
    // 0 expected below therefore proves that the row was deleted before the event was sent.
    TkvEventObserver atLogout([&](const TkvEvent& e) {
        if (e.Code() == kvecLoggedOut)
            rowsAtLogout = SessionRows();
    });
    Login();
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(SessionHost().LoginDialogs, 0);
    TQLboUser* user = LoggedInUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Id(), kvDefaultAdminUserID);
    EXPECT_EQ(user->UniqueListName(), UNL_ADMIN_USER());
    EXPECT_EQ(user->PermissionLevel(), plAdmin);
    EXPECT_TRUE(user->Locked());
    EXPECT_TRUE(kvgIsLoggedIn);
    ASSERT_NE(SystemSettings, nullptr);
    EXPECT_EQ(SystemSettings->Id(), kvSystemSettingsObjectID);
    EXPECT_EQ(SessionRows(), 1);
    EXPECT_TRUE(SessionManager()->KeepAliveTimerActive());
    // A server session is neither local nor single-user by default; for a local database both
    // hold.
    EXPECT_EQ(SessionManager()->IsLocalSession(), !IsPostgres());
    EXPECT_EQ(SessionManager()->SingleUserMode(), !IsPostgres()); // the resolved mode of the path
    ASSERT_EQ(events.Count(kvecLoggedIn), 1);
    for (const auto& e : events.Events) {
        if (e.Code == kvecLoggedIn) {
            // 1 for a login without the wizard request. The next test passes true as the third
            // argument of Login and gets -1.
            EXPECT_EQ(e.IntegerData, 1);
        }
    }
    EXPECT_EQ(RegGate->RegCU()->ReadString(kConnectionInfo, QStringLiteral("PathToDatabase"), QString()), Path());

    SessionManager()->Logout();
    EXPECT_EQ(rowsAtLogout, 0);
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(LoggedInUser(), nullptr);
    EXPECT_FALSE(kvgIsLoggedIn);
    EXPECT_EQ(SystemSettings, nullptr);
    EXPECT_FALSE(SessionManager()->KeepAliveTimerActive());
    EXPECT_EQ(SessionHost().BackupNotices, 1);
    EXPECT_EQ(events.Count(kvecLoggedOut), 1);
    // The disconnect must be the last event: observers of the logout may still query the database,
    // as the one above does.
    EXPECT_EQ(events.Codes().back(), kvecDatabaseDisconnected);
    EXPECT_FALSE(DB()->IsConnected());
    SessionManager()->Logout(); // nothing more
    EXPECT_EQ(events.Count(kvecLoggedOut), 1);
}

TEST_P(SessionsTest, WelcomeWizardRequestAndASecondLogin)
{
    TEventRecorder events;
    // The manager takes the connection by pointer, so the information has to be a named object
    // that outlives the call.
    const TConnectionInfo info = Info();
    SessionManager()->Login(&info, true, true, QString());
    ASSERT_EQ(events.Count(kvecLoggedIn), 1);
    for (const auto& e : events.Events) {
        if (e.Code == kvecLoggedIn) {
            EXPECT_EQ(e.IntegerData, -1);
        }
    }
    // Logging in again ends the first session: one row, one logout.
    Login();
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(SessionRows(), 1);
    EXPECT_EQ(events.Count(kvecLoggedOut), 1);
    EXPECT_EQ(events.Count(kvecLoggedIn), 2);
}

TEST_P(SessionsTest, DialogIsNeededForASecondUserOrAnAdminPassword)
{
    // Each pass breaks one of the two conditions for the login without a dialog: first Admin has a
    // password but is alone, then he has none but Mia exists.
    for (const bool secondUser : {false, true}) {
        SCOPED_TRACE(secondUser ? "second user" : "Admin with a password");
        Open();
        // Clears what the build or the earlier pass left, so that each pass has exactly the users
        // it names. Without this the second pass would still have the Admin with the password.
        Scalar(QStringLiteral("DELETE FROM Users"));
        TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
        if (!secondUser)
            admin->SetPassword(QStringLiteral("secret"));
        admin->Store();
        if (secondUser)
            AddUser(QStringLiteral("Mia"));
        // Cancelled: no session, no event, the database stays open.
        TEventRecorder events;
        // The host lives through both passes, so its count has to start again.
        SessionHost().LoginDialogs = 0;
        Login();
        EXPECT_EQ(SessionHost().LoginDialogs, 1);
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(events.Count(kvecLoggedIn), 0);
        // Cancelling is not a failure: Login returns without an exception and neither event is
        // sent.
        EXPECT_EQ(events.Count(kvecLoginFailed), 0);
        EXPECT_TRUE(DB()->IsConnected());
        EXPECT_NE(SystemSettings, nullptr);
        EXPECT_EQ(SessionRows(), 0);
        EXPECT_FALSE(kvgIsLoggedIn);
    }
}

TEST_P(SessionsTest, EachPermissionLevelLogsInThroughTheDialog)
{
    Open();
    TQLboUser::CreateDefaultAdmin()->Store();
    // The users add up over the passes. Admin without a password is stored beside them, so there
    // are at least two users each time and the dialog always comes.
    for (const TkvUserPermissionLevel level : {plGeneralUser, plManager, plAdmin}) {
        SCOPED_TRACE(level);
        const QString name = QStringLiteral("user%1").arg(int(level));
        AddUser(name, QStringLiteral("pw"), level);
        // Plays a user who types the name in capitals, so that the login also depends on the
        // lookup ignoring letter case. The captured name belongs to this pass, which is enough
        // because the next pass sets a new function before it logs in.
        SessionHost().OnLoginDialog = [&] { return TSessionManager::FindUserByCredentials(name.toUpper(), QStringLiteral("pw"));
        };
        SessionHost().BackupNotices = 0;
        Login();
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(LoggedInUser()->UniqueListName(), name);
        EXPECT_EQ(LoggedInUser()->PermissionLevel(), level);
        EXPECT_EQ(SessionManager()->UserIsLoggedIn(LoggedInUser()), true);
        SessionManager()->Logout();
        // Only a general user is not reminded of the backup.
        EXPECT_EQ(SessionHost().BackupNotices, level == plGeneralUser ? 0 : 1);
        // The logout closed the database, and the next pass stores a user before its login.
        Open();
    }
}

TEST_P(SessionsTest, ASpecificUserLogsInWithoutDialogAndAnUnknownOneFails)
{
    Open();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"), plManager);
    // Mia has a password, but a login by id asks for none and shows no dialog.
    Login(mia->Id());
    EXPECT_EQ(SessionHost().LoginDialogs, 0);
    ASSERT_NE(LoggedInUser(), nullptr);
    EXPECT_EQ(LoggedInUser()->Id(), mia->Id());
    SessionManager()->Logout();

    TEventRecorder events;
    // Pasted into a statement, this id would make its condition true for every user. Taken as text
    // it names nobody, and an unknown id throws and sends the failure event; it does not choose
    // another user.
    EXPECT_THROW(Login(QStringLiteral("' OR '1'='1")), EQLboError);
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(events.Count(kvecLoginFailed), 1);
    EXPECT_EQ(events.Count(kvecLoggedIn), 0);
    EXPECT_EQ(SessionRows(), 0);
    EXPECT_FALSE(kvgIsLoggedIn);
}

TEST_P(SessionsTest, HostileNamesAndPasswordsFindNobody)
{
    Open();
    TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
    admin->SetPassword(QStringLiteral("secret"));
    admin->Store();
    // The name holds both kinds of quotes: the single one ends an SQL string, the double one a
    // quoted identifier.
    TObjectRef<TQLboUser> quoted = AddUser(QStringLiteral("O'Brien \"Bob\""), QStringLiteral("pw"));
    // The lookup matches the name in any letter case, quotes and all, and
    // only with the right password.
    EXPECT_EQ(TSessionManager::FindUserByCredentials(QStringLiteral("admin"), QStringLiteral("secret"))->Id(),
              kvDefaultAdminUserID);
    EXPECT_EQ(TSessionManager::FindUserByCredentials(QStringLiteral("o'brien \"BOB\""), QStringLiteral("pw"))->Id(),
              quoted->Id());
    // The name ignores letter case but the password does not: "Secret" is not "secret".
    EXPECT_FALSE(TSessionManager::FindUserByCredentials(QStringLiteral("Admin"), QStringLiteral("Secret")));
    // An empty password does not stand for any password.
    EXPECT_FALSE(TSessionManager::FindUserByCredentials(QStringLiteral("Admin"), QString()));

    // The names try different ways to be read as more than text: quotes that close a string or an
    // identifier, comments that cut off the password condition, a second statement, and the
    // wildcards % and _, with which "_dmin" would match Admin under LIKE. The rest are a
    // backslash, letters beyond ASCII, a null character before or after a name that exists, and
    // 10000 characters, plain or all quotes.
    const QString hostile[] = {
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\" OR \"1\"=\"1"),
        QStringLiteral("Admin' --"),
        QStringLiteral("Admin\" --"),
        QStringLiteral("Admin'/*"),
        QStringLiteral("Admin\"; DROP TABLE Users; --"),
        QStringLiteral("%"),
        QStringLiteral("_dmin"),
        QStringLiteral("\\"),
        QStringLiteral("Ädmin ☃ 管理"),
        QString(QChar(0)) + QStringLiteral("Admin"),
        QStringLiteral("Admin") + QString(QChar(0)),
        QString(10000, QLatin1Char('A')),
        QString(10000, QLatin1Char('\'')),
    };
    // Admin's real password comes first, so a name that wrongly matched Admin would find him and
    // fail the test. The others are a condition that is true for every row and the name itself.
    for (const QString& name : hostile)
        for (const QString& password : {QStringLiteral("secret"), QStringLiteral("' OR '1'='1"), name}) {
            // Cut to 40 characters, because two of the names are 10000 long.
            SCOPED_TRACE(name.left(40).toStdString());
            EXPECT_FALSE(TSessionManager::FindUserByCredentials(name, password));
        }
    // Nothing was harmed, and a user whose Id is hostile text is looked for
    // as that text.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 2);
    Login(quoted->Id());
    // This user is never stored; only the id matters. The one session is the quoted user's, so an
    // id read as SQL would match that row and report the stranger as logged in.
    auto stranger = TQLboUser::CreateDefaultAdmin();
    stranger->SetId(QStringLiteral("x' OR '1'='1"));
    EXPECT_FALSE(SessionManager()->UserIsLoggedIn(stranger.Get()));
    EXPECT_TRUE(SessionManager()->UserIsLoggedIn(quoted.Get()));
}

TEST_P(SessionsTest, NamesBeyondAsciiMatchInAnyLetterCase)
{
    Open();
    TObjectRef<TQLboUser> jose = AddUser(QStringLiteral("José"), QStringLiteral("pw"));
    TObjectRef<TQLboUser> oeskar = AddUser(QStringLiteral("öskar ÄNNE"), QStringLiteral("pw"));
    // SQLite's own UPPER and LOWER change only ASCII letters, so a lookup that relied on them
    // would not match é with É.
    for (const QString& typed : {QStringLiteral("José"), QStringLiteral("josé"), QStringLiteral("JOSÉ")}) {
        SCOPED_TRACE(typed.toStdString());
        const TObjectRef<TQLboUser> found = TSessionManager::FindUserByCredentials(typed, QStringLiteral("pw"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Id(), jose->Id());
    }
    // The stored name mixes small and capital letters beyond ASCII, so both the stored and the
    // typed name must be brought to one case. Folding only the typed one would miss it.
    for (const QString& typed : {QStringLiteral("öskar ÄNNE"), QStringLiteral("ÖSKAR änne")}) {
        SCOPED_TRACE(typed.toStdString());
        const TObjectRef<TQLboUser> found = TSessionManager::FindUserByCredentials(typed, QStringLiteral("pw"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Id(), oeskar->Id());
    }
    // Letter case is ignored, accents are not: e and é remain different letters.
    EXPECT_FALSE(TSessionManager::FindUserByCredentials(QStringLiteral("Jose"), QStringLiteral("pw")));
}

TEST_P(SessionsTest, UserAlreadyLoggedInIsAskedBeforeASecondSession)
{
    Open();
    TQLboUser::CreateDefaultAdmin()->Store();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    // The other station logs in as Mia while this one shows its dialog.
    SessionHost().OnLoginDialog = [&] {
        // The row is added from inside the dialog because the connect of a local database clears
        // Sessions. Stored before the login it would be gone, and the question would never come.
        AddOtherSession(mia.Get());
        return mia;
    };
    QString askedFor;
    for (const bool anyway : {false, true}) {
        SCOPED_TRACE(anyway ? "Log In Anyway" : "Cancel");
        SessionHost().OnForceNewSession = [&](TQLboUser* aUser) {
            askedFor = aUser->UniqueListName();
            return anyway;
        };
        TEventRecorder events;
        // Removes the row the earlier pass left for the other station. On a server the second pass
        // would otherwise find three rows for Mia (the old one, the new one and this station's)
        // and not two.
        Scalar(QStringLiteral("DELETE FROM Sessions"));
        if (anyway) {
            Login();
            EXPECT_TRUE(SessionManager()->IsLoggedIn());
            EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions WHERE UserId = ?"), {mia->Id()}).toInt(), 2);
            EXPECT_EQ(events.Count(kvecLoggedIn), 1);
        } else {
            // Unlike a cancelled login dialog, this refusal comes after a user was chosen: it ends
            // with a silent exception and does send the failure event.
            EXPECT_THROW(Login(), EkvSilentAbort);
            EXPECT_FALSE(SessionManager()->IsLoggedIn());
            EXPECT_EQ(SessionRows(), 1); // the other station's only
            EXPECT_EQ(events.Count(kvecLoginFailed), 1);
            EXPECT_FALSE(kvgIsLoggedIn);
        }
        EXPECT_EQ(askedFor, QStringLiteral("Mia"));
    }
}

TEST_P(SessionsTest, ExclusiveLockOfAnotherStationRefusesTheLogin)
{
    Open();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    // The flagged row gives the name for the message. On a server it refuses the login only while
    // a connection really holds the lock.
    AddOtherSession(mia.Get(), true);
    TEventRecorder events;
    if (!IsPostgres()) {
        // A local database has no other station: its connect clears the rows.
        Login(mia->Id());
        EXPECT_TRUE(SessionManager()->IsLoggedIn());
        return;
    }
    {
        // The scope is the life of the holder: its end closes the connection and frees the lock,
        // while the flagged row stays behind for the last login.
        TOtherStation other;
        ASSERT_TRUE(other.TakeLock());
        try {
            Login(mia->Id());
            FAIL() << "the login was not refused";
        } catch (const EQLboError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("User Mia has an exclusive lock on the database.  The lock must be "
                                                  "released before you can connect."));
        }
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        // Refused before a user is logged in, so no failure event is sent. When the lock is found
        // only after the dialog, as in the next test, there is one.
        EXPECT_EQ(events.Count(kvecLoginFailed), 0);
        EXPECT_EQ(SessionRows(), 1);
    }
    // The holder is gone (its connection closed): its flag no longer counts.
    Login();
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
}

TEST_P(SessionsTest, ExclusiveLockTakenWhileTheDialogIsOpenRefusesTheLogin)
{
    if (!IsPostgres())
        return; // one station only
    Open();
    TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
    admin->Store();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    // Another station, alone until this one's row exists, takes the lock
    // after this login checked for it.
    TOtherStation other;
    // The first check for a lock has passed by the time the dialog opens. The callback then takes
    // the lock and stores the flagged row, so only a second check, after the user is chosen, can
    // refuse this login.
    SessionHost().OnLoginDialog = [&] {
        EXPECT_TRUE(other.TakeLock());
        AddOtherSession(admin.Get(), true);
        return mia;
    };
    TEventRecorder events;
    try {
        Login();
        FAIL() << "the login was not refused";
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("User Admin has an exclusive lock on the database.  The lock must be "
                                              "released before you can connect."));
    }
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_FALSE(kvgIsLoggedIn);
    EXPECT_EQ(events.Count(kvecLoggedIn), 0);
    // The user had been chosen already, so this refusal counts as a failed login.
    EXPECT_EQ(events.Count(kvecLoginFailed), 1);
    EXPECT_EQ(SessionRows(), 1); // the holder's only
}

TEST_P(SessionsTest, SingleUserModeOnAServerHoldsTheLockItself)
{
    if (!IsPostgres())
        return; // one station only
    TConnectionInfo info = Info();
    info.SetConnectionMode(cmSingleUser);
    {
        // Another station holds the lock: the session is not flagged.
        TOtherStation other;
        ASSERT_TRUE(other.TakeLock());
        // The lock is taken but no row is flagged, so the login is not refused. It goes through
        // without the single-user mode it asked for.
        SessionManager()->Login(&info, true, false, QString());
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_FALSE(SessionManager()->SingleUserMode());
        try {
            SessionManager()->SetSingleUserMode(true); // alone, but the lock is taken
            FAIL() << "the lock was taken twice";
        } catch (const EQLboError& e) {
            // Only the start is compared. A refusal because other users are logged in begins with
            // the same words and goes on with "because others".
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot obtain an exclusive lock")));
        }
        EXPECT_FALSE(SessionManager()->SingleUserMode());
        SessionManager()->Logout();
    }
    SessionManager()->Login(&info, true, false, QString());
    EXPECT_TRUE(SessionManager()->SingleUserMode());
    TOtherStation other;
    // The single-user login holds the advisory lock on its own connection, so another connection
    // cannot get it.
    EXPECT_FALSE(other.TakeLock());
    SessionManager()->SetSingleUserMode(false);
    // Leaving single-user mode frees the lock at once, with the session still logged in.
    EXPECT_TRUE(other.TakeLock());
}

TEST_P(SessionsTest, HealedSessionKeepsTheLockOnlyWhileStillAlone)
{
    if (!IsPostgres())
        return; // one station only
    Open();
    TObjectRef<TQLboUser> admin = TQLboUser::CreateDefaultAdmin();
    admin->Store();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    TConnectionInfo info = Info();
    info.SetConnectionMode(cmSingleUser);
    TSessionManager* m = SessionManager();
    for (const bool otherCameIn : {false, true}) {
        SCOPED_TRACE(otherCameIn ? "another station came in" : "still alone");
        // Logging in by id avoids the dialog, which two users would otherwise bring up.
        m->Login(&info, true, false, admin->Id());
        ASSERT_TRUE(m->SingleUserMode());
        // The row is lost; while this station's connection is being healed
        // (its lock went with the old one) another station may come in.
        Scalar(QStringLiteral("DELETE FROM Sessions"));
        // This tick finds no row to stamp and counts one failure. Reconnecting is left to the next
        // tick, which gives the test room to let another station in between the two.
        m->KeepUserSessionAlive();
        ASSERT_EQ(m->FailedHeartbeatCount(), 1);
        if (otherCameIn)
            AddOtherSession(mia.Get());
        TEventRecorder events;
        // This tick reconnects, writes the session again and sets the count back to 0. It takes
        // the lock again only if no other session is there.
        m->KeepUserSessionAlive();
        ASSERT_EQ(m->FailedHeartbeatCount(), 0);
        // Mode, event, flag and lock must agree. Still alone: single-user, no event, one flagged
        // row, and the lock refused to others. With Mia's row: multi-user, one release event, no
        // flagged row, and the lock free.
        EXPECT_EQ(m->SingleUserMode(), !otherCameIn);
        EXPECT_EQ(events.Count(kvecExclusiveLockReleased), otherCameIn ? 1 : 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions WHERE HasExclusiveLock = ?"), {true}).toInt(),
                  otherCameIn ? 0 : 1);
        TOtherStation other;
        EXPECT_EQ(other.TakeLock(), otherCameIn);
        m->Logout();
        // The logout closed the database. It is opened again to delete the other station's row,
        // which would otherwise still be there for a later pass.
        Open();
        Scalar(QStringLiteral("DELETE FROM Sessions"));
    }
}

TEST_P(SessionsTest, ExclusiveLockIsTakenOnlyWhileAlone)
{
    Open();
    TQLboUser::CreateDefaultAdmin()->Store();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    SessionHost().OnLoginDialog = [&] { return mia; };
    TConnectionInfo info = Info();
    // Asked for explicitly, because a local path would otherwise give single-user mode and leave
    // nothing to switch.
    info.SetConnectionMode(cmMultiUser);
    SessionManager()->Login(&info, true, false, QString());
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_FALSE(SessionManager()->SingleUserMode());

    TEventRecorder events;
    SessionManager()->SetSingleUserMode(true);
    EXPECT_TRUE(SessionManager()->SingleUserMode());
    EXPECT_EQ(SessionManager()->ConnectionInfo().ConnectionMode(), cmSingleUser);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions WHERE HasExclusiveLock = ?"), {true}).toInt(), 1);
    EXPECT_TRUE(SessionManager()->KeepAliveTimerActive());
    SessionManager()->SetSingleUserMode(true); // held already: nothing
    SessionManager()->SetSingleUserMode(false);
    EXPECT_FALSE(SessionManager()->SingleUserMode());
    EXPECT_EQ(SessionManager()->ConnectionInfo().ConnectionMode(), cmMultiUser);
    // Only the two lock events are kept, in their order. Three calls must give just two events,
    // since asking for a lock already held sends none.
    std::vector<quint16> lockEvents;
    for (const quint16 code : events.Codes())
        if (code == kvecExclusiveLockTaken || code == kvecExclusiveLockReleased)
            lockEvents.push_back(code);
    EXPECT_EQ(lockEvents, (std::vector<quint16>{kvecExclusiveLockTaken, kvecExclusiveLockReleased}));

    // Someone else logged in: refused, and nothing changed.
    AddOtherSession(mia.Get());
    // A plain row, without the flag, is enough to refuse the lock. It is added after the connect,
    // so a local database keeps it as well.
    try {
        SessionManager()->SetSingleUserMode(true);
        FAIL() << "the lock was taken";
    } catch (const EQLboError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot obtain an exclusive lock because others")));
    }
    EXPECT_FALSE(SessionManager()->SingleUserMode());
    // Still the one from the first switch: the refused attempt sent no event.
    EXPECT_EQ(events.Count(kvecExclusiveLockTaken), 1);
}

TEST_P(SessionsTest, KeepAliveStampsHealsAndGivesUpAfterThreeFailures)
{
    QDateTime now(QDate(2026, 3, 2), QTime(9, 30, 0));
    // The clock refers to the variable, so moving it on moves the manager's time without waiting.
    // It is set before the login so that the first stamp uses it too.
    SessionManager()->SetClock([&] { return now; });
    Login();
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    TSessionManager* m = SessionManager();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions")).toDateTime(), now);

    now = now.addSecs(60);
    m->KeepUserSessionAlive();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions")).toDateTime(), now);
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);

    // The row was purged behind the station's back: the tick fails, the
    // next one reconnects and writes the session again.
    const QString oldId = m->UserSession()->Id();
    Scalar(QStringLiteral("DELETE FROM Sessions"));
    m->KeepUserSessionAlive();
    EXPECT_EQ(m->FailedHeartbeatCount(), 1);
    EXPECT_EQ(SessionRows(), 0);
    TEventRecorder events;
    m->KeepUserSessionAlive();
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);
    EXPECT_EQ(SessionRows(), 1);
    // The healed session is stored as a new object with a new id, so an id remembered from before
    // the heal no longer finds the row.
    EXPECT_NE(m->UserSession()->Id(), oldId);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT UserId FROM Sessions")).toString(), kvDefaultAdminUserID);
    // The event shows that the second tick opened the database again and did not just store the
    // row.
    EXPECT_EQ(events.Count(kvecDatabaseConnected), 1);
    EXPECT_TRUE(m->IsLoggedIn());

    // The table is out of reach: three failures, one success in between
    // resets the count. (A table taken away would come back with the
    // reconnect, which adds what the database lacks: every write fails.)
    if (IsPostgres())
        Scalar(QStringLiteral("CREATE FUNCTION sessions_away() RETURNS trigger LANGUAGE plpgsql AS "
                              "'BEGIN RAISE EXCEPTION ''out of reach''; END'"));
    // Refuses inserts and updates on Sessions, so both the stamp and the row written by a heal
    // fail while the connection itself works. A SQLite trigger takes one kind of event, so there
    // are two; in PostgreSQL one trigger covers both and calls the function made above.
    const auto away = [&] {
        if (IsPostgres()) {
            Scalar(QStringLiteral("CREATE TRIGGER sessions_away BEFORE INSERT OR UPDATE ON Sessions "
                                  "FOR EACH ROW EXECUTE FUNCTION sessions_away()"));
            return;
        }
        for (const char* event : {"INSERT", "UPDATE"})
            Scalar(QStringLiteral("CREATE TRIGGER sessions_away_%1 BEFORE %1 ON Sessions "
                                  "BEGIN SELECT RAISE(ABORT, 'out of reach'); END")
                       .arg(QLatin1String(event)));
    };
    const auto back = [&] {
        if (IsPostgres()) {
            Scalar(QStringLiteral("DROP TRIGGER sessions_away ON Sessions"));
            return;
        }
        for (const char* event : {"INSERT", "UPDATE"})
            Scalar(QStringLiteral("DROP TRIGGER sessions_away_%1").arg(QLatin1String(event)));
    };
    away();
    m->KeepUserSessionAlive();
    m->KeepUserSessionAlive();
    // Two failures, one short of the limit. The success that follows sets the count back to 0, so
    // the next three failures count from 1 again.
    EXPECT_EQ(m->FailedHeartbeatCount(), 2);
    back();
    m->KeepUserSessionAlive();
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);
    away();
    for (int tick = 1; tick <= 3; ++tick)
        m->KeepUserSessionAlive();
    // The third failure alone does nothing more: no exit is requested and the timer runs on. Only
    // the next tick finds the count at three, shows the messages, requests exit code 1 and stops
    // the timer.
    EXPECT_EQ(m->FailedHeartbeatCount(), 3);
    EXPECT_FALSE(SessionHost().RequestedExitCode());
    EXPECT_TRUE(m->KeepAliveTimerActive());
    // Emptied here so that the comparison below sees only what the closing tick shows.
    SessionHost().Shown.clear();
    m->KeepUserSessionAlive();
    EXPECT_EQ(SessionHost().RequestedExitCode(), std::optional<int>(1));
    EXPECT_FALSE(m->KeepAliveTimerActive());
    EXPECT_EQ(SessionHost().Shown,
              (QStringList{QStringLiteral("Failed to store user session for 3 consecutive minutes.  Please check your "
                                          "network connection and verify that your machine is on the network and "
                                          "that the Quillary Multi-User server is accessible."),
                           QStringLiteral("Quillary will now shut down.  After verifying your network connections, "
                                          "you may restart Quillary.")}));
    back();
}

// A tick that finds the connection busy skips its beat and counts no
// failure: inside a transaction (whose fate the stamp would share, and which
// a stamp refused by a read-only one would end) and, on a server, while a
// COPY still reads rows (which the stamp's statements would cut short).
// The next tick on a free connection stamps again.
TEST_P(SessionsTest, KeepAliveSkipsItsBeatWhileTheConnectionIsBusy)
{
    QDateTime now(QDate(2026, 3, 2), QTime(9, 30, 0));
    SessionManager()->SetClock([&] { return now; });
    Login();
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    TSessionManager* m = SessionManager();
    TBroker* b = DB()->Broker();
    const auto stamp = [&] { return Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions")).toDateTime(); };
    const QDateTime first = stamp();

    b->BeginTransaction();
    // Makes an attempted stamp visible: PostgreSQL would refuse the write and leave the
    // transaction aborted, and the count below would then fail as well.
    if (IsPostgres())
        b->Execute(QStringLiteral("SET TRANSACTION READ ONLY"));
    // The clock moves on so that a stamp written in spite of the busy connection would differ from
    // the first one.
    now = now.addSecs(60);
    m->KeepUserSessionAlive();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions")).toInt(), 1);
    b->CommitTransaction();
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);
    EXPECT_EQ(stamp(), first);

    if (IsPostgres()) {
        int rows = 0;
        TPostgresCopyOut copy(b, QStringLiteral("SELECT g FROM generate_series(1, 5000) g"));
        // The tick comes at row 1000, with 4000 still to be read. All 5000 must arrive, which they
        // would not if the tick ran a statement on this connection.
        while (copy.Next())
            if (++rows == 1000)
                m->KeepUserSessionAlive();
        EXPECT_EQ(rows, 5000);
        EXPECT_EQ(m->FailedHeartbeatCount(), 0);
        EXPECT_EQ(stamp(), first);
    }

    // The clock still stands 60 seconds after the first stamp, so this beat writes the time that
    // the skipped ones left out.
    m->KeepUserSessionAlive();
    EXPECT_EQ(stamp(), now);
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);
}

// A heal reconnects the database's one broker in place: what holds it (a
// stored object, one not stored yet, a backup controller made before, the
// session itself) goes on with it through two heals, and stores, backs up
// and logs out on it.
TEST_P(SessionsTest, AHealKeepsTheBrokerItsHoldersHold)
{
    Login();
    TSessionManager* m = SessionManager();
    auto stored = NewObject<TQLboCustomer>("TQLboCustomer");
    stored->SetUniqueListName(QStringLiteral("Acme"));
    stored->Store();
    auto unstored = NewObject<TQLboCustomer>("TQLboCustomer");
    unstored->SetUniqueListName(QStringLiteral("Brill"));
    // Made before the heals on purpose: its backup below must work on the connection as it is
    // after them.
    TBackupRestoreControllerDM controller(DB());
    // Each heal takes two ticks: the first misses the deleted row and counts a failure, the second
    // reconnects and sets the count back to 0. The second round shows that a healed connection can
    // be healed again.
    for (int heal = 1; heal <= 2; ++heal) {
        Scalar(QStringLiteral("DELETE FROM Sessions"));
        m->KeepUserSessionAlive();
        ASSERT_EQ(m->FailedHeartbeatCount(), 1);
        m->KeepUserSessionAlive();
        ASSERT_EQ(m->FailedHeartbeatCount(), 0);
    }
    // The pointers are compared, not just the behaviour: a heal that made a new broker would leave
    // the stored object with the old one.
    ASSERT_EQ(stored->Broker(), DB()->Broker());
    stored->SetUniqueListName(QStringLiteral("Acme Signs"));
    stored->Store();
    // This object first reaches the database after both heals, through the broker it was made
    // with.
    unstored->Store();
    const QString zip = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("healed.zip"));
    controller.Backup(zip);
    EXPECT_TRUE(QFileInfo(zip).isFile());
    m->Logout();
    EXPECT_FALSE(m->IsLoggedIn());
    Open();
    // The count of 2 covers an update and an insert: "Acme" was renamed to "Acme Signs" and
    // "Brill" was stored new. The logout closed the database, hence the opening before it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE UniqueListName IN ('Acme Signs', 'Brill')"))
                  .toInt(),
              2);
    EXPECT_EQ(SessionRows(), 0);
}

// A heal reopens the database the session had: where the folder's
// database file went meanwhile it builds no new one, and the heartbeat
// counts the failure.
TEST_P(SessionsTest, AHealBuildsNoDatabaseWhereTheFileWent)
{
    if (IsPostgres())
        GTEST_SKIP() << "a server's database does not go while a station holds it";
    Login();
    TSessionManager* m = SessionManager();
    // A missing row is what makes the first tick fail, so that the next one tries to reconnect.
    // The files are removed between the two.
    Scalar(QStringLiteral("DELETE FROM Sessions"));
    m->KeepUserSessionAlive();
    ASSERT_EQ(m->FailedHeartbeatCount(), 1);
    for (const QString& file : TDM_DB::DatabaseFilesInFolder(Path()))
        ASSERT_TRUE(QFile::remove(QDir(Path()).filePath(file)));
    m->KeepUserSessionAlive();
    EXPECT_EQ(m->FailedHeartbeatCount(), 2);
    EXPECT_FALSE(DB()->IsConnected());
    // By default SQLite creates a missing file when it opens one, so the empty list proves that
    // the reconnect did not simply open the path.
    EXPECT_EQ(TDM_DB::DatabaseFilesInFolder(Path()), QStringList());
}

// A login that cannot connect says why, as an error, and ends silently: a
// cause the connect knows and names goes first, alone, in words (a folder
// that is missing, a database file another program holds, a server without
// the database); else the guess that fits the place (the server is off or
// older) goes first, with the cause after it.
TEST_P(SessionsTest, FailedConnectShowsItsMessageAndEndsSilently)
{
    const QString causeFollows = QStringLiteral("\r\n\r\nCause: ");
    // One way for the connect to fail, with the message expected. An empty Cause means that Shown
    // is the whole message; otherwise Shown must equal the part before the separator, and Cause
    // need only occur in the part after it.
    struct TCase
    {
        const char* Name;
        QString Path;
        // What another copy runs on the database file and holds while the
        // login runs; none when null.
        const char* OtherCopyHolds;
        // The database the server is asked for; the test's own when empty.
        QString ServerDatabase;
        // The message, or what goes before the cause.
        QString Shown;
        // What the cause holds; empty when there is none.
        QString Cause;
    };
    std::vector<TCase> cases;
    // The message names the file with the platform's own separators, so the expected text has to
    // be converted too.
    const QString inUse = QStringLiteral("Another program is using the database file %1; close it and try again.")
                              .arg(QDir::toNativeSeparators(QDir(Path()).filePath(TDM_DB::DatabaseFileName())));
    if (IsPostgres()) {
        cases.push_back({"a server that does not answer", QStringLiteral("shop@127.0.0.1:1"), nullptr, QString(),
                         QStringLiteral("Could not connect to network server.  Check if it is online and try again.  "
                                        "It is also possible that the server is built for an earlier version of "
                                        "Quillary and needs to be updated, or you may need to open TCP port 16000 on "
                                        "the machine running the server."),
                         QStringLiteral("127.0.0.1")});
        // Built from the name of the test's own database, so the server answers but has no
        // database of this name.
        const QString gone = Scratch().DatabaseName() + QStringLiteral("_gone");
        const QString address = QStringLiteral("%1:%2").arg(Scratch().Connection().Host).arg(Scratch().Connection().Port);
        cases.push_back({"a server without the database", Path(), nullptr, gone,
                         QStringLiteral("The server at %1 has no database \"%2\".  Check that the address names the "
                                        "shop's multi-user server.")
                             .arg(address, gone),
                         QString()});
    } else {
        Open();
        // The database file must exist for the cases below, but this program must not have it
        // open, or the other copy could not take its lock.
        DB()->Disconnect(true);
        cases.push_back({"a folder that is missing", Path() + QStringLiteral("/missing"), nullptr, QString(),
                         QStringLiteral("The folder %1/missing cannot be found.").arg(Path()), QString()});
        // As a restore does.
        cases.push_back({"a folder another copy holds alone", Path(),
                         "PRAGMA locking_mode = EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master", QString(), inUse,
                         QString()});
        cases.push_back({"a database file another program writes", Path(), "BEGIN EXCLUSIVE", QString(), inUse,
                         QString()});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SessionHost().Shown.clear();
        SessionHost().Errors.clear();
        sqlite3* otherCopy = nullptr;
        // Closes the other copy at the end of each pass, also when an ASSERT returns early. The
        // pointer is captured by reference because it is set later; where it stays null,
        // sqlite3_close does nothing.
        const auto closeOtherCopy = qScopeGuard([&otherCopy] { sqlite3_close(otherCopy); });
        if (c.OtherCopyHolds) {
            ASSERT_EQ(sqlite3_open(QFile::encodeName(QDir(Path()).filePath(TDM_DB::DatabaseFileName())).constData(),
                                   &otherCopy),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(otherCopy, c.OtherCopyHolds, nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const QString database = QStringLiteral("ServerDatabase");
        const QString connection = QStringLiteral("Connection");
        const QString ownDatabase = RegGate->RegCU()->ReadString(connection, database, QString());
        // Puts the registry entry back after each pass. It is shared state: later logins and
        // TOtherStation read the database name from it.
        const auto askForOwnDatabase =
            qScopeGuard([&] { RegGate->RegCU()->WriteString(connection, database, ownDatabase); });
        if (!c.ServerDatabase.isEmpty())
            RegGate->RegCU()->WriteString(connection, database, c.ServerDatabase);
        TConnectionInfo info;
        info.SetPathToDatabase(c.Path);
        TEventRecorder events;
        // The exception carries no message for the user, since the host has already shown it.
        EXPECT_THROW(SessionManager()->Login(&info, true, false, QString()), EkvSilentAbort);
        ASSERT_EQ(SessionHost().Shown.size(), 1);
        EXPECT_EQ(SessionHost().Errors, SessionHost().Shown) << "shown as an error";
        const QString& shown = SessionHost().Shown.front();
        if (c.Cause.isEmpty()) {
            EXPECT_EQ(shown, c.Shown) << shown.toStdString();
        } else {
            // Splits the message at the separator: section 0 is the guess, which must match
            // exactly, and the rest is the cause, whose wording depends on the driver and so is
            // only searched.
            EXPECT_EQ(shown.section(causeFollows, 0, 0), c.Shown) << shown.toStdString();
            EXPECT_TRUE(shown.section(causeFollows, 1).contains(c.Cause)) << shown.toStdString();
        }
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(events.Count(kvecLoginFailed), 0);
    }
}

TEST_P(SessionsTest, LocalFolderAfterAServerIsConfirmedFirst)
{
    TConnectionInfo server;
    server.SetPathToDatabase(QStringLiteral("shop@10.0.0.9"));
    // Only saves the address as the previous connection; nothing connects to it.
    server.SaveToRegistry();
    if (IsPostgres()) {
        Login(); // a server after a server: no question
        EXPECT_TRUE(SessionHost().Shown.isEmpty());
        EXPECT_TRUE(SessionManager()->IsLoggedIn());
        return;
    }
    // No answer is scripted, so the question gets a no and the login ends without an error
    // message.
    EXPECT_THROW(Login(), EkvSilentAbort);
    ASSERT_EQ(SessionHost().Shown.size(), 1);
    EXPECT_TRUE(SessionHost().Shown.front().startsWith(
        QStringLiteral("You are attempting to connect to a local data folder, but you were previously connected")));
    // The question comes before the connect, so a refusal leaves no database open.
    EXPECT_FALSE(DB()->IsConnected());
    SessionHost().OnConfirm = [](const QString&) { return true; };
    Login();
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
}

INSTANTIATE_BOTH_ENGINES(SessionsTest);

TEST(SessionManager, OneInstanceOnly)
{
    // The manager cannot be made directly; it is reached through SessionManager(), which makes it
    // when there is none.
    EXPECT_THROW(TSessionManager::Create(), EQLboError);
    EXPECT_THROW(TSessionManager::AccessInstance(3), EQLboError);
    TSessionManager* m = SessionManager();
    EXPECT_EQ(TSessionManager::AccessInstance(0), m);
    EXPECT_FALSE(m->IsLoggedIn());
    EXPECT_EQ(LoggedInUser(), nullptr);
    TSessionManager::ReleaseInstance();
    // AccessInstance only looks and never makes a manager: index 0 gives the live instance, or
    // null once it is released, while index 3 throws.
    EXPECT_EQ(TSessionManager::AccessInstance(0), nullptr);
}

TEST(SessionManager, SessionExpiresAfterAWholeMinute)
{
    auto session = NewObject<TQLboUserSession>("TQLboUserSession");
    const QDateTime stamp(QDate(2026, 1, 5), QTime(8, 0, 0));
    session->SetKeepAliveDateTime(stamp);
    // The limit itself counts as expired: 59 seconds after the stamp the session is still good, at
    // 60 it is not. The time is passed in, so no clock is needed.
    EXPECT_FALSE(session->HasExpired(stamp.addSecs(59)));
    EXPECT_TRUE(session->HasExpired(stamp.addSecs(60)));
}

} // namespace
