/*
 * Runs the program's main window: it builds the commands and the ribbon, switches them between a
 * connected and a disconnected state, and follows the session through program events. The
 * constructor makes the connection flow and the plugin menus before the commands, and the commands
 * before the ribbon, because each step uses what the earlier ones made. The first show sets the
 * disconnected state and queues StartUp, which initializes the system and then starts the timer
 * that reconnects. From then on logins, logouts, lock changes and stored settings arrive in
 * ObserveEvent, and UpdateCaption and UpdateRibbonState read the state afresh from
 * SessionManager() instead of keeping a copy.
 */
#include "kvuiMainForm.h"

#include "kvMainCommands.h"
#include "kvConst.h"
#include "kvError.h"
#include "kvEvents.h"
#include "kvGodObject.h"
#include "kvHelpContextIDs.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvUpdateMessageDlg.h"
#include "kvuiAutoUpdateManagerDM.h"
#include "kvuiWebGateway.h"
#include "kvuiAboutForm.h"
#include "kvuiBasicChildForm.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiRibbon.h"
#include "kvuiSkinController.h"
#include "loDM_MRU_OpenList.h"
#include "loReconnectionController.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserSession.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <vector>

// The first main window built. As a QPointer it turns null when that window is destroyed, and a
// window built later can then take the place.
QPointer<TMainForm> MainForm;

namespace {

const QString kShowFullRibbon = QStringLiteral("ShowFullRibbon");

// Tab indexes for AddGroup, SetTabVisible and SetCurrentTab. They hold only as long as BuildRibbon
// adds the tabs in this order.
enum { TabConnect = 0, TabQuoteAndProduce = 1, TabConfigureAndManage = 2 };

// aWork completes the sentence after "to", so callers pass a verb phrase such as "edit the system
// settings".
QString SingleUserMessage(const QString& aWork)
{
    return QStringLiteral("You must be in single-user mode to %1.  To switch to single-user mode click the "
                          "application button in the top-left of Quillary, and select \"Switch to Single-User "
                          "mode.\"")
        .arg(aWork);
}

// Opens a page of the maker's web site (the address the update check uses)
// through the web gateway, which may ask first.
void SurfToSite(const QString& aPath)
{
    const QString site = TkvURLGetter::SiteAddress();
    if (site.isEmpty()) {
        DialogService->ShowMessage(QCoreApplication::translate(
            "TMainForm", "No web site is set up for this program (the update check's site address)."));
        return;
    }
    QString url = site;
    // The paths passed in start with a slash, so those at the end of the site address are cut
    // first: an address ending in "/" with "/blog/" keeps one slash between them, not two.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    if (WebGate)
        WebGate->SurfTo(url + aPath);
}

// Lays the child windows out one beside the other (Qt::Horizontal) or one
// above the other (Qt::Vertical), each as long as the area.
void TileChildren(QMdiArea* aArea, Qt::Orientation aOrientation)
{
    // Hidden and minimized children are left where they are and take no share of the area.
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : aArea->subWindowList(QMdiArea::CreationOrder))
        if (child->isVisible() && !child->isMinimized())
            children << child;
    if (children.isEmpty())
        return;
    const QRect area = aArea->viewport()->rect();
    const int count = int(children.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = children.at(i);
        // A maximized child has to return to its normal state before a geometry of its own can
        // take effect.
        child->showNormal();
        if (aOrientation == Qt::Horizontal) {
            // Whole-number division: an area 1000 wide with 3 children gives widths of 333 at 0,
            // 333 and 666, and the last pixel stays free. The heights below work the same way.
            const int width = area.width() / count;
            child->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            child->setGeometry(0, i * height, area.width(), height);
        }
    }
}

// The desktop's calculator program; empty when there is none.
QString DesktopCalculator()
{
    // Tried in this order; the first one found on the search path wins. An empty answer makes
    // BuildCommands mark acCalculator as not available.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace

// The command registry gets the user's level and the checked-out state as functions instead of
// values, because both change with each login while the registry lives as long as the window.
TMainForm::TMainForm(QWidget* aParent)
    : QMainWindow(aParent)
    , fCommands(this, &TMainForm::LoggedInLevel, [this] { return IsCheckedOutCopy(); })
    , fSkinController(std::make_unique<TkvSkinController>())
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(800, 560);
    fRibbon = new TkvRibbon(this);
    setMenuWidget(fRibbon);
    fMdiArea = new QMdiArea(this);
    fMdiArea->setObjectName(QStringLiteral("MdiArea"));
    fMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(fMdiArea);
    // Has to exist before BuildCommands and BuildRibbon, which take the previous connections menu
    // and the server list from it.
    fConnection = std::make_unique<TkvConnectionFlow>(this, fMdiArea, fCommands);
    fPluginMenus = std::make_unique<TkvPluginMenus>(this, fCommands, fRibbon, &TMainForm::LoggedInLevel,
                                                    [this] { return IsCheckedOutCopy(); });
    // The connection, also where the window's caption is not shown.
    lblConnection = new QLabel(this);
    lblConnection->setObjectName(QStringLiteral("lblConnection"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(lblConnection, 1);
    // Child windows find the area through this static pointer. The destructor clears it again, but
    // only if it still names this window's area.
    TBasicChildForm::SetMainMdiArea(fMdiArea);
    connect(fMdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* aSub) { CloseKeyIsTheWindowMenus(aSub); });

    fReconnectTimer.setObjectName(QStringLiteral("ReconnectTimer"));
    // A single short delay, started at the end of StartUp, so that the reconnection runs from the
    // event loop after StartUp has returned.
    fReconnectTimer.setInterval(50);
    fReconnectTimer.setSingleShot(true);
    connect(&fReconnectTimer, &QTimer::timeout, this, [this] { ReconnectTimerTimer(); });

    BuildCommands();
    BuildRibbon();
    kvApplyFormConventions(this);
    // Made after the commands and the ribbon, because an event may arrive from here on and its
    // handlers use both.
    fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
    UpdateCaption();
    if (!MainForm)
        MainForm = this;
}

TMainForm::~TMainForm()
{
    // The observer goes first: an event sent while the other members are being destroyed would
    // otherwise still reach this window.
    fEventObserver.reset();
    if (TBasicChildForm::MainMdiArea() == fMdiArea)
        TBasicChildForm::SetMainMdiArea(nullptr);
}

// --- commands

std::optional<TkvUserPermissionLevel> TMainForm::LoggedInLevel()
{
    // No value means that nobody is logged in, which is not the same as a low level:
    // ApplyPermissions then changes nothing.
    if (!SessionManager()->IsLoggedIn())
        return std::nullopt;
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel();
    // A session without a user object still gets a level, that of a general user.
    return plGeneralUser;
}

bool TMainForm::IsCheckedOutCopy() const
{
    return SessionManager()->IsLoggedIn() && SystemSettings && SystemSettings->CheckedOut();
}

bool TMainForm::CommandVisible(const QString& aObjectName) const
{
    QAction* action = Command(aObjectName);
    if (!action || !action->isVisible())
        return false;
    // An action can be visible while the ribbon group with its button is hidden, so the group
    // decides where there is one. isHidden is asked because it tells only of an explicit hide: a
    // group on a tab that is not in front still counts as shown. A command without a ribbon button
    // goes by the action alone.
    for (QObject* widget : action->associatedObjects())
        if (auto* button = qobject_cast<QWidget*>(widget))
            if (auto* group = qobject_cast<TkvRibbonGroup*>(button->parentWidget()))
                return !group->isHidden();
    return true;
}

// Answers whether the command may go on, and tells the user why when it may not, so a caller only
// has to stop on false.
bool TMainForm::SingleUserRule(const QString& aWork)
{
    if (SessionManager()->SingleUserMode())
        return true;
    DialogService->MessageDlg(SingleUserMessage(aWork), mtError, mbOK);
    return false;
}

// Asks nothing when no child window is open. Otherwise both a Cancel here and a failure to close
// the children give false, and the command must not run.
bool TMainForm::CloseAllRule()
{
    if (fMdiArea->subWindowList().isEmpty())
        return true;
    if (DialogService->MessageDlg(tr("All windows must be closed to perform this operation.  Proceed?"),
                                  mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    return CloseAllChildWindows();
}

// Declares the commands first, then adds what this window supplies to them by name. A handler does
// the command's work, while a gate only answers whether the command may go on. Since everything is
// looked up by object name, the declaration has to come before the rest.
void TMainForm::BuildCommands()
{
    kvDeclareMainCommands(fCommands, this);
    auto handler = [this](const char* aName, std::function<void()> aHandler) {
        SetCommandHandler(QString::fromLatin1(aName), std::move(aHandler));
    };
    auto gate = [this](const char* aName, TkvCommandRegistry::TGate aGate) {
        fCommands.SetGate(QString::fromLatin1(aName), std::move(aGate));
    };
    // A command that only opens a menu gets no handler here, so it is enabled by hand.
    auto withMenu = [this](const char* aName, QMenu* aMenu) {
        QAction* action = Command(QString::fromLatin1(aName));
        action->setMenu(aMenu);
        action->setEnabled(true);
    };

    // Connection.
    handler("acNewDatabase", [this] { fConnection->NewDatabase(); });
    handler("acConnectToLocalFolder", [this] { fConnection->ConnectToLocalFolder(); });
    handler("acConnectToServer", [this] { fConnection->ConnectToServer(); });
    handler("acConnectToSelectedServer", [this] { fConnection->ConnectToSelectedServer(); });
    handler("acRescanNetwork", [this] { fConnection->ScanForServers(); });
    handler("acCloseDatabase", [this] { CloseConnection(false); });
    handler("acSwitchModes", [] { TkvConnectionFlow::SwitchModes(); });
    handler("acSwitchUser", [this] { fConnection->SwitchUser(); });
    handler("acClearList", [this] { ClearPreviousConnections(); });
    handler("SkinsBtn", [this] { SkinsBtnClick(); });
    Command(QStringLiteral("SkinsBtn"))->setCheckable(true);
    // The gate does the closing itself: a false from CloseConnection keeps the restore from
    // starting while the database is still in use.
    gate("acRestoreBackupFile", [this] { return CloseConnection(true); });
    // Goes through closeEvent, so leaving by the menu asks the same questions as closing the
    // window.
    handler("acExit", [this] { close(); });
    gate("acHealthCheck", [] { return SingleUserRule(QStringLiteral("run the health checks")); });
    handler("acRecordingSize", [this] { SetRecordingSize(); });
    withMenu("DatabaseMRUListMenuItem", fConnection->PreviousConnectionsMenu());
    fOpenDatabaseMenu = new QMenu(tr("Open Database"), this);
    fOpenDatabaseMenu->setObjectName(QStringLiteral("OpenDatabaseMenu"));
    fOpenDatabaseMenu->addAction(Command(QStringLiteral("acConnectToLocalFolder")));
    fOpenDatabaseMenu->addAction(Command(QStringLiteral("acConnectToServer")));
    fOpenDatabaseMenu->addSection(tr("Previously Used Databases"));
    // This is the same menu object that DatabaseMRUListMenuItem opens, so a change to the list
    // shows in both places.
    fOpenDatabaseMenu->addMenu(fConnection->PreviousConnectionsMenu());
    withMenu("acOpenDatabase", fOpenDatabaseMenu);
    withMenu("acQAOpenDatabase", fOpenDatabaseMenu);

    // The menus built at run time.
    QuickQuoteMenu()->addAction(Command(QStringLiteral("acLineItemGroup")));
    QuickQuoteMenu()->addAction(Command(QStringLiteral("acManagePlugins")));
    withMenu("acQuickQuote", QuickQuoteMenu());
    withMenu("acPluginItems", PluginItemsMenu());
    // Only the menu is set; unlike the commands given to withMenu, this one keeps the enabled
    // state it has.
    Command(QStringLiteral("acReports"))->setMenu(ReportsMenu());

    // Help.
    handler("acHomePage", [] { SurfToSite(QStringLiteral("/")); });
    handler("acDiscussionGroup", [] { SurfToSite(QStringLiteral("/support/index.php?pg=forums")); });
    handler("acBusinessTips", [] { SurfToSite(QStringLiteral("/blog/")); });
    handler("acOnlineHelp", [] { SurfToSite(QStringLiteral("/go/kbase/")); });
    // The pages of the web site, and the update check, in one menu.
    auto* online = new QMenu(tr("Online"), this);
    online->setObjectName(QStringLiteral("OnlineMenu"));
    for (const char* name : {"acBusinessTips", "acHomePage", "acDiscussionGroup", "acOnlineHelp", "acCheckForUpdates"})
        online->addAction(Command(QString::fromLatin1(name)));
    withMenu("acOnline", online);
    handler("acCheckForUpdates", [this] { CheckForUpdates(false); });
    handler("acAbout", [] {
        auto about = std::unique_ptr<TAboutForm>(kvNewForm<TAboutForm>());
        about->GoModal(poScreenCenter, false);
    });
    // The user guide's contents; links to the web site lead nowhere until a
    // site address is set up.
    handler("acHelpContents", [] { TBasicForm::ShowHelp(kvHelpContextIDs::HC_CONTENTS); });
    TBasicForm::DisableWithoutHelp(Command(QStringLiteral("acHelpContents")));
    if (TkvURLGetter::SiteAddress().isEmpty())
        for (const char* name : {"acHomePage", "acDiscussionGroup", "acBusinessTips", "acOnlineHelp"})
            SetNotAvailable(QString::fromLatin1(name));
    // The calculator is the desktop's, when it has one.
    const QString calculator = DesktopCalculator();
    // The handler holds its own copy of the path, as it runs long after this function has
    // returned. The calculator is started detached, so it does not close with the program.
    if (calculator.isEmpty())
        SetNotAvailable(QStringLiteral("acCalculator"));
    else
        handler("acCalculator", [calculator] { QProcess::startDetached(calculator, {}); });

    // The window's rules of the administration commands.
    gate("acSystemSettings", [] { return SingleUserRule(QStringLiteral("edit the system settings")); });
    // The order matters: in multi-user mode the first rule fails, and the user is not asked to
    // close windows for a command that cannot run. The backup command below does the same.
    gate("acImportQ1Data",
         [this] { return SingleUserRule(QStringLiteral("import data from Quillary 1")) && CloseAllRule(); });
    gate("acBackupRestore",
         [this] { return SingleUserRule(QStringLiteral("backup or restore your database")) && CloseAllRule(); });
    gate("acCheckInOut", [this] { return CloseAllRule(); });

    // The window list and the standard window commands.
    fWindowsMenu = new QMenu(tr("Windows"), this);
    fWindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
    // Filled anew each time it opens, so nothing has to keep the list in step as child windows
    // come, go or change their titles.
    connect(fWindowsMenu, &QMenu::aboutToShow, this, [this] { RebuildWindowsMenu(); });
    handler("acWindowClose", [this] { fMdiArea->closeActiveSubWindow(); });
    handler("acWindowCascade", [this] { fMdiArea->cascadeSubWindows(); });
    // The orientations look crossed but fit TileChildren: horizontal tiles are wide strips stacked
    // from top to bottom, which is its Qt::Vertical, and vertical tiles stand side by side.
    handler("acWindowTileHorizontal", [this] { TileChildren(fMdiArea, Qt::Vertical); });
    handler("acWindowTileVertical", [this] { TileChildren(fMdiArea, Qt::Horizontal); });
}

void TMainForm::BuildRibbon()
{
    auto add = [this](TkvRibbonGroup* aGroup, const char* aName) { aGroup->AddAction(Command(QString::fromLatin1(aName))); };

    // The order of these three calls gives the tabs the indexes 0, 1 and 2 named in the enum
    // above.
    fRibbon->AddTab(QStringLiteral("tabConnect"), tr("Connect"));
    fRibbon->AddTab(QStringLiteral("tabQuoteAndProduce"), tr("Quote And Produce"));
    fRibbon->AddTab(QStringLiteral("tabConfigureAndManage"), tr("Configure And Manage"));

    TkvRibbonGroup* group = fRibbon->AddGroup(TabConnect, QStringLiteral("grpLocalDatabaseConnection"),
                                              tr("Local Database Connection"));
    add(group, "acNewDatabase");
    add(group, "acConnectToLocalFolder");
    group = fRibbon->AddGroup(TabConnect, QStringLiteral("grpMultiUserServerConnection"),
                              tr("Multi User Server Connection"));
    auto* serverBox = new QWidget;
    auto* serverColumn = new QVBoxLayout(serverBox);
    serverColumn->setContentsMargins(0, 0, 0, 0);
    auto* serverLabel = new QLabel(tr("Server to connect to"), serverBox);
    serverLabel->setBuddy(fConnection->ServerList());
    serverColumn->addWidget(serverLabel);
    serverColumn->addWidget(fConnection->ServerList());
    serverColumn->addStretch(1);
    group->AddWidget(serverBox);
    add(group, "acRescanNetwork");
    add(group, "acConnectToSelectedServer");
    group = fRibbon->AddGroup(TabConnect, QStringLiteral("grpConnectionTools"), tr("Connection Tools"));
    add(group, "DatabaseMRUListMenuItem");
    group = fRibbon->AddGroup(TabConnect, QStringLiteral("grpConnectHelp"), tr("Help"));
    add(group, "acAbout");
    add(group, "acCheckForUpdates");

    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpQuote"), tr("Quote"));
    for (const char* name : {"acQuickQuote", "acNewEstimate", "acNewJob", "acOpen", "acFindTransactions",
                             "acJobTimer", "acCalculator"})
        add(group, name);
    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpDashboards"), tr("Dashboards"));
    add(group, "acCustomerDashboard");
    add(group, "acVendorDashboard");
    // The doubled ampersand shows as a single one; a lone one would be taken as the mark of a
    // shortcut letter.
    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpListsAndPurchasing"), tr("Lists && Purchasing"));
    add(group, "acPeople");
    add(group, "acItems");
    add(group, "acPurchaseOrders");
    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpReports"), tr("Reports"));
    add(group, "acReports");
    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpQuillaryOnline"), tr("Quillary Online"));
    add(group, "acHomePage");
    add(group, "acDiscussionGroup");
    group = fRibbon->AddGroup(TabQuoteAndProduce, QStringLiteral("grpHelp"), tr("Help"));
    add(group, "acHelpContents");
    add(group, "acOnline");
    add(group, "acAbout");

    group = fRibbon->AddGroup(TabConfigureAndManage, QStringLiteral("grpAdminTools"), tr("Admin Tools"));
    for (const char* name : {"acSystemSettings", "acSetUpUsers", "acImportQ1Data", "acImportContacts"})
        add(group, name);
    group = fRibbon->AddGroup(TabConfigureAndManage, QStringLiteral("grpUserTools"), tr("User Tools"));
    add(group, "acBackupRestore");
    add(group, "acCheckInOut");
    // Skins stay off in the program as shipped: the group is hidden.
    group = fRibbon->AddGroup(TabConfigureAndManage, QStringLiteral("grpAppearance"), tr("Appearance"));
    add(group, "SkinsBtn");
    fSkinChooser = new QComboBox(group);
    fSkinChooser->setObjectName(QStringLiteral("dxSkinChooserGalleryItem1"));
    fSkinChooser->setAccessibleName(tr("Skin"));
    fSkinChooser->addItems(TkvSkinController::SkinNames());
    // textActivated comes only from a choice by the user, so LoadUIState can set the chooser's
    // text without running SkinChanged.
    connect(fSkinChooser, &QComboBox::textActivated, this, kvGuarded([this](const QString& aName) { SkinChanged(aName); }));
    group->AddWidget(fSkinChooser);
    // The group is hidden, not left out, because LoadUIState still sets the state of the button
    // and the chooser.
    group->hide();

    kvSetMainCommandIcons(fCommands, style());

    // Comes after the groups and their icons are in place, since both bear on the height a page
    // needs.
    fRibbon->FitPagesHeight();

    QMenu* app = fRibbon->ApplicationMenu();
    // The menu's first entry so far. The commands are inserted before it and so stand above it in
    // the order of the list; were the menu empty, the null here would make Qt append them instead.
    QAction* pane = app->actions().value(0);
    for (const char* name : {"acNewDatabase", "acOpenDatabase", "acCloseDatabase", "acSwitchModes", "acSwitchUser",
                             "acNewEstimate", "acNewJob", "acRestoreBackupFile", "acExit", "acHealthCheck",
                             "acRecordingSize"})
        app->insertAction(pane, Command(QString::fromLatin1(name)));
    QAction* window = app->insertMenu(pane, new QMenu(tr("Window"), app));
    window->setObjectName(QStringLiteral("acWindowMenu"));
    window->menu()->setObjectName(QStringLiteral("WindowMenu"));
    window->menu()->addMenu(fWindowsMenu);
    for (const char* name : {"acWindowClose", "acWindowCascade", "acWindowTileHorizontal", "acWindowTileVertical"})
        window->menu()->addAction(Command(QString::fromLatin1(name)));
    app->insertSeparator(pane);
    // The health check shows while Shift is held as the menu opens; the
    // size for recording videos while Ctrl is held, nobody is logged in and
    // the window is not maximised (else it keeps its visibility).
    connect(app, &QMenu::aboutToShow, this, [this] {
        // Asks for the keys held at this moment; keyboardModifiers() would give the state as of
        // the last event the program received.
        const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
        Command(QStringLiteral("acHealthCheck"))->setVisible(keys & Qt::ShiftModifier);
        QAction* recording = Command(QStringLiteral("acRecordingSize"));
        if (!(keys & Qt::ControlModifier))
            recording->setVisible(false);
        else if (!SessionManager()->IsLoggedIn() && !isMaximized())
            recording->setVisible(true);
    });
    // Both start hidden; from then on the menu decides about them each time it opens.
    Command(QStringLiteral("acHealthCheck"))->setVisible(false);
    Command(QStringLiteral("acRecordingSize"))->setVisible(false);

    fQADBConnected = fRibbon->AddQuickAccessBar(QStringLiteral("QADBConnected"));
    fQADBConnected->addAction(Command(QStringLiteral("acNewEstimate")));
    fQADBConnected->addAction(Command(QStringLiteral("acNewJob")));
    fQADBConnected->addAction(Command(QStringLiteral("acOpen")));
    fQADBDisconnected = fRibbon->AddQuickAccessBar(QStringLiteral("QADBDisconnected"));
    // A command of its own with the same menu as acOpenDatabase, because both ribbon states hide
    // acOpenDatabase and this button has to stay usable while disconnected.
    fQADBDisconnected->addAction(Command(QStringLiteral("acQAOpenDatabase")));

    connect(fRibbon, &TkvRibbon::RecentItemChosen, this, [this](int aIndex) { OpenRecentDocument(aIndex); });
    // Stored as soon as the user switches it; LoadUIState reads it back at the next start.
    connect(fRibbon, &TkvRibbon::ShowFullRibbonChanged, this, [](bool aShow) {
        if (RegGate)
            RegGate->RegCU()->WriteBool(QString(), kShowFullRibbon, aShow);
    });
}

// --- start-up

void TMainForm::showEvent(QShowEvent* aEvent)
{
    QMainWindow::showEvent(aEvent);
    // Qt sends a show event each time the window is shown again, but the start-up may run only
    // once.
    if (fFirstShowDone)
        return;
    fFirstShowDone = true;
    SetDisconnectedRibbon();
    LoadUIState();
    // Queued, so that the show event has ended and the window is on the screen before the system
    // is initialized. With fStartUpEnabled off the window shows without any of that.
    if (fStartUpEnabled)
        QMetaObject::invokeMethod(this, [this] { StartUp(); }, Qt::QueuedConnection);
}

void TMainForm::StartUp()
{
    // Paints at once, because the initialization below holds up the event loop and with it the
    // normal painting.
    repaint();
    QString failure;
    const bool ok = kvRunGuarded([&] {
        // The inner catch only keeps the message for the signal below and throws on, so the guard
        // still handles the error and returns false.
        try {
            kvgGodObject->InitializeSystem();
        } catch (const std::exception& e) {
            failure = kvErrorMessage(e);
            throw;
        }
    });
    if (!ok) {
        // The window stays disconnected and usable for choosing a database.
        emit SystemInitializationFailed(failure);
        return;
    }
    fSystemInitialized = true;
    // Has an effect only if the initialization has already logged somebody in.
    ApplyPermissions();
    fReconnectTimer.start();
}

void TMainForm::ReconnectTimerTimer()
{
    fReconnectTimer.stop();
    kvRunGuarded([this] {
        // A function set in fReconnect replaces the standard controller completely.
        if (fReconnect) {
            fReconnect();
            return;
        }
        TReconnectionController controller;
        controller.Execute();
    });
}

void TMainForm::keyPressEvent(QKeyEvent* aEvent)
{
    // Only F1 by itself opens the help here; with a modifier held the key goes on to the base
    // class.
    if (aEvent->key() == Qt::Key_F1 && aEvent->modifiers() == Qt::NoModifier) {
        kvGuarded([] { TBasicForm::ShowHelp(kvHelpContextIDs::HC_MAIN_WINDOW); })();
        return;
    }
    QMainWindow::keyPressEvent(aEvent);
}

void TMainForm::closeEvent(QCloseEvent* aEvent)
{
    // A child window that refuses to close (Cancel at its save question)
    // keeps the program running, its edits and the session with it.
    bool closed = true;
    // The list of previous connections is saved before anything is closed. CloseConnection comes
    // first, and when it refuses, the children are not asked to close. closed starts as true and
    // changes only when both calls have answered, so an error that ends this block early does not
    // hold the window open.
    kvRunGuarded([&] {
        SavePreviousConnections();
        closed = CloseConnection(false) && CloseAllChildWindows();
    });
    if (closed)
        aEvent->accept();
    else
        aEvent->ignore();
}

// --- events

void TMainForm::ObserveEvent(const TkvEvent& aEvent)
{
    switch (aEvent.Code()) {
    case kvecLoggedIn:
    case kvecLoginFailed:
    case kvecLoggedOut:
        HandleSessionEvent(aEvent);
        break;
    case kvecExclusiveLockTaken:
    case kvecExclusiveLockReleased:
        HandleLockEvent(aEvent);
        break;
    case kvecRecentDocumentsChanged:
        RefreshRecentDocumentsPane();
        break;
    case kvecServerLinkLost:
    case kvecServerLinkRestored:
        // One flag serves both events: lost sets it and restored clears it. UpdateCaption turns it
        // into the note in the status bar.
        fServerLinkLost = aEvent.Code() == kvecServerLinkLost;
        UpdateCaption();
        break;
    case kvecObjectStored:
        // The caption takes the shop's name and the checked-out mark from the system settings, so
        // storing them refreshes the display. Other stored objects are ignored.
        if (aEvent.InstantObjectInfo().InstantClassName == QLatin1String("TQLboSystemSettings"))
            UpdateRibbonState();
        break;
    default:
        break;
    }
}

void TMainForm::HandleSessionEvent(const TkvEvent& aEvent)
{
    // A login goes through these steps in order. A failed login takes neither branch and only
    // refreshes the caption and the ribbon at the end.
    if (aEvent.Code() == kvecLoggedIn) {
        ApplyPermissions();
        UpdateSwitchModesVisibility();
        MergePluginMenus();
        // Repeated on purpose: the merge above can bring in commands that the first pass did not
        // know, and they need the user's level applied too.
        ApplyPermissions();
        fPluginMenus->ApplyCheckedOutPluginItems();
        update();
        ApplyCheckedOutCopyRestrictions();
        fConnection->MovePreviousConnectionToTop(SessionManager()->ConnectionInfo().PathToDatabase());
        // Only queues the wizard, so the steps below still run before it appears.
        RunWelcomeWizardIfNeeded();
        if (TkvAutoUpdateMgr::CheckConfigured())
            CheckForUpdates(true);
        RefreshRecentDocumentsPane();
    } else if (aEvent.Code() == kvecLoggedOut) {
        ApplyPermissions();
    }
    UpdateCaption();
    UpdateRibbonState();
}

void TMainForm::HandleLockEvent(const TkvEvent& aEvent)
{
    if (aEvent.Code() == kvecExclusiveLockTaken)
        DialogService->ShowMessage(tr("You are now the only user who can use this database until you disconnect or "
                                      "release your lock on the database."));
    else
        DialogService->ShowMessage(
            tr("You have released your lock on the database.  Other users may now connect to the database."));
    // The lock changes the mode, which shows both in the caption and in the text of acSwitchModes.
    UpdateCaption();
    UpdateRibbonState();
}

// --- state

void TMainForm::UpdateCaption()
{
    // Adds the parts one by one while somebody is logged in: shop, user, mode and the checked-out
    // mark. With a shop called Shop and a user called User the caption ends in " - Shop - User -
    // [Multi-UserMode]".
    QString caption = QStringLiteral("Quillary ") + VERSION_STRING;
    TSessionManager* sessions = SessionManager();
    if (sessions->IsLoggedIn()) {
        // A shop without a name yet leaves no empty " -  - " in the caption.
        if (SystemSettings && SystemSettings->ShopInfo()
            && !SystemSettings->ShopInfo()->CompanyName().trimmed().isEmpty())
            caption += QStringLiteral(" - ") + SystemSettings->ShopInfo()->CompanyName();
        TQLboUserSession* session = sessions->UserSession();
        // A user without a password is not named in the caption.
        if (TQLboUser* user = session ? session->User() : nullptr; user && user->HasPassword())
            caption += QStringLiteral(" - ") + user->UniqueListName();
        caption += sessions->SingleUserMode() ? QStringLiteral(" - [Single-UserMode]")
                                              : QStringLiteral(" - [Multi-UserMode]");
        if (IsCheckedOutCopy())
            caption += QStringLiteral(" - CHECKED OUT COPY");
    }
    setWindowTitle(caption);
    // The status bar shows the caption without the program's name and version. While nobody is
    // logged in the caption ends right after the version, the prefix with its " - " does not
    // match, and the label reads "Not connected".
    const QString prefix = QStringLiteral("Quillary ") + VERSION_STRING + QStringLiteral(" - ");
    QString connection = caption.startsWith(prefix) ? caption.mid(prefix.size()) : tr("Not connected");
    // A lost link is noted in the status bar only; the caption keeps showing the session.
    if (fServerLinkLost && sessions->IsLoggedIn())
        connection += tr(" - Reconnecting to the multi-user server...");
    lblConnection->setText(connection);
}

// Brings the caption, reports menu, ribbon and items menu in line with the session. Each call also
// brings a tab to the front, Quote And Produce when connected and Connect when not, so calling it
// moves the user there.
void TMainForm::UpdateRibbonState()
{
    UpdateCaption();
    fPluginMenus->BuildReportsMenu();
    if (SessionManager()->IsLoggedIn())
        SetConnectedRibbon();
    else
        SetDisconnectedRibbon();
    QAction* switchModes = Command(QStringLiteral("acSwitchModes"));
    // The text names the mode the command leads to, not the one in force.
    switchModes->setText(SessionManager()->SingleUserMode() ? tr("Switch to multi-&user mode")
                                                            : tr("Switch to single-&user mode"));
    if (SessionManager()->IsLoggedIn())
        BuildItemsMenu();
}

void TMainForm::SetDisconnectedRibbon()
{
    fRibbon->setUpdatesEnabled(false);
    // Turns the painting on again however the function is left, also by an exception; otherwise
    // the ribbon would stay frozen.
    const auto done = qScopeGuard([this] { fRibbon->setUpdatesEnabled(true); });
    fRibbon->ShowQuickAccessBar(fQADBDisconnected);
    fConnection->ScanForServers();
    fRibbon->Group(QStringLiteral("grpConnectionTools"))->setVisible(fConnection->PreviousConnectionsShown());
    fRibbon->Group(QStringLiteral("grpLocalDatabaseConnection"))->show();
    for (const char* name : {"acCloseDatabase", "acNewEstimate", "acNewJob", "acOpenDatabase", "acSwitchModes"})
        Command(QString::fromLatin1(name))->setVisible(false);
    Command(QStringLiteral("acRestoreBackupFile"))->setVisible(true);
    // Hides the tabs by count instead of by name, then shows Connect alone.
    for (int tab = 0; tab < fRibbon->TabCount(); ++tab)
        fRibbon->SetTabVisible(tab, false);
    fRibbon->SetTabCaption(TabConnect, tr("Connect"));
    fRibbon->SetTabVisible(TabConnect, true);
    fRibbon->SetCurrentTab(TabConnect);
}

void TMainForm::SetConnectedRibbon()
{
    fRibbon->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { fRibbon->setUpdatesEnabled(true); });
    fRibbon->ShowQuickAccessBar(fQADBConnected);
    for (int tab = 0; tab < fRibbon->TabCount(); ++tab)
        fRibbon->SetTabVisible(tab, true);
    fRibbon->SetCurrentTab(TabQuoteAndProduce);
    for (const char* name : {"acCloseDatabase", "acNewEstimate", "acNewJob"})
        Command(QString::fromLatin1(name))->setVisible(true);
    Command(QStringLiteral("acRestoreBackupFile"))->setVisible(false);
    Command(QStringLiteral("acOpenDatabase"))->setVisible(false);
    // Hidden last, after another tab has been brought to the front, so the tab being hidden is not
    // the current one.
    fRibbon->SetTabVisible(TabConnect, false);
}

// Runs at login. SetConnectedRibbon does not touch this command, so the answer stands until
// SetDisconnectedRibbon hides it again.
void TMainForm::UpdateSwitchModesVisibility()
{
    Command(QStringLiteral("acSwitchModes"))
        ->setVisible(SessionManager()->IsLoggedIn() && !SessionManager()->IsLocalSession());
}

void TMainForm::ApplyPermissions()
{
    // With nobody logged in nothing is changed, and the commands keep the state of the last pass.
    if (const auto level = LoggedInLevel())
        SetPermissionLevel(*level);
}

void TMainForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    fCommands.ApplyLevel(aLevel);
    // Whole groups follow the level as well, so that no empty frame is left where the commands are
    // hidden. The levels are compared by order, which the enum's values must keep.
    fRibbon->Group(QStringLiteral("grpAdminTools"))->setVisible(aLevel >= plAdmin);
    fRibbon->Group(QStringLiteral("grpListsAndPurchasing"))->setVisible(aLevel >= plManager);
    // This group exists only once AddDebugGroup has run, hence the check.
    if (TkvRibbonGroup* debug = fRibbon->Group(QStringLiteral("grpDebug")))
        debug->setVisible(aLevel >= plAdmin);
}

void TMainForm::ApplyCheckedOutCopyRestrictions()
{
    // The commands themselves are hidden by the permission pass, which knows
    // the copy; a later login to another database shows them again.
    if (!IsCheckedOutCopy())
        return;
    // An optional notice, shown before the commands are restricted.
    if (fCheckedOutNotice)
        fCheckedOutNotice();
    SetPermissionLevel(LoggedInLevel().value_or(plGeneralUser));
}

void TMainForm::RunWelcomeWizardIfNeeded()
{
    if (!fWelcomeWizard || !SystemSettings || SystemSettings->WelcomeWizardCompleted())
        return;
    // After the login has finished: a cancel logs out, which must not
    // happen inside the login that sent this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            kvRunGuarded([this] {
                // Time has passed since the call was queued, so the session is checked again. A
                // false from the wizard counts as a cancel and ends the session.
                if (SessionManager()->IsLoggedIn() && !fWelcomeWizard())
                    SessionManager()->Logout();
            });
        },
        Qt::QueuedConnection);
}

// --- connection

void TMainForm::CloseKeyIsTheWindowMenus(QMdiSubWindow* aSub)
{
    // Qt gives the Close entry of a subwindow's system menu the standard close keys. When two
    // active actions share a key, Qt treats it as ambiguous and triggers neither, so the key is
    // taken from the system menu's entry. This runs at each activation: aSub is null when no
    // window is active, and a window already treated has no match left.
    if (!aSub || !aSub->systemMenu())
        return;
    const QList<QKeySequence> close = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* action : aSub->systemMenu()->actions())
        if (!action->shortcuts().isEmpty() && action->shortcuts() == close)
            action->setShortcuts({});
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* aWindow)
{
    QMdiSubWindow* sub = fMdiArea->addSubWindow(aWindow);
    // A closed child is destroyed, not just hidden, and so leaves the area's list. CloseAllRule
    // counts on that when it takes an empty list to mean that nothing is open.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return sub;
}

// --- previous connections and UI state

void TMainForm::LoadUIState()
{
    if (RegGate)
        fRibbon->SetShowFullRibbon(RegGate->RegCU()->ReadBool(QString(), kShowFullRibbon, true));
    // The stored skin is applied, then skins are switched off (and stored
    // so) at every start.
    FAppearanceController = std::make_unique<TAppearanceController>(fSkinController.get());
    FAppearanceController->SetUseSkins(false);
    Command(QStringLiteral("SkinsBtn"))->setChecked(FAppearanceController->GetUseSkins());
    fSkinChooser->setCurrentText(fSkinController->SkinName());
    fConnection->LoadPreviousConnections();
}

void TMainForm::SkinsBtnClick()
{
    // The controller is made in LoadUIState at the first show; until then the button and the
    // chooser do nothing.
    if (FAppearanceController)
        FAppearanceController->SetUseSkins(Command(QStringLiteral("SkinsBtn"))->isChecked());
}

void TMainForm::SkinChanged(const QString& aSkinName)
{
    if (FAppearanceController)
        FAppearanceController->SetSkinName(aSkinName);
}

void TMainForm::ClearPreviousConnections()
{
    fConnection->ClearPreviousConnections();
    // With the list cleared the group has nothing to offer. SetDisconnectedRibbon decides about it
    // anew.
    fRibbon->Group(QStringLiteral("grpConnectionTools"))->hide();
}

void TMainForm::CheckForUpdates(bool aSilent)
{
    // The check after a login passes true for aSilent, the menu command false.
    auto dialog = std::unique_ptr<TdlgUpdateMessage>(kvNewForm<TdlgUpdateMessage>());
    dialog->GoModal(aSilent);
}

// --- recent documents

void TMainForm::RefreshRecentDocumentsPane()
{
    QListWidget* pane = fRibbon->RecentItemsPane();
    pane->clear();
    if (!DM_MRU_OpenList)
        return;
    for (int i = 0; i < DM_MRU_OpenList->Count(); ++i) {
        const TOpenListMRUItem entry = DM_MRU_OpenList->GetItems(i);
        // A document says what it is in words too: an estimate and the job
        // made from it share their number.
        const int image = TDM_Assets::DocumentGlyphIndex(entry.InstantClassName);
        // A class without a glyph gets no kind, so its entry starts with the number: "12:
        // Customer" instead of, say, "Job 12: Customer".
        const QString kind = image >= 0 ? TQLboObject::SingularNameOf(entry.InstantClassName) : QString();
        auto* item = new QListWidgetItem((kind.isEmpty() ? QString() : kind + QLatin1Char(' ')) + entry.Number
                                         + QStringLiteral(": ") + entry.CustomerName);
        item->setToolTip(entry.HintText);
        item->setData(Qt::UserRole, i);
        // An entry without an id cannot be opened. It is hidden but still added, so that the rows
        // of the pane keep the same numbers as the entries of the list.
        if (entry.InstantID.isEmpty())
            item->setHidden(true);
        else if (DM_Assets && image >= 0)
            item->setIcon(DM_Assets->QLboClassImages.Icon(image));
        pane->addItem(item);
    }
}

QString TMainForm::DocumentGoneMessage()
{
    return tr("This document is no longer in the database.  It has been removed from the recent items.");
}

void TMainForm::OpenRecentDocument(int aIndex)
{
    // The index comes from the pane, and the list may have changed since that was filled, so it is
    // checked against the present count.
    if (!DM_MRU_OpenList || aIndex < 0 || aIndex >= DM_MRU_OpenList->Count())
        return;
    const TOpenListMRUItem entry = DM_MRU_OpenList->GetItems(aIndex);
    if (entry.InstantID.isEmpty() || !SessionManager()->IsLoggedIn())
        return;
    TObjectRef<TPersistentObject> document;
    try {
        document = TPersistentObject::Retrieve(entry.InstantClassName, entry.InstantID,
                                               kvgDatabase ? kvgDatabase->Broker() : nullptr);
    } catch (const std::exception&) {
        // A class this program does not know counts as gone.
    }
    if (!document) {
        // Removed by id, not by index, from the entry copied above. The pane follows when the list
        // reports its change as kvecRecentDocumentsChanged.
        DM_MRU_OpenList->RemoveOpenListItem(entry.InstantID);
        DialogService->ShowMessage(DocumentGoneMessage());
        return;
    }
    if (fDocumentOpener)
        fDocumentOpener(document);
}

// --- menus built at run time

void TMainForm::BuildItemsMenu()
{
    // True asks for another permission pass, so that the entries of the menu follow the user's
    // level.
    if (fPluginMenus->BuildItemsMenu())
        ApplyPermissions();
}

void TMainForm::SetRecordingSize()
{
    // Leaves the maximized or full-screen state first, so that the size set next is the one the
    // window gets.
    setWindowState(Qt::WindowNoState);
    resize(1024, 768);
    // resize sets the size without the frame, while move places the window with it, so the
    // centring uses the frame's size. On a free area of 1920 by 1040 the centre is 959, 519; a
    // frame of 1024 by 798 then goes to 447, 120.
    if (const QScreen* where = screen())
        move(where->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TMainForm::RebuildWindowsMenu()
{
    fWindowsMenu->clear();
    const QList<QMdiSubWindow*> children = fMdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* active = fMdiArea->activeSubWindow();
    // Walks the creation order backwards, so the newest window stands first.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QMdiSubWindow* child = children.at(i);
        const QString caption = child->widget() ? child->widget()->windowTitle() : child->windowTitle();
        QAction* entry = fWindowsMenu->addAction(kvMenuText(caption));
        entry->setCheckable(true);
        entry->setChecked(child == active);
        // The entry outlives its window if that closes before the menu is next rebuilt; the
        // QPointer is then null and the click does nothing.
        QPointer<QMdiSubWindow> window(child);
        connect(entry, &QAction::triggered, this, [this, window] {
            if (!window)
                return;
            setUpdatesEnabled(false);
            const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
            // A hidden window has to be shown before it can become the active one. Painting is
            // held back meanwhile, so both changes appear as one.
            window->show();
            fMdiArea->setActiveSubWindow(window);
        });
    }
}

QMenu* TMainForm::AddDebugGroup()
{
    // Only the first call builds the group; later ones return the menu already there, so
    // AddDebugCommand can call this each time.
    if (QMenu* menu = DebugMenu())
        return menu;
    auto* menu = new QMenu(tr("Debug"), this);
    menu->setObjectName(QStringLiteral("DebugMenu"));
    fPluginMenus->SetDebugMenu(menu);
    QAction* debug = MakeCommand(QStringLiteral("acDebug"), tr("Debug"));
    fCommands.SetLevel(debug->objectName(), plAdmin);
    debug->setMenu(menu);
    debug->setEnabled(true);
    // The group follows the (hidden) Appearance group, last on its page.
    fRibbon->AddGroup(TabConfigureAndManage, QStringLiteral("grpDebug"), tr("Debug"))->AddAction(debug);
    // The group may be added while somebody is logged in, so the level is applied at once and not
    // only at the next login.
    ApplyPermissions();
    return menu;
}

QAction* TMainForm::AddDebugCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler)
{
    QMenu* menu = AddDebugGroup();
    QAction* action = MakeCommand(aObjectName, aText);
    action->setData(cFixedEntryTag);
    // The level is set before the permission pass below, which would otherwise judge the new
    // command without it.
    fCommands.SetLevel(aObjectName, plAdmin);
    SetCommandHandler(aObjectName, std::move(aHandler));
    menu->addAction(action);
    ApplyPermissions();
    return action;
}
