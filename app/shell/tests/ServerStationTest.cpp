#include "ServerStationTest.h"

#include "DatabaseTestSupport.h"
#include "QuillaryTest.h"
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
#include <QLineEdit>
#include <QTest>

#include <iostream>

namespace {

const QString kConnection = QStringLiteral("Connection");

} // namespace

void CloseStation(std::unique_ptr<TMainForm>& aForm, TDM_DB*& aDB)
{
    aForm.reset();
    TSessionManager::ReleaseInstance();
    if (aDB) {
        aDB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
        aDB = nullptr;
    }
    ForgetEarlierLogins();
    RegGate->RegCU()->EraseSection(kConnection);
    kvSetServerAccessSecret({});
    kvSetServerFingerprint({});
}

TTestServer* ServerStationTest::sServer = nullptr;
QString ServerStationTest::sStartError;

void ServerStationTest::SetUpTestSuite()
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        return;
    sServer = new TTestServer;
    QString error;
    if (!sServer->Start(error))
        sStartError = error.isEmpty() ? QStringLiteral("the server did not start") : error;
}

void ServerStationTest::TearDownTestSuite()
{
    delete sServer;
    sServer = nullptr;
    sStartError.clear();
}

void ServerStationTest::SetUp()
{
    if (!sServer)
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    ASSERT_TRUE(sStartError.isEmpty()) << sStartError.toStdString();
    ForgetEarlierLogins();
    TkvRegIniFile* reg = RegGate->RegCU();
    reg->WriteString(kConnection, QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
    reg->WriteString(kConnection, QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
    // The station holds the server's two lines, as after joining it once.
    kvSetServerAccessSecret(sServer->Secret());
    kvSetServerFingerprint(sServer->Fingerprint());
    fFolder = QuillaryTest::NewTempFolder(QStringLiteral("station"));
    fDB = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
    DM_DB = fDB;
    fDB->SetHost(std::make_unique<TkvShellDatabaseHost>(fDB));
    // Both databases exist, as after the first station joined.
    for (const QString& path : {sServer->ServerPath(), fFolder}) {
        ASSERT_TRUE(fDB->Connect(path, true)) << path.toStdString();
        fDB->Disconnect(false);
    }
    SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
    Form = std::make_unique<TMainForm>();
    Form->SetDiscovery([](int) { return QStringList(); });
}

void ServerStationTest::TearDown()
{
    if (HasFailure() && sServer && sServer->Running())
        std::cerr << sServer->Report().toStdString() << std::endl;
    CloseStation(Form, fDB);
}

void ServerStationTest::Join(TWay aWay, const QString& aPath)
{
    ForgetEarlierLogins();
    TkvDialogScript script;
    if (aWay == TWay::ServerBox) {
        QLineEdit* edit = Form->findChild<QComboBox*>(QStringLiteral("cbNetworkServers"))->lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, aPath);
        Run("acConnectToSelectedServer");
    } else {
        script.Expect(QStringLiteral("Select folder for database"), TkvPromptAnswer::Text(aPath));
        Run("acConnectToLocalFolder");
    }
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(SessionManager()->IsLoggedIn()) << aPath.toStdString();
}

void ServerStationTest::Run(const char* aName)
{
    QAction* action = Form->Command(QString::fromLatin1(aName));
    ASSERT_NE(action, nullptr) << aName;
    action->trigger();
}
