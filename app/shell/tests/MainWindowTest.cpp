// The main window on a local database of its own: start-up, captions,
// commands by permission level, the connection prompts, the session and
// lock events, closing child windows and the previous connections.
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "JustOne.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "UiTestSupport.h"
#include "kvConst.h"
#include "kvDM_DB.h"
#include "kvError.h"
#include "kvEvents.h"
#include "kvGodObject.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicChildForm.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "kvuiRibbon.h"
#include "kvuiSkinController.h"
#include "kvuiSplashForm.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

const QString kCloseQuestion = QStringLiteral(
    "In order to perform this operation the current database connection needs to be closed.  Proceed?");
const QString kCloseAll = QStringLiteral("All windows must be closed to perform this operation.  Proceed?");
const QString kLockTaken = QStringLiteral(
    "You are now the only user who can use this database until you disconnect or release your lock on the "
    "database.");
const QString kLockReleased =
    QStringLiteral("You have released your lock on the database.  Other users may now connect to the database.");
QString SingleUser(const QString& aWork)
{
    return QStringLiteral("You must be in single-user mode to ") + aWork +
           QStringLiteral(".  To switch to single-user mode click the application button in the top-left of "
                          "Quillary, and select \"Switch to Single-User mode.\"");
}

// A child window that may or may not agree to close.
class TStubbornChild : public TBasicChildForm
{
public:
    bool Agree = false;
    int CloseQueries = 0;

protected:
    bool CloseQuery() override
    {
        ++CloseQueries;
        return Agree;
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = QuillaryTest::NewTempFolder(QStringLiteral("mainwindow"));
        auto* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        for (const char* section : {"ConnectionInfo", "Recent DB Connections", "Users"})
            RegGate->RegCU()->EraseSection(QString::fromLatin1(section));
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
        Form = std::make_unique<TMainForm>();
        Form->SetDiscovery([](int) { return QStringList(); });
    }
    void TearDown() override
    {
        Form.reset();
        TSessionManager::ReleaseInstance();
        if (DM_DB)
            DM_DB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
    }

    // Opens the database once (so that it exists) and adds a user.
    TObjectRef<TQLboUser> AddUser(const QString& aName, const QString& aPassword, TkvUserPermissionLevel aLevel)
    {
        if (!DM_DB->IsConnected())
            DM_DB->Connect(fFolder, true);
        auto user = NewObject<TQLboUser>("TQLboUser");
        user->SetUniqueListName(aName);
        user->SetPassword(aPassword);
        user->Permission()->SetPermissionLevel(aLevel);
        user->Store();
        return user;
    }
    void LoginAs(const TObjectRef<TQLboUser>& aUser, TConnectionMode aMode = cmMultiUser)
    {
        LoginQuietly(fFolder, aUser ? aUser->Id() : QString(), aMode);
    }
    // A user's command as a click runs it.
    void Run(const char* aName)
    {
        QAction* action = Form->Command(QString::fromLatin1(aName));
        ASSERT_NE(action, nullptr) << aName;
        action->trigger();
    }
    std::string Caption(const QString& aTail = QString()) const
    {
        return (QStringLiteral("Quillary ") + VERSION_STRING + aTail).toStdString();
    }
    std::string Title() const { return Form->windowTitle().toStdString(); }

    QString fFolder;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(MainWindowTest, StartsInOrderAndReconnectsOnce)
{
    TPersistentModel model;
    THydraHostDatamodule host;
    host.SetPluginFolder(QStringLiteral(QUILLARY_HOSTMODULE_FIXTURE_DIR));
    host.SetModel(&model);
    kvgGodObject->SetPluginLoader([&host] { host.LoadModules(); });
    const auto unset = qScopeGuard([] { kvgGodObject->SetPluginLoader({}); });

    QPointer<TSplashForm> splash = ShowSplash();
    EXPECT_EQ(splash->StatusLabel()->text(), QStringLiteral("Quillary ") + VERSION_STRING);
    EXPECT_TRUE(splash->CopyrightLabel()->text().contains(QDate::currentDate().toString(QStringLiteral("yyyy"))));
    bool splashOpenAtLoadingDone = false;
    TkvEventObserver watch([&](const TkvEvent& aEvent) {
        if (aEvent.Code() == kvecPluginLoadingDone)
            splashOpenAtLoadingDone = splash && splash->isVisible();
    });
    int reconnections = 0;
    Form->SetReconnection([&] { ++reconnections; });
    TEventRecorder events;
    Form->show();
    EXPECT_EQ(reconnections, 0);
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return reconnections == 1; }));
    EXPECT_FALSE(Form->ReconnectTimer()->isActive()) << "the timer fires once";
    kvProcessEvents();
    EXPECT_EQ(reconnections, 1);
    EXPECT_TRUE(Form->SystemInitialized());

    std::vector<quint16> start;
    for (quint16 code : events.Codes())
        if (code == kvecSystemInitialized || (code >= kvecPluginLoadingStart && code <= kvecPluginLibraryLoading))
            start.push_back(code);
    const std::vector<quint16> expected = {kvecPluginLoadingStart,   kvecPluginLibraryLoading, kvecPluginLibraryLoading,
                                           kvecPluginLibraryLoading, kvecPluginLibraryLoading, kvecPluginLoadingDone,
                                           kvecSystemInitialized};
    EXPECT_EQ(start, expected);
    EXPECT_TRUE(splashOpenAtLoadingDone) << "only 8001 closes the splash";
    kvProcessEvents();
    EXPECT_TRUE(splash.isNull()) << "closed and freed at 8001";
}

TEST_F(MainWindowTest, FailedStartUpIsShownAndLeavesTheWindowUsable)
{
    kvgGodObject->SetPluginLoader([] { throw EkvError(QStringLiteral("The plug-ins folder cannot be read.")); });
    const auto unset = qScopeGuard([] { kvgGodObject->SetPluginLoader({}); });
    QPointer<TSplashForm> splash = ShowSplash();
    QObject::connect(Form.get(), &TMainForm::SystemInitializationFailed, splash.data(), &QWidget::close);
    int reconnections = 0;
    Form->SetReconnection([&] { ++reconnections; });
    TEventRecorder events;
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("The plug-ins folder cannot be read."), mrOk);
        Form->show();
        EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return script.Pending() == 0; }));
    }
    EXPECT_FALSE(Form->ReconnectTimer()->isActive()) << "no reconnection after a failed start";
    kvProcessEvents();
    EXPECT_EQ(reconnections, 0);
    EXPECT_EQ(events.Count(kvecSystemInitialized), 0);
    EXPECT_FALSE(Form->SystemInitialized());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    kvProcessEvents();
    EXPECT_TRUE(splash.isNull()) << "the splash does not stay up for ever";

    // Another database can still be chosen.
    DM_DB->Connect(fFolder, true);
    DM_DB->Disconnect(false);
    TkvDialogScript script;
    script.Expect(QStringLiteral("Select folder for database"), TkvPromptAnswer::Text(fFolder));
    Run("acConnectToLocalFolder");
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(Form->Ribbon()->VisibleTabCaptions().join(u'|').toStdString(), "Quote And Produce|Configure And Manage");
}

TEST_F(MainWindowTest, ASecondCopyEndsQuietlyWithoutAWindow)
{
    const QString runtime = QuillaryTest::NewTempFolder(QStringLiteral("runtime"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });

    TXJustOne held;
    held.SetCustomMutex(QStringLiteral("shell-test"));
    ASSERT_TRUE(held.Check());
    TXJustOne again;
    again.SetCustomMutex(QStringLiteral("shell-test"));
    again.SetTerminate(false);
    int told = 0;
    again.SetAlreadyExist([&] { ++told; });
    EXPECT_FALSE(again.Check());
    EXPECT_EQ(told, 1);
    TXJustOne otherName;
    otherName.SetCustomMutex(QStringLiteral("shell-test-copy"));
    EXPECT_TRUE(otherName.Check()) << "another file name is another program";

    // Two copies of the program itself: the first waits at its first-run
    // question (holding the lock), the second ends at once, silently.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QUILLARY_DATA_ROOT"), QuillaryTest::NewTempFolder(QStringLiteral("data")));
    env.insert(QStringLiteral("QUILLARY_CONFIG_ROOT"), QuillaryTest::NewTempFolder(QStringLiteral("config")));
    const QString exe = QuillaryTest::BinDir() + QStringLiteral("/quillary");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished(5000);
    });
    const QString lock = QDir(runtime).filePath(QStringLiteral("quillary.instance.lock"));
    // Each wait is for its event; the ceilings only end a test that hangs.
    QuillaryTest::WaitUntil([&] { return QFile::exists(lock) || first.state() == QProcess::NotRunning; });
    ASSERT_TRUE(QFile::exists(lock)) << first.exitCode() << " " << first.readAllStandardError().toStdString()
                                      << first.readAllStandardOutput().toStdString() << " in " << runtime.toStdString();
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(QuillaryTest::EventCeilingMS));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy goes on";
}

TEST_F(MainWindowTest, CaptionNamesShopUserModeAndCheckedOutCopy)
{
    EXPECT_EQ(Title(), Caption());
    TObjectRef<TQLboUser> nobody = AddUser(QStringLiteral("Pat"), QString(), plAdmin);
    TObjectRef<TQLboUser> mia = AddUser(QStringLiteral("Mia"), QStringLiteral("pw"), plAdmin);
    DM_DB->Disconnect(false);

    LoginAs(nobody);
    SystemSettings->ShopInfo()->SetCompanyName(QString());
    SystemSettings->Store();
    Form->UpdateCaption();
    EXPECT_EQ(Title(), Caption(" - [Multi-UserMode]")) << "a shop without a name yet";
    SystemSettings->ShopInfo()->SetCompanyName(QStringLiteral("Bright Signs"));
    SystemSettings->Store();
    EXPECT_EQ(Title(), Caption(" - Bright Signs - [Multi-UserMode]")) << "a user without a password";

    LoginAs(mia);
    EXPECT_EQ(Title(), Caption(" - Bright Signs - Mia - [Multi-UserMode]"));
    // The status bar says while the server's connection is taken up again.
    auto* connection = Form->findChild<QLabel*>(QStringLiteral("lblConnection"));
    ASSERT_NE(connection, nullptr);
    kvEventDispatcher->SendEvent(kvecServerLinkLost);
    EXPECT_EQ(connection->text(),
              QStringLiteral("Bright Signs - Mia - [Multi-UserMode] - Reconnecting to the multi-user server..."));
    kvEventDispatcher->SendEvent(kvecServerLinkRestored);
    EXPECT_EQ(connection->text(), QStringLiteral("Bright Signs - Mia - [Multi-UserMode]"));

    LoginAs(mia, cmSingleUser);
    EXPECT_EQ(Title(), Caption(" - Bright Signs - Mia - [Single-UserMode]"));
    SystemSettings->SetCheckedOut(true);
    SystemSettings->Store();
    EXPECT_EQ(Title(), Caption(" - Bright Signs - Mia - [Single-UserMode] - CHECKED OUT COPY"));

    SessionManager()->Logout();
    EXPECT_EQ(Title(), Caption());
    EXPECT_EQ(Form->Ribbon()->VisibleTabCaptions().join(u'|').toStdString(), "Connect");
}

TEST_F(MainWindowTest, PermissionLevelDecidesTheCommandsAndTheHandlersCheckAgain)
{
    const QStringList ruled = {"acSystemSettings", "acSetUpUsers",     "acImportQ1Data",   "acImportContacts",
                               "acManagePlugins",  "acPeople",         "acItems",          "acPurchaseOrders",
                               "acBackupRestore",  "acVendorDashboard"};
    const QStringList manager = {"acPeople", "acItems", "acPurchaseOrders", "acBackupRestore", "acVendorDashboard"};
    struct TCase
    {
        TkvUserPermissionLevel Level;
        QStringList Visible;
    };
    const TCase cases[] = {{plGeneralUser, {}}, {plManager, manager}, {plAdmin, ruled}};
    for (const TCase& c : cases) {
        TObjectRef<TQLboUser> user = AddUser(QStringLiteral("User%1").arg(int(c.Level)), QString(), c.Level);
        DM_DB->Disconnect(false);
        LoginAs(user, cmSingleUser);
        QStringList visible;
        for (const QString& name : ruled)
            if (Form->CommandVisible(name))
                visible << name;
        std::sort(visible.begin(), visible.end());
        QStringList expected = c.Visible;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(visible, expected) << "level " << int(c.Level);
        EXPECT_TRUE(Form->CommandVisible(QStringLiteral("acNewEstimate")));
        EXPECT_TRUE(Form->CommandVisible(QStringLiteral("acCheckInOut")));
        EXPECT_FALSE(Form->CommandVisible(QStringLiteral("acSwitchModes"))) << "a local database";
        SessionManager()->Logout();
    }

    // A hidden command's handler refuses when it is reached anyway.
    TObjectRef<TQLboUser> general = AddUser(QStringLiteral("Gene"), QString(), plGeneralUser);
    DM_DB->Disconnect(false);
    LoginAs(general, cmSingleUser);
    int ran = 0;
    for (const char* name : {"acSystemSettings", "acBackupRestore", "acVendorDashboard", "acCustomers"})
        Form->SetCommandHandler(QString::fromLatin1(name), [&] { ++ran; });
    TkvDialogScript script;
    for (const char* name : {"acSystemSettings", "acBackupRestore", "acVendorDashboard", "acCustomers"}) {
        script.Expect(TMainForm::NoPermissionMessage(), mrOk);
        Run(name);
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(MainWindowTest, CommandsWithoutTheirWindowsArePresentAndDisabled)
{
    for (const char* name : {"acNewEstimate", "acNewJob", "acCustomerDashboard", "acSystemSettings",
                             "acCustomers", "acReports"}) {
        QAction* action = Form->Command(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
    }
    // Links to a web site that is not set up lead nowhere: disabled, and
    // their tooltip says so.
    for (const char* name : {"acHomePage", "acDiscussionGroup", "acBusinessTips", "acOnlineHelp"}) {
        QAction* action = Form->Command(QString::fromLatin1(name));
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_EQ(action->toolTip(), TMainForm::NotAvailableHint()) << name;
    }
    // Help's "Online" menu holds the web site's pages and the update check.
    QMenu* online = Form->Command(QStringLiteral("acOnline"))->menu();
    ASSERT_NE(online, nullptr);
    QStringList entries;
    for (const QAction* entry : online->actions())
        entries << entry->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Great Business Tips!"), QStringLiteral("Quillary Home Page"),
                                    QStringLiteral("Discussion Group"), QStringLiteral("Online Help"),
                                    QStringLiteral("Check for updates...")}));
    // The platform's standard keys, shown beside the commands in menus.
    for (const auto& [name, key] : {std::pair{"acNewEstimate", QKeySequence::New}, {"acOpen", QKeySequence::Open},
                                    {"acFindTransactions", QKeySequence::Find}}) {
        QAction* action = Form->Command(QString::fromLatin1(name));
        EXPECT_EQ(action->shortcuts(), QKeySequence::keyBindings(key)) << name;
        EXPECT_TRUE(Form->actions().contains(action)) << name;
    }
    int opened = 0;
    Form->SetCommandHandler(QStringLiteral("acCustomerDashboard"), [&] { ++opened; });
    EXPECT_TRUE(Form->Command(QStringLiteral("acCustomerDashboard"))->isEnabled());
    Run("acCustomerDashboard");
    EXPECT_EQ(opened, 1);
    // Every command has a stable, unique object name.
    std::set<QString> names;
    for (QAction* action : Form->Commands())
        EXPECT_TRUE(names.insert(action->objectName()).second) << action->objectName().toStdString();
}

TEST_F(MainWindowTest, TheCloseKeyClosesTheActiveChildWindow)
{
    const QList<QKeySequence> close = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(close.isEmpty());
    QAction* action = Form->Command(QStringLiteral("acWindowClose"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcuts(), close);
    EXPECT_TRUE(Form->actions().contains(action));

    Form->SetStartUpEnabled(false);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    QPointer<QLineEdit> first = new QLineEdit;
    QPointer<QLineEdit> second = new QLineEdit;
    Form->AddChildWindow(first);
    Form->AddChildWindow(second);
    kvProcessEvents();
    // Each key the platform names for Close, typed where the user works.
    for (const QKeySequence& key : close) {
        auto* edit = new QLineEdit;
        Form->AddChildWindow(edit);
        Form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(edit->parentWidget()));
        edit->setFocus();
        kvProcessEvents();
        QTest::keySequence(edit, key);
        kvProcessEvents();
        EXPECT_EQ(Form->MdiArea()->subWindowList().size(), 2) << key.toString().toStdString();
    }
    // The active one goes, the other stays.
    Form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    second->setFocus();
    QTest::keySequence(second, close.first());
    kvProcessEvents();
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());
}

TEST_F(MainWindowTest, SingleUserCommandsRefuseInMultiUserMode)
{
    TObjectRef<TQLboUser> admin = AddUser(QStringLiteral("Ada"), QString(), plAdmin);
    DM_DB->Disconnect(false);
    LoginAs(admin);
    ASSERT_FALSE(SessionManager()->SingleUserMode());
    int ran = 0;
    const std::pair<const char*, QString> cases[] = {
        {"acSystemSettings", SingleUser(QStringLiteral("edit the system settings"))},
        {"acBackupRestore", SingleUser(QStringLiteral("backup or restore your database"))},
        {"acImportQ1Data", SingleUser(QStringLiteral("import data from Quillary 1"))},
        {"acHealthCheck", SingleUser(QStringLiteral("run the health checks"))},
    };
    TkvDialogScript script;
    for (const auto& [name, message] : cases) {
        Form->SetCommandHandler(QString::fromLatin1(name), [&] { ++ran; });
        script.Expect(message, mrOk);
        Run(name);
        EXPECT_EQ(script.Prompts().last().Type, mtError);
    }
    EXPECT_EQ(ran, 0);

    // Switching modes says so and shows it in the caption.
    script.Expect(kLockTaken, mrOk);
    Run("acSwitchModes");
    EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("[Single-UserMode]")));
    EXPECT_EQ(Form->Command(QStringLiteral("acSwitchModes"))->text(), QStringLiteral("Switch to multi-&user mode"));
    Run("acSystemSettings");
    EXPECT_EQ(ran, 1);
    script.Expect(kLockReleased, mrOk);
    Run("acSwitchModes");
    EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("[Multi-UserMode]")));
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(MainWindowTest, ClosingTheConnectionAsksAndChildWindowsMayRefuse)
{
    TObjectRef<TQLboUser> admin = AddUser(QStringLiteral("Ada"), QString(), plAdmin);
    DM_DB->Disconnect(false);
    LoginAs(admin, cmSingleUser);
    auto* child = new TStubbornChild;
    QPointer<QWidget> watched = child;
    Form->AddChildWindow(child);
    TkvDialogScript script;

    // Cancel leaves the connection and the windows open.
    script.Expect(kCloseQuestion, mrCancel);
    EXPECT_FALSE(Form->CloseConnection(true));
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(child->CloseQueries, 0);

    // A window that refuses keeps everything open, without a further word.
    script.Expect(kCloseQuestion, mrOk);
    EXPECT_FALSE(Form->CloseConnection(true));
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(Form->MdiArea()->subWindowList().size(), 1);

    // The close-all rule of a command, refused then agreed.
    int checkedOut = 0;
    Form->SetCommandHandler(QStringLiteral("acCheckInOut"), [&] { ++checkedOut; });
    script.Expect(kCloseAll, mrOk);
    Run("acCheckInOut");
    EXPECT_EQ(checkedOut, 0);
    script.Expect(kCloseAll, mrCancel);
    Run("acCheckInOut");
    EXPECT_EQ(checkedOut, 0);
    child->Agree = true;
    script.Expect(kCloseAll, mrOk);
    Run("acCheckInOut");
    EXPECT_EQ(checkedOut, 1);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(Form->MdiArea()->subWindowList().isEmpty());

    // Without windows the command asks nothing; Close Database asks nothing.
    Run("acCheckInOut");
    EXPECT_EQ(checkedOut, 2);
    Run("acCloseDatabase");
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(MainWindowTest, PreviousConnectionsKeepTheirOrderAndClearForGood)
{
    const QString second = QuillaryTest::NewTempFolder(QStringLiteral("second"));
    for (const QString& folder : {fFolder, second}) {
        DM_DB->Connect(folder, true);
        DM_DB->Disconnect(false);
    }
    TkvDialogScript script;
    for (const QString& folder : {fFolder, second}) {
        if (SessionManager()->IsLoggedIn())
            script.Expect(kCloseQuestion, mrOk);
        script.Expect(QStringLiteral("Select folder for database"), TkvPromptAnswer::Text(folder));
        Run("acConnectToLocalFolder");
    }
    EXPECT_EQ(Form->PreviousConnections().join(u'|').toStdString(), (second + u'|' + fFolder).toStdString());

    // The entry already open does nothing and asks nothing.
    QMenu* menu = Form->Command(QStringLiteral("DatabaseMRUListMenuItem"))->menu();
    menu->findChild<QAction*>(QStringLiteral("PreviousConnection0"))->trigger();
    EXPECT_EQ(script.Prompts().size(), 3);
    // Another moves to the top.
    script.Expect(kCloseQuestion, mrOk);
    menu->findChild<QAction*>(QStringLiteral("PreviousConnection1"))->trigger();
    EXPECT_EQ(SessionManager()->ConnectionInfo().PathToDatabase(), fFolder);
    EXPECT_EQ(Form->PreviousConnections().join(u'|').toStdString(), (fFolder + u'|' + second).toStdString());
    Run("acCloseDatabase");

    // The order comes back with the next window, read from the file.
    Form.reset();
    {
        TkvRegIniFile reread(TkvRegRoot::CurrentUser, RegGate->RegCU()->FileName(), RegGate->RegCU()->Path());
        EXPECT_EQ(reread.ReadString(QStringLiteral("Recent DB Connections"), QStringLiteral("Connection1"), {}),
                  fFolder);
    }
    Form = std::make_unique<TMainForm>();
    Form->LoadUIState();
    EXPECT_EQ(Form->PreviousConnections().join(u'|').toStdString(), (fFolder + u'|' + second).toStdString());

    // "Clear list" clears for good, also past the window's close.
    Run("acClearList");
    EXPECT_TRUE(Form->PreviousConnections().isEmpty());
    EXPECT_TRUE(Form->Ribbon()->Group(QStringLiteral("grpConnectionTools"))->isHidden());
    Form->close();
    Form = std::make_unique<TMainForm>();
    Form->LoadUIState();
    EXPECT_TRUE(Form->PreviousConnections().isEmpty());
}

TEST_F(MainWindowTest, RibbonFoldingIsRemembered)
{
    EXPECT_TRUE(Form->Ribbon()->ShowFullRibbon());
    Form->Ribbon()->SetShowFullRibbon(false);
    Form = std::make_unique<TMainForm>();
    Form->LoadUIState();
    EXPECT_FALSE(Form->Ribbon()->ShowFullRibbon());
    Form->Ribbon()->SetShowFullRibbon(true);
}

TEST_F(MainWindowTest, EveryStartSwitchesSkinsOffAndTheUserMayTurnThemOn)
{
    TkvRegIniFile* reg = RegGate->RegCU();
    const auto restore = qScopeGuard([reg] {
        reg->DeleteKey(QString(), QStringLiteral("SkinName"));
        reg->DeleteKey(QString(), QStringLiteral("UseSkins"));
        QApplication::setPalette(QApplication::style()->standardPalette());
    });
    const QColor plain = QApplication::style()->standardPalette().color(QPalette::Window);
    const QColor charcoal = TkvSkinController::SkinPalette(QStringLiteral("Charcoal")).color(QPalette::Window);
    ASSERT_NE(plain, charcoal);
    reg->WriteBool(QString(), QStringLiteral("UseSkins"), true);
    reg->WriteString(QString(), QStringLiteral("SkinName"), QStringLiteral("Charcoal"));

    Form->SetStartUpEnabled(false);
    Form->show();
    EXPECT_FALSE(reg->ReadBool(QString(), QStringLiteral("UseSkins"), true)) << "stored off, whatever it was";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), plain);
    QAction* themes = Form->Command(QStringLiteral("SkinsBtn"));
    ASSERT_NE(themes, nullptr);
    EXPECT_FALSE(themes->isChecked());
    EXPECT_FALSE(Form->CommandVisible(QStringLiteral("SkinsBtn"))) << "the Appearance group is hidden";
    auto* chooser = Form->findChild<QComboBox*>(QStringLiteral("dxSkinChooserGalleryItem1"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("Charcoal")) << "the skin name is kept";

    themes->trigger(); // "Use Themes" down
    EXPECT_TRUE(reg->ReadBool(QString(), QStringLiteral("UseSkins"), false));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), charcoal);
    const int white = chooser->findText(QStringLiteral("Office2013White"));
    ASSERT_GE(white, 0);
    chooser->setCurrentIndex(white);
    emit chooser->textActivated(chooser->currentText());
    EXPECT_EQ(reg->ReadString(QString(), QStringLiteral("SkinName"), {}), QStringLiteral("Office2013White"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));

    // The next start switches them off again.
    Form = std::make_unique<TMainForm>();
    Form->LoadUIState();
    EXPECT_FALSE(reg->ReadBool(QString(), QStringLiteral("UseSkins"), true));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), plain);
    EXPECT_EQ(reg->ReadString(QString(), QStringLiteral("SkinName"), {}), QStringLiteral("Office2013White"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, ACheckedOutCopyHidesItsFourCommandsForThatLoginOnly)
{
    TObjectRef<TQLboUser> admin = AddUser(QStringLiteral("Ada"), QString(), plAdmin);
    DM_DB->Disconnect(false);
    int notices = 0;
    Form->SetCheckedOutNotice([&] { ++notices; });
    const QStringList four = {"acSystemSettings", "acSetUpUsers", "acImportQ1Data", "acBackupRestore"};
    const auto visible = [&] {
        QStringList shown;
        for (const QString& name : four)
            if (Form->CommandVisible(name))
                shown << name;
        return shown.join(u',').toStdString();
    };

    LoginAs(admin, cmSingleUser);
    EXPECT_EQ(visible(), four.join(u',').toStdString());
    SystemSettings->SetCheckedOut(true);
    SystemSettings->Store();
    LoginAs(admin, cmSingleUser);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(visible(), "");
    int ran = 0;
    Form->SetCommandHandler(QStringLiteral("acSystemSettings"), [&] { ++ran; });
    {
        TkvDialogScript script;
        script.Expect(TMainForm::NoPermissionMessage(), mrOk);
        Run("acSystemSettings");
    }
    EXPECT_EQ(ran, 0);

    // The next login to a database that is no copy shows them again.
    SystemSettings->SetCheckedOut(false);
    SystemSettings->Store();
    LoginAs(admin, cmSingleUser);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(visible(), four.join(u',').toStdString());
}

TEST_F(MainWindowTest, ACancelledWelcomeWizardLogsOutAgain)
{
    TObjectRef<TQLboUser> admin = AddUser(QStringLiteral("Ada"), QString(), plAdmin);
    DM_DB->Disconnect(false);
    int wizards = 0;
    bool finish = false;
    Form->SetWelcomeWizard([&] {
        ++wizards;
        return finish;
    });
    LoginAs(admin, cmSingleUser);
    ASSERT_FALSE(SystemSettings->WelcomeWizardCompleted());
    kvProcessEvents();
    EXPECT_EQ(wizards, 1);
    EXPECT_FALSE(SessionManager()->IsLoggedIn()) << "cancelled";

    finish = true;
    LoginAs(admin, cmSingleUser);
    kvProcessEvents();
    EXPECT_EQ(wizards, 2);
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    SystemSettings->SetWelcomeWizardCompleted(true);
    SystemSettings->Store();
    LoginAs(admin, cmSingleUser);
    kvProcessEvents();
    EXPECT_EQ(wizards, 2) << "not asked once completed";
}

} // namespace
