// The login windows, on a local database, alone and as the session
// manager's host shows them.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "NewObject.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvuiDialogScript.h"
#include "kvuiLoginDlg.h"
#include "louiForceNewSessionDlg.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "qlboUserSession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kUsers = QStringLiteral("Users");
const QString kMostRecent = QStringLiteral("Most Recent");

// A local database of its own, open, with the program's session host.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = QuillaryTest::NewTempFolder(QStringLiteral("login"));
        auto* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        ASSERT_TRUE(db->Connect(fFolder, true));
        ForgetEarlierLogins();
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
    }
    void TearDown() override
    {
        TSessionManager::ReleaseInstance();
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
        if (DM_DB)
            DM_DB->Disconnect(false);
        kvgDatabase = nullptr;
    }

    TObjectRef<TQLboUser> AddUser(const QString& aName, const QString& aPassword,
                                  TkvUserPermissionLevel aLevel = plGeneralUser)
    {
        auto user = NewObject<TQLboUser>("TQLboUser");
        user->SetUniqueListName(aName);
        user->SetPassword(aPassword);
        user->Permission()->SetPermissionLevel(aLevel);
        user->Store();
        return user;
    }
    void Login() { LoginQuietly(fFolder); }
    const QString& Folder() const { return fFolder; }

private:
    QString fFolder;
};

template <class T>
T* Child(QWidget* aParent, const char* aName)
{
    T* child = aParent->findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(child, nullptr) << aName;
    return child;
}

// Types a name and a password and presses "Login".
void Submit(TLoginDialogQL& aDialog, const QString& aName, const QString& aPassword)
{
    Child<QComboBox>(&aDialog, "cbUserName")->setEditText(aName);
    Child<QLineEdit>(&aDialog, "PasswordEdit")->setText(aPassword);
    QTest::mouseClick(Child<QPushButton>(&aDialog, "ConnectButton"), Qt::LeftButton);
}

TEST_F(LoginTest, DialogListsTheUsersAndStartsAtTheMostRecent)
{
    AddUser(QStringLiteral("mia"), QStringLiteral("pw"));
    AddUser(QStringLiteral("Bob"), QStringLiteral("pw"));
    TQLboUser::CreateDefaultAdmin()->Store();
    for (const auto& [recent, expected] : {std::pair{QStringLiteral("mia"), QStringLiteral("mia")},
                                           std::pair{QStringLiteral("Gone"), QStringLiteral("Admin")}}) {
        RegGate->RegCU()->WriteString(kUsers, kMostRecent, recent);
        TLoginDialogQL dialog;
        dialog.show();
        kvProcessEvents();
        auto* names = Child<QComboBox>(&dialog, "cbUserName");
        ASSERT_EQ(names->count(), 3);
        EXPECT_EQ(names->itemText(0), QStringLiteral("Admin"));
        EXPECT_EQ(names->itemText(1), QStringLiteral("Bob"));
        EXPECT_EQ(names->itemText(2), QStringLiteral("mia"));
        EXPECT_EQ(names->currentText(), expected);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login"));
        EXPECT_EQ(dialog.HelpContext(), 1020);
        // No submit without a password, nor without a name.
        auto* login = Child<QPushButton>(&dialog, "ConnectButton");
        EXPECT_FALSE(login->isEnabled());
        Child<QLineEdit>(&dialog, "PasswordEdit")->setText(QStringLiteral("x"));
        EXPECT_TRUE(login->isEnabled());
        names->setEditText(QString());
        EXPECT_FALSE(login->isEnabled());
    }
}

TEST_F(LoginTest, WrongPasswordOrHostileNameKeepsTheDialogOpen)
{
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    TLoginDialogQL dialog;
    dialog.show();
    kvProcessEvents();
    const std::pair<QString, QString> wrong[] = {
        {QStringLiteral("Mia"), QStringLiteral("PW")},
        {QStringLiteral("Mia' --"), QStringLiteral("pw")},
        {QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")},
        {QStringLiteral("\" OR \"\"=\""), QStringLiteral("pw")},
        {QString(10000, QLatin1Char('M')), QStringLiteral("pw")},
    };
    for (const auto& [name, password] : wrong) {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Bad username or password"), mrOk);
        Submit(dialog, name, password);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.User(), nullptr);
    }
    // The name in another letter case is the same user.
    Submit(dialog, QStringLiteral("MIA"), QStringLiteral("pw"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
    ASSERT_NE(dialog.User(), nullptr);
    EXPECT_EQ(dialog.User()->Id(), mia->Id());
    EXPECT_EQ(RegGate->RegCU()->ReadString(kUsers, kMostRecent, QString()), QStringLiteral("Mia"));
}

TEST_F(LoginTest, ForceNewSessionDialogNamesTheUser)
{
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"));
    for (const auto& [button, result] : {std::pair{"btnLogInAnyway", int(mrOk)}, std::pair{"btnCancel", int(mrCancel)}}) {
        TForceNewSessionDlg dialog;
        kvWhenModal([&dialog, button = button] {
            QTest::mouseClick(Child<QPushButton>(&dialog, button), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.GoModal(mia.Get()), result);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proceed With Login?"));
        EXPECT_EQ(Child<QLabel>(&dialog, "lblMessage")->text(), QStringLiteral("It appears that Mia is already logged in."));
        const QString hint = Child<QLabel>(&dialog, "imgInfo")->toolTip();
        EXPECT_TRUE(hint.startsWith(QStringLiteral("Quillary's user sessions take 3 minutes to expire.\n\nOn occasion")));
        EXPECT_TRUE(hint.contains(QStringLiteral("If you know that you (Mia) are not connected")));
    }
}

TEST_F(LoginTest, SessionManagerLogsInThroughTheDialogAndCancelSendsNothing)
{
    TQLboUser::CreateDefaultAdmin()->Store();
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"), plManager);

    TEventRecorder events;
    kvWhenModal([] {
        auto* dialog = qobject_cast<TLoginDialogQL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    });
    Login();
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(events.Count(kvecLoggedIn), 0);
    EXPECT_EQ(events.Count(kvecLoginFailed), 0);

    kvWhenModal([] {
        auto* dialog = qobject_cast<TLoginDialogQL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Submit(*dialog, QStringLiteral("mia"), QStringLiteral("pw"));
    });
    Login();
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(LoggedInUser()->Id(), mia->Id());
    EXPECT_EQ(events.Count(kvecLoggedIn), 1);
}

TEST_F(LoginTest, KeepAliveEndsTheProgramWithExitCodeOneAfterThreeFailures)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Login();
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    TSessionManager* m = SessionManager();
    EXPECT_EXIT(
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Failed to store user session for 3 consecutive minutes.  Please check your "
                                         "network connection and verify that your machine is on the network and "
                                         "that the Quillary Multi-User server is accessible."),
                          mrOk);
            script.Expect(QStringLiteral("Quillary will now shut down.  After verifying your network connections, "
                                         "you may restart Quillary."),
                          mrOk);
            // Every write to Sessions fails (a table taken away would come
            // back with the reconnect, which adds what the database lacks).
            for (const char* event : {"INSERT", "UPDATE"})
                DM_DB->Broker()->Execute(QStringLiteral("CREATE TRIGGER sessions_away_%1 BEFORE %1 ON Sessions "
                                                        "BEGIN SELECT RAISE(ABORT, 'out of reach'); END")
                                             .arg(QLatin1String(event)));
            for (int tick = 0; tick < 3; ++tick)
                m->KeepUserSessionAlive();
            if (m->FailedHeartbeatCount() == 3 && script.Pending() == 2)
                m->KeepUserSessionAlive();
        },
        ::testing::ExitedWithCode(1), "");
    // This process goes on, logged in.
    EXPECT_TRUE(m->IsLoggedIn());
    EXPECT_EQ(m->FailedHeartbeatCount(), 0);
}

} // namespace
