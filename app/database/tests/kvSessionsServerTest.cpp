// Sessions on a real multi-user server: a throwaway quillary-server on
// loopback, this process as one station and quillary-test-station
// processes as the others.
#include "Broker.h"
#include "MUServerLibrary_Intf.h"
#include "QuillaryTest.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "qlboErrors.h"
#include "qlboUser.h"
#include "qlboUserSession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kConnectionInfo = QStringLiteral("ConnectionInfo");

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
            QString error;
            if (!gServer->Start(error)) {
                delete gServer;
                gServer = nullptr;
                FAIL() << error.toStdString();
            }
        }
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->EraseSection(kConnectionInfo);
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
        TSessionManager::ReleaseInstance();
        if (fDB) {
            fDB->Disconnect(false);
            kvgDatabase = nullptr;
            fDB = nullptr;
        }
        RegGate->RegCU()->EraseSection(kConnectionInfo);
    }

    void Login()
    {
        TConnectionInfo info;
        info.SetPathToDatabase(gServer->ServerPath());
        SessionManager()->Login(&info, true, false, QString());
    }
    const TTestServer& Server() const { return *gServer; }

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
    bool taken = false;
    for (QDeadlineTimer deadline(20000); !taken && !deadline.hasExpired(); QThread::msleep(100)) {
        try {
            m->SetSingleUserMode(true);
            taken = true;
        } catch (const EQLboError&) {
        }
    }
    EXPECT_TRUE(taken);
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

} // namespace
