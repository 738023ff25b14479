// Sessions on a real multi-user server: a throwaway quillary-server on
// loopback, this process as one station and quillary-test-station
// processes as the others.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvMUServerChannel.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvServerAccess.h"
#include "kvServerTls.h"
#include "kvSessions.h"
#include "qlboErrors.h"
#include "qlboUser.h"
#include "qlboUserSession.h"
#include "qlboCustomer.h"
#include "qldbBackupRestoreController.h"

#include <QDir>
#include <QSslCertificate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QString kConnectionInfoSection = QStringLiteral("ConnectionInfo");

class SessionsServerTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite()
    {
        delete gServer;
        gServer = nullptr;
    }

    void SetUp() override
    {
        if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        if (!gServer) {
            gServer = new TTestServer;
            // Small enough for a test to reach.
            gServer->ExtraArguments = {QStringLiteral("--max-archive-mb"), QStringLiteral("4")};
            QString error;
            if (!gServer->Start(error)) {
                delete gServer;
                gServer = nullptr;
                FAIL() << error.toStdString();
            }
        }
        TkvRegIniFile* reg = RegGate->RegCU();
        ForgetEarlierLogins();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
        kvSetServerAccessSecret(gServer->Secret());
        kvSetServerFingerprint(gServer->Fingerprint());
        // The program's own host: the multi-user service is connected for real.
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
    }
    void TearDown() override
    {
        // A failed test shows what the shared server said meanwhile.
        if (HasFailure() && gServer)
            std::cerr << gServer->Report().toStdString() << std::endl;
        TSessionManager::ReleaseInstance();
        if (fDB) {
            fDB->Disconnect(false);
            kvgDatabase = nullptr;
            fDB = nullptr;
        }
        RegGate->RegCU()->EraseSection(kConnectionInfoSection);
    }

    void Login() { LoginQuietly(gServer->ServerPath()); }
    // Another station's bare connection to the service (of the shared
    // server unless named).
    static std::unique_ptr<TkvMUServerChannel> OpenChannel(const TTestServer* aServer = nullptr)
    {
        const TTestServer& server = aServer ? *aServer : *gServer;
        auto channel = std::make_unique<TkvMUServerChannel>();
        channel->RequestTimeoutMS = 30000;
        channel->Open(QStringLiteral("127.0.0.1"), server.ServicePort(), server.Secret());
        return channel;
    }
    // The server's message for a call, empty when it succeeded.
    static QString Refusal(TkvMUServerChannel& aChannel, const QString& aOperation, const QJsonObject& aParams)
    {
        try {
            aChannel.Call(aOperation, aParams);
        } catch (const EkvError& e) {
            return e.Message();
        }
        return QString();
    }
    const TTestServer& Server() const { return *gServer; }
    // Deletes a row of Sessions as any station of the shop can, on a
    // database connection of its own; the rows deleted.
    static int DeleteSessionRow(const QString& aId, const TTestServer* aServer = nullptr)
    {
        const TTestServer& server = aServer ? *aServer : *gServer;
        const QString name = QStringLiteral("another-station");
        int deleted = -1;
        {
            QSqlDatabase db = AddStationConnection(name, server.DatabasePort(), server.Secret());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.prepare(QStringLiteral("DELETE FROM Sessions WHERE Id = ?"))) {
                    q.addBindValue(aId);
                    if (q.exec())
                        deleted = q.numRowsAffected();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return deleted;
    }

    static TTestServer* gServer;
    TDM_DB* fDB = nullptr;
};

TTestServer* SessionsServerTest::gServer = nullptr;

TEST_F(SessionsServerTest, ExclusiveLockExcludesTheOtherStationsAndDiesWithItsHolder)
{
    Login();
    TSessionManager* m = SessionManager();
    ASSERT_TRUE(m->IsLoggedIn());
    EXPECT_FALSE(m->IsLocalSession());
    EXPECT_FALSE(m->SingleUserMode());
    ASSERT_TRUE(DMMuServerService->Connected());
    EXPECT_EQ(DMMuServerService->Service()->GetSessionCount(), 1);
    // The stamp is the server's clock.
    const QDateTime stamp = m->UserSession()->KeepAliveDateTime();
    EXPECT_LT(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 120);

    // Held here: another station is refused.
    m->SetSingleUserMode(true);
    ASSERT_TRUE(m->SingleUserMode());
    auto refused = Server().StartStation(QStringLiteral("lock"));
    EXPECT_EQ(TTestServer::WaitForLine(*refused, QStringLiteral("REFUSED")), QStringLiteral("REFUSED"));

    // Released here: the other station takes it, and this one is refused.
    m->SetSingleUserMode(false);
    auto holder = Server().StartStation(QStringLiteral("lock"));
    ASSERT_EQ(TTestServer::WaitForLine(*holder, QStringLiteral("LOCKED")), QStringLiteral("LOCKED"));
    try {
        m->SetSingleUserMode(true);
        FAIL() << "the lock was taken twice";
    } catch (const EQLboError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot obtain an exclusive lock")));
    }
    EXPECT_FALSE(m->SingleUserMode());
    EXPECT_TRUE(m->KeepAliveTimerActive());

    // The holder dies: its lock goes with it.
    holder->kill();
    holder->waitForFinished();
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] {
        try {
            m->SetSingleUserMode(true);
            return true;
        } catch (const EQLboError&) {
            return false;
        }
    }));
    refused->kill();
    refused->waitForFinished();

    int rowsAtLogout = -1;
    TkvEventObserver atLogout([&](const TkvEvent& e) {
        if (e.Code() == kvecLoggedOut)
            rowsAtLogout = m->ActiveSessionCount();
    });
    m->Logout();
    EXPECT_EQ(rowsAtLogout, 0);
    EXPECT_FALSE(DMMuServerService->Connected());
}

// A single-user login takes the exclusive lock only while its station is
// alone, one login after the other and two at once alike: never is a
// station logged in while another holds the lock.
TEST_F(SessionsServerTest, SingleUserLoginLocksOnlyAStationThatIsAlone)
{
    // Both stations log in as the built-in administrator.
    class TSecondSessionAllowed : public TkvSessionHost
    {
    public:
        bool ForceNewSession(TQLboUser*) override { return true; }
    };
    TSessionManager* m = SessionManager();
    m->SetHost(std::make_unique<TSecondSessionAllowed>());
    Login(); // the administrator exists before the other station looks for it
    m->Logout();
    const QString refused = QStringLiteral("Cannot obtain an exclusive lock because others are currently logged in "
                                           "to the multi-user database.\r\rAsk them to log out and then you can "
                                           "obtain an exclusive lock.");
    TConnectionInfo single;
    single.SetPathToDatabase(Server().ServerPath());
    single.SetConnectionMode(cmSingleUser);
    // "IN LOCKED", "IN SHARED" or "REFUSED <message>" for this station.
    auto loginHere = [&] {
        try {
            m->Login(&single, true, false, QString());
        } catch (const EQLboError& e) {
            EXPECT_FALSE(m->IsLoggedIn());
            return QStringLiteral("REFUSED ") + e.Message();
        }
        return m->SingleUserMode() ? QStringLiteral("IN LOCKED") : QStringLiteral("IN SHARED");
    };
    auto station = Server().StartStation(QStringLiteral("session"));
    ASSERT_EQ(TTestServer::WaitForLine(*station, QStringLiteral("READY")), QStringLiteral("READY"));
    auto tell = [&](const char* aCommand) {
        station->write(QByteArray(aCommand) + '\n');
        return TTestServer::WaitForLine(*station, QString(), 60000);
    };

    // One after the other: the other station is in, so this one is refused;
    // alone, it takes the lock, and the other is refused.
    ASSERT_EQ(tell("multi"), QStringLiteral("IN SHARED"));
    EXPECT_EQ(loginHere(), QStringLiteral("REFUSED ") + refused);
    ASSERT_EQ(tell("out"), QStringLiteral("OUT"));
    EXPECT_EQ(loginHere(), QStringLiteral("IN LOCKED"));
    EXPECT_EQ(tell("multi"), QStringLiteral("REFUSED User Admin has an exclusive lock on the database.  The lock "
                                            "must be released before you can connect."));
    m->Logout();

    // At once, the other station logging in shared or single-user.
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        station->write(trial % 2 == 0 ? "multi\n" : "single\n");
        const QString here = loginHere();
        const QString there = TTestServer::WaitForLine(*station, QString(), 60000);
        ASSERT_TRUE(there.startsWith(QLatin1String("IN ")) || there.startsWith(QLatin1String("REFUSED ")))
            << there.toStdString();
        if (here == QLatin1String("IN LOCKED")) {
            EXPECT_TRUE(there.startsWith(QLatin1String("REFUSED "))) << there.toStdString();
        }
        if (there == QLatin1String("IN LOCKED")) {
            EXPECT_TRUE(here.startsWith(QLatin1String("REFUSED "))) << here.toStdString();
        }
        // Refused for the other station's session or for its lock.
        if (here.startsWith(QLatin1String("REFUSED "))) {
            EXPECT_TRUE(here == QStringLiteral("REFUSED ") + refused
                        || here.startsWith(QLatin1String("REFUSED User Admin has an exclusive lock")))
                << here.toStdString();
        }
        m->Logout();
        ASSERT_EQ(tell("out"), QStringLiteral("OUT"));
    }
    station->write("out\n");
    station->closeWriteChannel();
    station->waitForFinished();
}

// The server writes and reads the archives of its database itself, for a
// logged-in administrator's station only, under names of its own; the
// station fetches and sends the file.
TEST_F(SessionsServerTest, ServerBacksUpAndRestoresItsDatabaseForAnAdministrator)
{
    const QString folder = QuillaryTest::NewTempFolder();
    const QString archive = QDir(folder).filePath(QStringLiteral("shop.zip"));
    const QString archives = QDir(Server().DataFolder()).filePath(QStringLiteral("archives"));
    auto count = [&](const QString& aName) {
        QSqlQuery q = fDB->Broker()->Execute(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE CompanyName=?"),
                                             {aName});
        return q.next() ? q.value(0).toInt() : -1;
    };

    // Not logged in: the service answers, the archives are refused.
    DMMuServerService->Connect(Server().ServerPath().mid(Server().ServerPath().indexOf(QLatin1Char('@')) + 1));
    ASSERT_TRUE(DMMuServerService->Connected());
    try {
        DMMuServerService->Service()->BackupDatabase("no such session", false);
        FAIL() << "a backup without a logged-in administrator";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("only an administrator who is logged in"))) << e.Message().toStdString();
    }
    DMMuServerService->Disconnect();

    Login();
    ASSERT_TRUE(DMMuServerService->Connected());
    auto customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    static_cast<TQLboCustomer*>(customer.Get())->SetCompanyName(QStringLiteral("O'Hara Signs"));
    customer->Store();
    {
        TBackupRestoreControllerDM controller(fDB);
        controller.ServerChunkBytes = 64 * 1024; // several pieces each way
        controller.Backup(archive);
    }
    const TBackupManifest manifest = TBackupRestoreControllerDM::ReadManifest(archive);
    EXPECT_EQ(manifest.Engine, QStringLiteral("PostgreSQL"));
    // The server's copy goes once the station has it.
    EXPECT_TRUE(QDir(archives).entryList(QDir::Files).isEmpty());

    // A station names no path of its own.
    for (const QByteArray& name : {QByteArray("../pgdata/PG_VERSION"), QByteArray("/etc/passwd"),
                                   QByteArray("backup-20260101-000000-0000000000000000.zip/../x")}) {
        try {
            DMMuServerService->Service()->ReadArchive(SessionManager()->UserSession()->Id().toUtf8(), name, 0, 100);
            ADD_FAILURE() << name.constData();
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("is not the name of one of the server's archives")))
                << e.Message().toStdString();
        }
    }

    customer->Dispose();
    ASSERT_EQ(count(QStringLiteral("O'Hara Signs")), 0);
    // Another station logged in stands in the way; once it has logged out
    // it no longer does, at once.
    auto other = Server().StartStation(QStringLiteral("session"));
    ASSERT_EQ(TTestServer::WaitForLine(*other, QStringLiteral("READY")), QStringLiteral("READY"));
    other->write("multi\n");
    ASSERT_EQ(TTestServer::WaitForLine(*other, QString(), 60000), QStringLiteral("IN SHARED"));
    try {
        TBackupRestoreControllerDM controller(fDB);
        controller.Restore(archive);
        ADD_FAILURE() << "restored while another station is logged in";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The database cannot be restored while others are logged in to it.  "
                                              "Ask them to log out first."));
    }
    other->write("out\n");
    ASSERT_EQ(TTestServer::WaitForLine(*other, QString(), 60000), QStringLiteral("OUT"));
    other->closeWriteChannel();
    other->waitForFinished();
    {
        TBackupRestoreControllerDM controller(fDB);
        controller.ServerChunkBytes = 64 * 1024;
        controller.Restore(archive);
    }
    EXPECT_EQ(count(QStringLiteral("O'Hara Signs")), 1);
    EXPECT_TRUE(QDir(archives).entryList(QDir::Files).isEmpty());

    // A damaged archive is refused before anything travels.
    QFile damaged(QDir(folder).filePath(QStringLiteral("damaged.zip")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK not really");
    damaged.close();
    TBackupRestoreControllerDM controller(fDB);
    EXPECT_THROW(controller.Restore(damaged.fileName()), EkvBackupArchiveError);
    EXPECT_EQ(count(QStringLiteral("O'Hara Signs")), 1);
    SessionManager()->Logout();

    // The session the station had before the restore ended with its
    // logout: logged in again, it backs up and restores at once.
    Login();
    const QString again = QDir(folder).filePath(QStringLiteral("again.zip"));
    controller.Backup(again);
    controller.Restore(again);
    EXPECT_EQ(count(QStringLiteral("O'Hara Signs")), 1);
    SessionManager()->Logout();
}

// A backup of the server's database whose cover letters repeat a name
// restores on the server: the server logs the unique index it left out,
// the station's open after the restore tells the user as any open does,
// and the repair builds the index. (A server of its own: a station that
// restored on the shared one holds its session there a while yet.)
TEST_F(SessionsServerTest, ABackupWhoseNamesRepeatRestoresOnTheServer)
{
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    kvSetServerAccessSecret(server.Secret());
    kvSetServerFingerprint(server.Fingerprint());
    struct TShownErrors : TkvDatabaseHost
    {
        QStringList Shown;
        void ShowError(const QString& aMessage) override { Shown << aMessage; }
    };
    auto host = std::make_unique<TShownErrors>();
    TShownErrors* shown = host.get();
    fDB->SetHost(std::move(host));
    LoginQuietly(server.ServerPath());
    ASSERT_TRUE(DMMuServerService->Connected());
    const auto logout = qScopeGuard([] { SessionManager()->Logout(); });
    RepeatCoverLetterNames(fDB->Broker());
    const QString archive = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("repeated.zip"));
    TBackupRestoreControllerDM(fDB).Backup(archive);
    fDB->Broker()->Execute(QStringLiteral("DELETE FROM CoverLetters"));

    TBackupRestoreControllerDM(fDB).Restore(archive);
    QSqlQuery q =
        fDB->Broker()->Execute(QStringLiteral("SELECT COUNT(*) FROM CoverLetters WHERE UniqueListName = 'Thanks'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = QSqlQuery();
    EXPECT_TRUE(ToldOfTheCoverLettersIndexLeftOut(shown->Shown));
    // The server's log arrives through its pipe, read while events run.
    const QString logged = QStringLiteral("the restore left out the unique index %1 of the table CoverLetters")
                               .arg(CoverLettersNameIndex());
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return server.Output().contains(logged, Qt::CaseInsensitive); }))
        << server.Output().toStdString();
    EXPECT_TRUE(RepairBuildsTheCoverLettersIndex());
}

// The archive operations answer for the session the calling connection
// bound, never for one it names.
TEST_F(SessionsServerTest, ArchiveCallsAnswerOnlyForTheCallersOwnSession)
{
    Login();
    ASSERT_TRUE(DMMuServerService->Connected());
    const QString admin = SessionManager()->UserSession()->Id();
    const QJsonObject naming{{QStringLiteral("aSessionID"), admin}};

    // A station with no session of its own names the administrator's.
    auto intruder = OpenChannel();
    for (const char* operation : {"BackupDatabase", "CreateArchive", "RestoreDatabase"})
        EXPECT_TRUE(Refusal(*intruder, QLatin1String(operation), naming)
                        .contains(QLatin1String("only an administrator who is logged in")))
            << operation;
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BindUserSession"), naming)
                    .contains(QLatin1String("belongs to another station")));
    for (const char* operation : {"RemoveUserSession", "Heartbeat"})
        EXPECT_EQ(Refusal(*intruder, QLatin1String(operation), naming),
                  QStringLiteral("The session %1 belongs to another station.").arg(admin))
            << operation;

    // The administrator's own station is answered, after a reconnection too.
    const QByteArray name = DMMuServerService->Service()->BackupDatabase(admin.toUtf8(), false);
    DMMuServerService->Service()->DeleteArchive(admin.toUtf8(), name);
    // Logged out, the session is no longer bound; a dead one cannot be bound.
    SessionManager()->Logout();
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BindUserSession"), naming).contains(QLatin1String("no live session")));
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BackupDatabase"), naming)
                    .contains(QLatin1String("only an administrator who is logged in")));
}

// What binds, stamps or removes a session is its secret, which only the
// station that made it holds. A connection that read the administrator's
// session id in Sessions (as any station of the shop can) and comes in
// first after a restart is refused; the station itself binds again and is
// answered. Nor can that connection restore the database under the
// station with an administrator's session of its own, even once it has
// deleted the station's row: the server counts the sessions it saw proven
// across its restart.
TEST_F(SessionsServerTest, AfterARestartOnlyTheStationWithTheSecretBindsItsSession)
{
    Login();
    ASSERT_TRUE(DMMuServerService->Connected());
    const QString admin = SessionManager()->UserSession()->Id();
    const QString adminUser = SessionManager()->UserSession()->User()->Id();
    DMMuServerService->ReconnectFirstDelayMS = 50;
    DMMuServerService->ReconnectMaxDelayMS = 200;
    const auto delays = qScopeGuard([] {
        DMMuServerService->ReconnectFirstDelayMS = 1000;
        DMMuServerService->ReconnectMaxDelayMS = 30000;
    });
    const auto waitFor = [](TMUServerLinkState aState) {
        return QTest::qWaitFor([aState] { return DMMuServerService->State() == aState; }, 20000);
    };

    ASSERT_EQ(gServer->Terminate(SIGTERM), 0);
    ASSERT_TRUE(waitFor(TMUServerLinkState::Reconnecting));
    QString error;
    ASSERT_TRUE(gServer->Start(error)) << error.toStdString();
    // Nothing here runs the event loop, so the intruder is first.
    auto intruder = OpenChannel();
    const QJsonObject naming{{QStringLiteral("aSessionID"), admin}};
    const QByteArray guessed = kvNewSessionSecret();
    for (const QJsonObject& bind :
         {naming, QJsonObject{{QStringLiteral("aSessionID"), admin}, {QStringLiteral("aSessionSecret"), QString()}},
          QJsonObject{{QStringLiteral("aSessionID"), admin},
                      {QStringLiteral("aSessionSecret"), QString::fromLatin1(guessed.toBase64())}},
          QJsonObject{{QStringLiteral("aSessionID"), admin}, {QStringLiteral("aSessionSecret"), admin}}})
        EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BindUserSession"), bind)
                        .contains(QLatin1String("belongs to another station")))
            << QJsonDocument(bind).toJson(QJsonDocument::Compact).toStdString();
    for (const char* operation : {"BackupDatabase", "CreateArchive", "RestoreDatabase"})
        EXPECT_TRUE(Refusal(*intruder, QLatin1String(operation), naming)
                        .contains(QLatin1String("only an administrator who is logged in")))
            << operation;
    const QString notYours = QStringLiteral("The session %1 belongs to another station.").arg(admin);
    for (const char* operation : {"RemoveUserSession", "Heartbeat"})
        for (const QJsonObject& proof :
             {naming, QJsonObject{{QStringLiteral("aSessionID"), admin},
                                  {QStringLiteral("aSessionSecret"), QString::fromLatin1(guessed.toBase64())}}})
            EXPECT_EQ(Refusal(*intruder, QLatin1String(operation), proof), notYours) << operation;

    const QString own = intruder->Call(QStringLiteral("AddUserSession"), {{QStringLiteral("aUserID"), adminUser}})
                            .value(QStringLiteral("aSessionID"))
                            .toString();
    const QString backup =
        intruder->Call(QStringLiteral("BackupDatabase"), {}).value(QStringLiteral("aArchiveName")).toString();
    const QString othersIn = QStringLiteral("The database cannot be restored while others are logged in to it.  Ask "
                                            "them to log out first.");
    const QJsonObject restore{{QStringLiteral("aArchiveName"), backup}};
    EXPECT_EQ(Refusal(*intruder, QStringLiteral("RestoreDatabase"), restore), othersIn);
    EXPECT_EQ(DeleteSessionRow(admin), 1);
    EXPECT_EQ(Refusal(*intruder, QStringLiteral("RestoreDatabase"), restore), othersIn);
    intruder->Call(QStringLiteral("DeleteArchive"), restore);
    intruder->Call(QStringLiteral("RemoveUserSession"), {{QStringLiteral("aSessionID"), own}});

    // The station is back and has bound its session (a new row on its new
    // database connection): its archive calls are answered, the intruder's
    // are not.
    ASSERT_TRUE(waitFor(TMUServerLinkState::Connected));
    const QString renewed = SessionManager()->UserSession()->Id();
    const QByteArray name = DMMuServerService->Service()->BackupDatabase(renewed.toUtf8(), false);
    EXPECT_FALSE(name.isEmpty());
    DMMuServerService->Service()->DeleteArchive(renewed.toUtf8(), name);
    const QJsonObject namingRenewed{{QStringLiteral("aSessionID"), renewed}};
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BindUserSession"), namingRenewed)
                    .contains(QLatin1String("belongs to another station")));
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BackupDatabase"), namingRenewed)
                    .contains(QLatin1String("only an administrator who is logged in")));
    SessionManager()->Logout();
}

// What the server remembers of the sessions it saw proven is read at its
// start as anyone's text. Whatever stands in the file's place, the server
// starts at once and says in its log what was wrong; not knowing who was
// logged in, it refuses restores until any session it may have missed has
// expired, so an intruder who deletes the administrator's row of Sessions
// still cannot restore under the administrator's station; a restart within
// that time keeps refusing. A missing file while Sessions holds rows cannot
// be used either. A time later than now counts as now.
TEST_F(SessionsServerTest, AServerThatCannotReadItsSessionMemoryRefusesRestoresAWhile)
{
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    kvSetServerAccessSecret(server.Secret());
    kvSetServerFingerprint(server.Fingerprint());
    LoginQuietly(server.ServerPath());
    const QString adminUser = SessionManager()->UserSession()->User()->Id();
    SessionManager()->Logout();
    const QString memory = QDir(server.DataFolder()).filePath(QStringLiteral("quillary-server.sessions"));
    const auto readMemory = [&memory] {
        QFile file(memory);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto writeMemory = [&memory](const QByteArray& aText) {
        QFile file(memory);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aText) == aText.size();
    };
    const auto replaceMemory = [&memory](const std::function<bool(const QByteArray&)>& aMake) {
        return QFile::remove(memory) && aMake(QFile::encodeName(memory));
    };
    const QString othersIn = QStringLiteral("The database cannot be restored while others are logged in to it.  Ask "
                                            "them to log out first.");
    const QString notRead = QStringLiteral("The database cannot be restored yet");

    struct TCase
    {
        const char* Name;
        // Puts it in the file's place; false when it could not.
        std::function<bool()> Plant;
        // What the server's log says of the file (a refusal for want of
        // the memory says it too).
        QString Logged;
        // The start of the refusal.
        QString Refusal;
        // The server is started a second time at once: it stays unsure.
        bool RestartAgain = false;
    };
    const std::vector<TCase> cases = {
        {"corrupt",
         [&] {
             static const char corrupt[] = "\0\1{\"sessions\": [ \xff";
             return writeMemory(QByteArray(corrupt, sizeof corrupt - 1));
         },
         QStringLiteral("is not JSON"), notRead, true},
        {"missing, while Sessions holds rows", [&] { return QFile::remove(memory); },
         QStringLiteral("is missing while the table Sessions holds rows"), notRead},
        {"truncated",
         [&] {
             const QByteArray text = readMemory();
             return writeMemory(text.left(text.size() / 2));
         },
         QStringLiteral("is not JSON"), notRead},
        {"a folder",
         [&] {
             return replaceMemory([](const QByteArray& aPath) { return QDir().mkdir(QFile::decodeName(aPath)); });
         },
         QStringLiteral("is a folder"), notRead},
        {"oversize", [&] { return writeMemory(readMemory() + QByteArray(2 * 1024 * 1024, ' ')); },
         QStringLiteral("is larger than"), notRead},
        {"a time to come",
         [&] {
             QJsonObject root = QJsonDocument::fromJson(readMemory()).object();
             QJsonArray sessions = root.value(QStringLiteral("sessions")).toArray();
             for (QJsonValueRef entry : sessions) {
                 QJsonObject session = entry.toObject();
                 session[QStringLiteral("seen")] =
                     QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs);
                 session[QStringLiteral("bound")] = false;
                 entry = session;
             }
             root[QStringLiteral("sessions")] = sessions;
             // Sound but for its times: without the unsure time that the
             // cases before left in it.
             root.remove(QStringLiteral("unsure"));
             return !sessions.isEmpty() && writeMemory(QJsonDocument(root).toJson());
         },
         QStringLiteral("later than now"), othersIn},
        {"a pipe",
         [&] {
             return replaceMemory([](const QByteArray& aPath) { return ::mkfifo(aPath.constData(), 0600) == 0; });
         },
         QStringLiteral("is not a regular file"), notRead},
        {"a link to /dev/zero",
         [&] {
             return replaceMemory(
                 [](const QByteArray& aPath) { return ::symlink("/dev/zero", aPath.constData()) == 0; });
         },
         QStringLiteral("is a symbolic link"), notRead},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The administrator's station, bound to its session when the server
        // stops.
        auto station = OpenChannel(&server);
        const QString admin = station->Call(QStringLiteral("AddUserSession"), {{QStringLiteral("aUserID"), adminUser}})
                                  .value(QStringLiteral("aSessionID"))
                                  .toString();
        ASSERT_EQ(server.Terminate(SIGTERM), 0);
        station.reset();
        ASSERT_TRUE(c.Plant());
        // Promptly: well before the sessions it may miss expire.
        ASSERT_TRUE(server.Start(error, 60000)) << error.toStdString();
        const QStringList logged =
            server.Output().split(QLatin1Char('\n')).filter(QStringLiteral("quillary-server.sessions"));
        EXPECT_EQ(logged.filter(c.Logged).size(), 1) << server.Output().toStdString();

        auto intruder = OpenChannel(&server);
        const QString own = intruder->Call(QStringLiteral("AddUserSession"), {{QStringLiteral("aUserID"), adminUser}})
                                .value(QStringLiteral("aSessionID"))
                                .toString();
        // An empty upload serves: the refusal comes before the archive is
        // read (and a full backup for each case costs seconds).
        const QJsonObject restore{
            {QStringLiteral("aArchiveName"),
             intruder->Call(QStringLiteral("CreateArchive"), {}).value(QStringLiteral("aArchiveName")).toString()}};
        EXPECT_EQ(DeleteSessionRow(admin, &server), 1);
        const QString refusal = Refusal(*intruder, QStringLiteral("RestoreDatabase"), restore);
        EXPECT_TRUE(refusal.startsWith(c.Refusal)) << refusal.toStdString();
        if (c.Refusal == notRead) {
            EXPECT_TRUE(refusal.contains(c.Logged)) << refusal.toStdString();
        }
        QString ownNow = own;
        if (c.RestartAgain) {
            // The file the first restart wrote holds the unsure time.
            ASSERT_EQ(server.Terminate(SIGTERM), 0);
            intruder.reset();
            ASSERT_TRUE(server.Start(error, 60000)) << error.toStdString();
            EXPECT_EQ(server.Output().split(QLatin1Char('\n')).filter(QStringLiteral("at an earlier start")).size(), 1)
                << server.Output().toStdString();
            intruder = OpenChannel(&server);
            EXPECT_EQ(DeleteSessionRow(own, &server), 1);
            ownNow = intruder->Call(QStringLiteral("AddUserSession"), {{QStringLiteral("aUserID"), adminUser}})
                         .value(QStringLiteral("aSessionID"))
                         .toString();
            const QString again = Refusal(*intruder, QStringLiteral("RestoreDatabase"), restore);
            EXPECT_TRUE(again.startsWith(notRead) && again.contains(c.Logged)) << again.toStdString();
        }
        intruder->Call(QStringLiteral("DeleteArchive"), restore);
        intruder->Call(QStringLiteral("RemoveUserSession"), {{QStringLiteral("aSessionID"), ownNow}});
        // What stood in the file's place goes before the next case.
        QFileInfo planted(memory);
        if (planted.isDir() && !planted.isSymLink())
            QDir(memory).removeRecursively();
    }
}

// A service that hangs while its database answers: the station's keep-alive
// gives the connection up and takes a new one once the service is back. The
// database connection never broke, so the session keeps its row; the server
// knows nothing of the new connection, so the station binds its session on it
// again, and its archive calls are answered as before.
TEST_F(SessionsServerTest, AfterAReconnectionTheStationBindsItsSessionAgain)
{
    DMMuServerService->KeepAliveIntervalMS = 100;
    DMMuServerService->KeepAliveTimeoutMS = 1000;
    DMMuServerService->ReconnectFirstDelayMS = 50;
    DMMuServerService->ReconnectMaxDelayMS = 200;
    const auto restore = qScopeGuard([] {
        DMMuServerService->KeepAliveIntervalMS = 15000;
        DMMuServerService->KeepAliveTimeoutMS = 45000;
        DMMuServerService->ReconnectFirstDelayMS = 1000;
        DMMuServerService->ReconnectMaxDelayMS = 30000;
    });
    Login();
    ASSERT_TRUE(DMMuServerService->Connected());
    const QString admin = SessionManager()->UserSession()->Id();
    const QByteArray firstConnection = DMMuServerService->SessionID();
    const auto waitFor = [](TMUServerLinkState aState) {
        return QTest::qWaitFor([aState] { return DMMuServerService->State() == aState; }, 20000);
    };

    const pid_t server = pid_t(gServer->ProcessId());
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    {
        // Continued whatever the wait gives.
        const auto resume = qScopeGuard([server] { ::kill(server, SIGCONT); });
        ASSERT_TRUE(waitFor(TMUServerLinkState::Reconnecting));
    }
    ASSERT_TRUE(waitFor(TMUServerLinkState::Connected));
    EXPECT_NE(DMMuServerService->SessionID(), firstConnection) << "a new connection";
    EXPECT_EQ(SessionManager()->UserSession()->Id(), admin) << "the same session row";

    QByteArray name;
    ASSERT_NO_THROW(name = DMMuServerService->Service()->BackupDatabase(admin.toUtf8(), false));
    EXPECT_FALSE(name.isEmpty());
    DMMuServerService->Service()->DeleteArchive(admin.toUtf8(), name);
    // Another connection still cannot bind it.
    auto intruder = OpenChannel();
    EXPECT_TRUE(Refusal(*intruder, QStringLiteral("BindUserSession"), {{QStringLiteral("aSessionID"), admin}})
                    .contains(QLatin1String("belongs to another station")));
    SessionManager()->Logout();
}

// Offsets and lengths are whole numbers within range; uploads are bounded in
// number and size and must decode.
TEST_F(SessionsServerTest, ArchiveTransfersRefuseWhatIsNotWholeOrPastTheirBounds)
{
    Login();
    const QString adminUser = SessionManager()->UserSession()->User()->Id();
    SessionManager()->Logout();
    const QString archives = QDir(Server().DataFolder()).filePath(QStringLiteral("archives"));
    QDir(archives).removeRecursively();

    // A station with an administrator's session of its own making.
    auto station = OpenChannel();
    const QString session =
        station->Call(QStringLiteral("AddUserSession"), {{QStringLiteral("aUserID"), adminUser}})
            .value(QStringLiteral("aSessionID"))
            .toString();
    const auto call = [&](const QString& aOperation, QJsonObject aParams) {
        aParams.insert(QStringLiteral("aSessionID"), session);
        return station->Call(aOperation, aParams);
    };
    const QString backup = call(QStringLiteral("BackupDatabase"), {}).value(QStringLiteral("aArchiveName")).toString();
    const QJsonObject whole = call(QStringLiteral("ReadArchive"), {{QStringLiteral("aArchiveName"), backup},
                                                                   {QStringLiteral("aOffset"), 0},
                                                                   {QStringLiteral("aLength"), 4}});
    EXPECT_EQ(QByteArray::fromBase64(whole.value(QStringLiteral("aBytes")).toString().toLatin1()), QByteArray("PK\3\4"));
    const struct
    {
        QJsonValue Offset, Length;
    } bad[] = {{1e300, 4},  {0, 1e300},       {-1, 4},           {1.5, 4},           {0, 0.5},
               {0, -1e300}, {QStringLiteral("0"), 4}, {0, 8 * 1024 * 1024 + 1}, {std::nan(""), 4}, {9007199254740994.0, 4}};
    for (const auto& b : bad) {
        QJsonObject params{{QStringLiteral("aArchiveName"), backup},
                           {QStringLiteral("aOffset"), b.Offset},
                           {QStringLiteral("aLength"), b.Length},
                           {QStringLiteral("aSessionID"), session}};
        EXPECT_TRUE(Refusal(*station, QStringLiteral("ReadArchive"), params)
                        .contains(QLatin1String("A piece of an archive")))
            << QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_TRUE(station->IsOpen()) << "the server goes on";

    // Pieces that do not decode are refused; the size stops at the setting.
    const QString upload = call(QStringLiteral("CreateArchive"), {}).value(QStringLiteral("aArchiveName")).toString();
    for (const QString& text : {QStringLiteral("not base64!"), QStringLiteral("QUJD\u00e9") }) {
        QJsonObject params{{QStringLiteral("aArchiveName"), upload},
                           {QStringLiteral("aBytes"), text},
                           {QStringLiteral("aSessionID"), session}};
        EXPECT_TRUE(Refusal(*station, QStringLiteral("AppendArchive"), params).contains(QLatin1String("not base64")))
            << text.toStdString();
    }
    const QString mebibyte = QString::fromLatin1(QByteArray(1024 * 1024, 'x').toBase64());
    for (int i = 0; i < 4; ++i)
        call(QStringLiteral("AppendArchive"), {{QStringLiteral("aArchiveName"), upload}, {QStringLiteral("aBytes"), mebibyte}});
    EXPECT_TRUE(Refusal(*station, QStringLiteral("AppendArchive"),
                        {{QStringLiteral("aArchiveName"), upload},
                         {QStringLiteral("aBytes"), QStringLiteral("eA==")},
                         {QStringLiteral("aSessionID"), session}})
                    .contains(QLatin1String("past 4 MB")));
    EXPECT_EQ(QFileInfo(QDir(archives).filePath(upload)).size(), 4 * 1024 * 1024);

    // At most ten archives are kept.
    for (int i = 2; i < 10; ++i)
        call(QStringLiteral("CreateArchive"), {});
    EXPECT_TRUE(Refusal(*station, QStringLiteral("CreateArchive"), {{QStringLiteral("aSessionID"), session}})
                    .contains(QLatin1String("as many as it may")));
    EXPECT_TRUE(Refusal(*station, QStringLiteral("BackupDatabase"), {{QStringLiteral("aSessionID"), session}})
                    .contains(QLatin1String("as many as it may")));
    EXPECT_EQ(QDir(archives).entryList(QDir::Files).size(), 10);
    QDir(archives).removeRecursively();
    call(QStringLiteral("RemoveUserSession"), {});
}

// A station without the server's two lines asks for them, checks the
// fingerprint against the server's certificate and the secret against the
// service, and keeps them only once both pass; a changed certificate asks
// again with a warning.
TEST_F(SessionsServerTest, TheServersLinesAreAskedForAndCheckedBeforeTheyAreKept)
{
    QByteArray otherCertificate, otherKey;
    kvMakeSelfSignedCertificate(QStringLiteral("not-the-server"), otherCertificate, otherKey);
    const QString otherFingerprint = kvCertificateFingerprint(QSslCertificate(otherCertificate));
    kvSetServerAccessSecret({});
    kvSetServerFingerprint({});

    struct TAnswer
    {
        QByteArray Secret;
        QString Fingerprint;
    };
    const QString fingerprint = Server().Fingerprint().toLower().remove(QLatin1Char(':'));
    std::vector<TAnswer> answers = {{Server().Secret(), QStringLiteral("not a fingerprint")},
                                    {Server().Secret(), otherFingerprint},
                                    {"the-wrong-secret-for-this-shop", fingerprint},
                                    {Server().Secret() + '\n', fingerprint}};
    QStringList warnings;
    const auto ask = [&](const QString& aWarning, QByteArray& aSecret, QString& aFingerprint) {
        warnings << aWarning;
        if (warnings.size() > int(answers.size()))
            return false;
        aSecret = answers[size_t(warnings.size() - 1)].Secret;
        aFingerprint = answers[size_t(warnings.size() - 1)].Fingerprint;
        return true;
    };
    kvEnsureServerAccess(QStringLiteral("127.0.0.1"), Server().DatabasePort(), ask);
    ASSERT_EQ(warnings.size(), 4) << warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings[0].isEmpty());
    EXPECT_TRUE(warnings[1].contains(QLatin1String("not 32 pairs of hexadecimal digits"))) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[2].contains(QLatin1String("presents a certificate with another fingerprint")))
        << warnings[2].toStdString();
    EXPECT_TRUE(warnings[3].contains(QLatin1String("the access secret"))) << warnings[3].toStdString();
    EXPECT_EQ(kvServerAccessSecret(), Server().Secret());
    EXPECT_EQ(kvServerFingerprint(), kvNormalizedFingerprint(Server().Fingerprint()));

    // Kept: nothing is asked.
    warnings.clear();
    kvEnsureServerAccess(QStringLiteral("127.0.0.1"), Server().DatabasePort(), ask);
    EXPECT_TRUE(warnings.isEmpty());

    // The certificate changed: asked again with a warning; cancelled, the
    // lines kept stay as they were.
    kvSetServerFingerprint(otherFingerprint);
    answers.clear();
    try {
        kvEnsureServerAccess(QStringLiteral("127.0.0.1"), Server().DatabasePort(), ask);
        ADD_FAILURE() << "no error";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("presents another certificate"))) << e.Message().toStdString();
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("presents another certificate")));
    EXPECT_EQ(kvServerFingerprint(), kvNormalizedFingerprint(otherFingerprint));
    kvSetServerFingerprint(Server().Fingerprint());
}

} // namespace
