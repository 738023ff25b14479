// Joining a multi-user server from the ribbon's "Server to connect to", as
// a user types the server's address or picks it from the servers discovery
// found: every form of the address joins a throwaway quillary-server on
// loopback; a folder is never taken for a server.
#include "DatabaseTestSupport.h"
#include "QuillaryTest.h"
#include "ServerStationTest.h"
#include "TestServer.h"
#include "kvDM_DB.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "kvShellDatabaseHost.h"
#include "kvShellSessionHost.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHostAddress>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

const QString kConnection = QStringLiteral("Connection");
const QString kLocalAfterServer = QStringLiteral(
    "You are attempting to connect to a local data folder, but you were previously connected to an Quillary "
    "Multi-User server.\r\n\r\nPlease keep in mind that any work you do in the local database will not be visible "
    "to the clients connected to the multi-user server nor can those changes be merged with the data on the "
    "multi-user server.\r\n\r\nBasically, we just want to be sure this is what you intend before connecting you to "
    "the local folder.\r\n\r\nProceed?");

bool HasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

class JoinServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        ForgetEarlierLogins();
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(kConnection, QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
        reg->WriteString(kConnection, QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
        reg->WriteBool(kConnection, QStringLiteral("ServerDiscoveryBroadcast"), false);
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
    }
    void TearDown() override { CloseStation(Form, fDB); }

    // The station holds the two lines of aServer, as after joining it once.
    static void Hold(const TTestServer& aServer)
    {
        kvSetServerAccessSecret(aServer.Secret());
        kvSetServerFingerprint(aServer.Fingerprint());
    }
    // Builds the database at aPath, as the first station to join does.
    void Build(const QString& aPath)
    {
        try {
            EXPECT_TRUE(fDB->Connect(aPath, true)) << aPath.toStdString();
        } catch (const EkvError& e) {
            ADD_FAILURE() << aPath.toStdString() << ": " << e.Message().toStdString();
        }
        fDB->Disconnect(false);
    }
    // The program's main window with its own hosts: questions and messages
    // go through the dialog service.
    void OpenMainWindow()
    {
        fDB->SetHost(std::make_unique<TkvShellDatabaseHost>(fDB));
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
        Form = std::make_unique<TMainForm>();
        Servers = Form->findChild<QComboBox*>(QStringLiteral("cbNetworkServers"));
        ASSERT_NE(Servers, nullptr);
    }
    void Run(const char* aName)
    {
        QAction* action = Form->Command(QString::fromLatin1(aName));
        ASSERT_NE(action, nullptr) << aName;
        action->trigger();
    }
    void Type(const QString& aText)
    {
        QLineEdit* edit = Servers->lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, aText);
    }

    TDM_DB* fDB = nullptr;
    std::unique_ptr<TMainForm> Form;
    QComboBox* Servers = nullptr;
};

} // namespace

TEST_F(JoinServerTest, EveryFormOfAServersAddressJoinsAndAFolderNeverDoes)
{
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    // The same program on the IPv6 loopback alone.
    std::unique_ptr<TTestServer> server6;
    if (HasIPv6Loopback()) {
        server6 = std::make_unique<TTestServer>();
        server6->ExtraArguments = {QStringLiteral("--listen"), QStringLiteral("::1")};
        ASSERT_TRUE(server6->Start(error)) << error.toStdString();
    }
    RegGate->RegCU()->WriteString(kConnection, QStringLiteral("ServerDiscoveryTargets"),
                                  QStringLiteral("127.255.255.255"));
    RegGate->RegCU()->WriteInteger(kConnection, QStringLiteral("ServerDiscoveryPort"), server.DiscoveryPort());
    const QString ipv6 = server6 ? QStringLiteral("[::1]:%1").arg(server6->DatabasePort()) : QString();
    Hold(server);
    Build(server.ServerPath());
    if (server6) {
        Hold(*server6);
        Build(ipv6);
    }
    // A folder with a database, named by its bare name where the program runs.
    const QString parent = QuillaryTest::NewTempFolder();
    const QString folder = QDir(parent).filePath(QStringLiteral("backroom"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Build(folder);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(parent));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const QString missing = QDir(parent).filePath(QStringLiteral("missing"));
    OpenMainWindow();

    struct TRow
    {
        const char* Name;
        // Typed into the server box; empty: the first server discovery found.
        QString Typed;
        // The server it joins; none for a folder.
        const TTestServer* Joins;
        // The error a folder that cannot be opened is refused with; empty
        // when it opens.
        QString Refused;
    };
    const TRow rows[] = {
        {"host:port", QStringLiteral("127.0.0.1:%1").arg(server.DatabasePort()), &server, QString()},
        {"[::1]:port", ipv6, server6.get(), QString()},
        {"name@host:port", server.ServerPath(), &server, QString()},
        {"a name from discovery", QString(), &server, QString()},
        {"a missing folder", missing, nullptr, QStringLiteral("The folder %1 cannot be found.").arg(missing)},
        {"a missing folder with a slash", QStringLiteral("shop/data"), nullptr,
         QStringLiteral("The folder shop/data cannot be found.")},
        {"an existing folder by its bare name", QStringLiteral("backroom"), nullptr, QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        if (QLatin1String(row.Name) == QLatin1String("[::1]:port") && !server6) {
            std::cout << "[  SKIPPED ] the [::1]:port row: this machine has no IPv6 loopback" << std::endl;
            continue;
        }
        TkvDialogScript script;
        if (row.Joins) {
            Hold(*row.Joins);
        } else {
            // A server was the last connection (a folder that does not open
            // leaves it so).
            script.Expect(kLocalAfterServer, mrOk);
            if (!row.Refused.isEmpty())
                script.Expect(row.Refused, mrOk);
        }
        if (row.Typed.isEmpty()) {
            Run("acRescanNetwork");
            EXPECT_EQ(Servers->currentText(), server.ServerPath());
        } else {
            Type(row.Typed);
        }
        const QString path = Servers->currentText();
        Run("acConnectToSelectedServer");
        EXPECT_EQ(script.Pending(), 0);
        for (const TkvPrompt& prompt : script.Prompts()) {
            if (prompt.Text == row.Refused) {
                EXPECT_EQ(prompt.Type, mtError) << "a refusal is shown as an error";
            }
        }
        if (!row.Refused.isEmpty()) {
            EXPECT_FALSE(SessionManager()->IsLoggedIn());
            EXPECT_FALSE(fDB->IsConnected());
            continue;
        }
        EXPECT_TRUE(SessionManager()->IsLoggedIn()) << path.toStdString();
        if (!SessionManager()->IsLoggedIn())
            continue;
        EXPECT_EQ(SessionManager()->IsLocalSession(), row.Joins == nullptr);
        EXPECT_EQ(SessionManager()->ConnectionInfo().PathToDatabase(),
                  row.Joins ? path : QDir(folder).absolutePath());
        Run("acCloseDatabase");
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
    }
}
