#include "kvuiMainForm.h"

#include "kvConst.h"
#include "kvDM_DB.h"
#include "kvError.h"
#include "kvEvents.h"
#include "kvGodObject.h"
#include "kvRegistry.h"
#include "kvServerDiscovery.h"
#include "kvSessions.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvUpdateMessageDlg.h"
#include "kvuiAutoUpdateManagerDM.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiWebGateway.h"
#include "kvuiAboutForm.h"
#include "kvuiBasicChildForm.h"
#include "kvuiBrowsingCommands.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiNewDatabaseForm.h"
#include "kvuiRibbon.h"
#include "kvuiSelectMultiUserServerDlg.h"
#include "kvuiSkinController.h"
#include "loDBConnectionInfo.h"
#include "loDM_MRU_OpenList.h"
#include "loReconnectionController.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserSession.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QFile>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

QPointer<TMainForm> MainForm;

namespace {

const QString kRecentConnections = QStringLiteral("Recent DB Connections");
const QString kShowFullRibbon = QStringLiteral("ShowFullRibbon");
const QString kConnectionValue = QStringLiteral("Connection%1");
const QString kSkinName = QStringLiteral("SkinName");
const QString kUseSkins = QStringLiteral("UseSkins");

enum { TabConnect = 0, TabQuoteAndProduce = 1, TabConfigureAndManage = 2 };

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
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    if (WebGate)
        WebGate->SurfTo(url + aPath);
}

// Lays the child windows out one beside the other (Qt::Horizontal) or one
// above the other (Qt::Vertical), each as long as the area.
void TileChildren(QMdiArea* aArea, Qt::Orientation aOrientation)
{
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
        child->showNormal();
        if (aOrientation == Qt::Horizontal) {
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
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace

// --- appearance

TAppearanceController::TAppearanceController(TkvSkinController* aSkinController)
    : FSkinController(aSkinController)
{
    TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr;
    const QString fallback = TkvSkinController::DefaultSkinName();
    FSkinController->SetSkinName(reg ? reg->ReadString(QString(), kSkinName, fallback) : fallback);
    FSkinController->SetUseSkins(reg ? reg->ReadBool(QString(), kUseSkins, true) : true);
}

bool TAppearanceController::GetUseSkins() const
{
    return FSkinController->UseSkins();
}

void TAppearanceController::SetSkinName(const QString& aName)
{
    FSkinController->SetSkinName(aName);
    if (RegGate)
        RegGate->RegCU()->WriteString(QString(), kSkinName, aName);
}

void TAppearanceController::SetUseSkins(bool aUse)
{
    FSkinController->SetUseSkins(aUse);
    if (RegGate)
        RegGate->RegCU()->WriteBool(QString(), kUseSkins, aUse);
}

TMainForm::TMainForm(QWidget* aParent)
    : QMainWindow(aParent)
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
    // The connection, also where the window's caption is not shown.
    lblConnection = new QLabel(this);
    lblConnection->setObjectName(QStringLiteral("lblConnection"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(lblConnection, 1);
    TBasicChildForm::SetMainMdiArea(fMdiArea);
    connect(fMdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* aSub) { CloseKeyIsTheWindowMenus(aSub); });

    fReconnectTimer.setObjectName(QStringLiteral("ReconnectTimer"));
    fReconnectTimer.setInterval(50);
    fReconnectTimer.setSingleShot(true);
    connect(&fReconnectTimer, &QTimer::timeout, this, [this] { ReconnectTimerTimer(); });

    BuildCommands();
    BuildRibbon();
    kvWireBrowsingCommands(this);
    kvApplyFormConventions(this);
    fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
    UpdateCaption();
    if (!MainForm)
        MainForm = this;
}

TMainForm::~TMainForm()
{
    fEventObserver.reset();
    if (TBasicChildForm::MainMdiArea() == fMdiArea)
        TBasicChildForm::SetMainMdiArea(nullptr);
}

// --- commands

QAction* TMainForm::MakeCommand(const QString& aObjectName, const QString& aText, const QString& aHint)
{
    auto* action = new QAction(aText, this);
    action->setObjectName(aObjectName);
    if (!aHint.isEmpty())
        action->setToolTip(aHint);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, action] { RunCommand(action); });
    fCommands.insert(aObjectName, action);
    fCommandOrder << action;
    fRules.insert(action, TCommandRule());
    return action;
}

QAction* TMainForm::Command(const QString& aObjectName) const
{
    return fCommands.value(aObjectName);
}

QList<QAction*> TMainForm::Commands() const
{
    return fCommandOrder;
}

void TMainForm::SetCommandHandler(const QString& aObjectName, std::function<void()> aHandler)
{
    QAction* action = Command(aObjectName);
    if (!action)
        return;
    action->setEnabled(bool(aHandler));
    if (aHandler && action->toolTip() == NotAvailableHint())
        action->setToolTip(QString());
    fRules[action].Handler = std::move(aHandler);
}

void TMainForm::RunCommand(QAction* aAction)
{
    kvRunGuarded([&] {
        const TCommandRule rule = fRules.value(aAction);
        if (!CommandAllowed(aAction->objectName())) {
            DialogService->ShowError(NoPermissionMessage());
            return;
        }
        if (rule.Gate && !rule.Gate())
            return;
        if (rule.Handler)
            rule.Handler();
    });
}

QString TMainForm::NoPermissionMessage()
{
    return tr("You do not have permission to use this command.");
}

std::optional<TkvUserPermissionLevel> TMainForm::LoggedInLevel()
{
    if (!SessionManager()->IsLoggedIn())
        return std::nullopt;
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel();
    return plGeneralUser;
}

bool TMainForm::IsCheckedOutCopy() const
{
    return SessionManager()->IsLoggedIn() && SystemSettings && SystemSettings->CheckedOut();
}

bool TMainForm::CommandAllowed(const QString& aObjectName) const
{
    QAction* action = Command(aObjectName);
    if (!action)
        return false;
    const TCommandRule rule = fRules.value(action);
    if (rule.Level > plGeneralUser) {
        const auto level = LoggedInLevel();
        if (!level || *level < rule.Level)
            return false;
    }
    return !(rule.HiddenInCheckedOutCopy && IsCheckedOutCopy());
}

bool TMainForm::CommandVisible(const QString& aObjectName) const
{
    QAction* action = Command(aObjectName);
    if (!action || !action->isVisible())
        return false;
    for (QObject* widget : action->associatedObjects())
        if (auto* button = qobject_cast<QWidget*>(widget))
            if (auto* group = qobject_cast<TkvRibbonGroup*>(button->parentWidget()))
                return !group->isHidden();
    return true;
}

bool TMainForm::SingleUserRule(const QString& aWork)
{
    if (SessionManager()->SingleUserMode())
        return true;
    DialogService->MessageDlg(SingleUserMessage(aWork), mtError, mbOK);
    return false;
}

bool TMainForm::CloseAllRule()
{
    if (fMdiArea->subWindowList().isEmpty())
        return true;
    if (DialogService->MessageDlg(tr("All windows must be closed to perform this operation.  Proceed?"),
                                  mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    return CloseAllChildWindows();
}

void TMainForm::BuildCommands()
{
    auto command = [this](const char* aName, const QString& aText, std::function<void()> aHandler = {}) {
        QAction* action = MakeCommand(QString::fromLatin1(aName), aText);
        if (aHandler)
            SetCommandHandler(action->objectName(), std::move(aHandler));
        return action;
    };
    auto rule = [this](const char* aName) -> TCommandRule& { return fRules[Command(QString::fromLatin1(aName))]; };

    // Connection.
    command("acNewDatabase", tr("New Database"), [this] { NewDatabase(); });
    command("acConnectToLocalFolder", tr("Connect To Local Folder"), [this] { ConnectToLocalFolder(); });
    command("acConnectToServer", tr("Connect To Multi-User Server..."), [this] { ConnectToServer(); });
    command("acConnectToSelectedServer", tr("Connect To Selected Server"), [this] { ConnectToSelectedServer(); });
    command("acRescanNetwork", tr("Rescan Network"), [this] { ScanForServers(); });
    command("acCloseDatabase", tr("Close Database"), [this] { CloseConnection(false); });
    command("acSwitchModes", tr("Switch to single-&user mode"), [this] { SwitchModes(); });
    command("acSwitchUser", tr("Switch user..."), [this] { SwitchUser(); });
    command("acClearList", tr("Clear list"), [this] { ClearPreviousConnections(); });
    command("SkinsBtn", tr("Use Themes"), [this] { SkinsBtnClick(); })->setCheckable(true);
    command("acRestoreBackupFile", tr("Restore Backup File..."));
    rule("acRestoreBackupFile").Gate = [this] { return CloseConnection(true); };
    command("acExit", tr("Exit"), [this] { close(); });
    command("acHealthCheck", tr("Quillary Health Check..."));
    rule("acHealthCheck").Gate = [] { return SingleUserRule(QStringLiteral("run the health checks")); };
    command("acRecordingSize", tr("1024 x 768 for recording video..."), [this] { SetRecordingSize(); });

    fPreviousConnectionsMenu = new QMenu(tr("Previous Connections"), this);
    fPreviousConnectionsMenu->setObjectName(QStringLiteral("DatabaseMRUListMenu"));
    QAction* previous = command("DatabaseMRUListMenuItem", tr("Previous Connections"));
    previous->setMenu(fPreviousConnectionsMenu);
    previous->setEnabled(true);

    fOpenDatabaseMenu = new QMenu(tr("Open Database"), this);
    fOpenDatabaseMenu->setObjectName(QStringLiteral("OpenDatabaseMenu"));
    fOpenDatabaseMenu->addAction(Command(QStringLiteral("acConnectToLocalFolder")));
    fOpenDatabaseMenu->addAction(Command(QStringLiteral("acConnectToServer")));
    fOpenDatabaseMenu->addSection(tr("Previously Used Databases"));
    fOpenDatabaseMenu->addMenu(fPreviousConnectionsMenu);
    for (const char* name : {"acOpenDatabase", "acQAOpenDatabase"}) {
        QAction* open = command(name, tr("Open Database"));
        open->setMenu(fOpenDatabaseMenu);
        open->setEnabled(true);
    }

    // Documents, dashboards and lists: their windows are wired in by the
    // parts of the program that own them.
    command("acQuickQuote", tr("QuickQuote"));
    command("acLineItemGroup", tr("Line Item Group..."))->setData(cFixedEntryTag);
    command("acManagePlugins", tr("Manage Plugins..."))->setData(cFixedEntryTag);
    rule("acManagePlugins").Level = plAdmin;
    fQuickQuoteMenu = new QMenu(tr("QuickQuote"), this);
    fQuickQuoteMenu->setObjectName(QStringLiteral("QuickQuoteMenu"));
    fQuickQuoteMenu->addAction(Command(QStringLiteral("acLineItemGroup")));
    fQuickQuoteMenu->addAction(Command(QStringLiteral("acManagePlugins")));
    Command(QStringLiteral("acQuickQuote"))->setMenu(fQuickQuoteMenu);
    Command(QStringLiteral("acQuickQuote"))->setEnabled(true);
    command("acNewEstimate", tr("New Estimate"));
    command("acNewJob", tr("New Job"));
    command("acOpen", tr("Open"));
    command("acFindTransactions", tr("Find Transactions"));
    command("acJobTimer", tr("Job Timer"));
    command("acCustomerDashboard", tr("Customer Dashboard"));
    command("acVendorDashboard", tr("Vendor Dashboard"));
    rule("acVendorDashboard").Level = plManager;

    struct TMenuEntry
    {
        const char* Name;
        QString Text;
    };
    auto subMenu = [&](const char* aName, const QString& aText, TkvUserPermissionLevel aLevel,
                       const std::vector<TMenuEntry>& aEntries) {
        QAction* parent = command(aName, aText);
        rule(aName).Level = aLevel;
        auto* menu = new QMenu(aText, this);
        menu->setObjectName(QString::fromLatin1(aName) + QStringLiteral("Menu"));
        for (const TMenuEntry& entry : aEntries) {
            menu->addAction(command(entry.Name, entry.Text));
            rule(entry.Name).Level = aLevel;
        }
        parent->setMenu(menu);
        parent->setEnabled(true);
        return menu;
    };
    subMenu("acPeople", tr("People"), plManager,
            {{"acCustomers", tr("Customers...")}, {"acVendors", tr("Vendors...")},
             {"acSalespeople", tr("Salespeople...")}});
    subMenu("acItems", tr("Items"), plManager,
            {{"acLaborRates", tr("Labor Rates...")},
             {"acSalesTaxes", tr("Sales Taxes...")},
             {"acDiscounts", tr("Discounts...")},
             {"acTerms", tr("Terms...")},
             {"acCustomMessages", tr("Custom Messages...")},
             {"acCoverLetters", tr("Cover Letters...")},
             {"acQuantityDiscounts", tr("Quantity Discounts...")},
             {"acUpcharges", tr("Upcharges...")},
             {"acStatusFlags", tr("Status Flags...")},
             {"acTemplates", tr("Templates...")}});
    subMenu("acPurchaseOrders", tr("Purchase Orders"), plManager,
            {{"acNewPurchaseOrder", tr("New Purchase Order")}, {"acViewPurchaseOrders", tr("View Purchase Orders...")}});
    // The "Plugin items" menu of the Items menu, filled from the list
    // registry once logged in.
    fPluginItemsMenu = new QMenu(tr("Plugin items"), this);
    fPluginItemsMenu->setObjectName(QStringLiteral("PluginItemsMenu"));
    QAction* pluginItems = command("acPluginItems", tr("Plugin items"));
    rule("acPluginItems").Level = plManager;
    pluginItems->setMenu(fPluginItemsMenu);
    pluginItems->setEnabled(true);
    Command(QStringLiteral("acItems"))->menu()->addAction(pluginItems);
    // The Reports menu, rebuilt at every ribbon refresh.
    fReportsMenu = new QMenu(tr("Reports"), this);
    fReportsMenu->setObjectName(QStringLiteral("ReportsMenu"));
    command("acReports", tr("Reports"))->setMenu(fReportsMenu);
    command("acHomePage", tr("Quillary Home Page"), [] { SurfToSite(QStringLiteral("/")); });
    command("acDiscussionGroup", tr("Discussion Group"),
            [] { SurfToSite(QStringLiteral("/support/index.php?pg=forums")); });
    command("acHelpContents", tr("Help Contents"));
    command("acCalculator", tr("Calculator"));
    command("acCheckForUpdates", tr("Check for updates..."), [this] { CheckForUpdates(false); });
    command("acAbout", tr("About Quillary..."), [] {
        auto about = std::unique_ptr<TAboutForm>(kvNewForm<TAboutForm>());
        about->GoModal(poScreenCenter, false);
    });

    // Administration.
    command("acSystemSettings", tr("System Settings"));
    rule("acSystemSettings") = {plAdmin, [] { return SingleUserRule(QStringLiteral("edit the system settings")); },
                                {}, true};
    command("acSetUpUsers", tr("Set Up Users"));
    rule("acSetUpUsers").Level = plAdmin;
    rule("acSetUpUsers").HiddenInCheckedOutCopy = true;
    command("acImportQ1Data", tr("Import Quillary 1.98+ Data"));
    rule("acImportQ1Data") = {plAdmin,
                              [this] {
                                  return SingleUserRule(QStringLiteral("import data from Quillary 1")) &&
                                         CloseAllRule();
                              },
                              {},
                              true};
    command("acImportContacts", tr("Import Contacts"));
    rule("acImportContacts").Level = plAdmin;
    command("acBackupRestore", tr("Backup / Restore Data Files"));
    rule("acBackupRestore") = {plManager,
                               [this] {
                                   return SingleUserRule(QStringLiteral("backup or restore your database")) &&
                                          CloseAllRule();
                               },
                               {},
                               true};
    command("acCheckInOut", tr("Check data in/out..."));
    rule("acCheckInOut").Gate = [this] { return CloseAllRule(); };

    // The window list and the standard window commands.
    fWindowsMenu = new QMenu(tr("Windows"), this);
    fWindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
    connect(fWindowsMenu, &QMenu::aboutToShow, this, [this] { RebuildWindowsMenu(); });
    command("acWindowClose", tr("Close"), [this] { fMdiArea->closeActiveSubWindow(); });
    command("acWindowCascade", tr("Cascade"), [this] { fMdiArea->cascadeSubWindows(); });
    command("acWindowTileHorizontal", tr("Tile Horizontally"), [this] { TileChildren(fMdiArea, Qt::Vertical); });
    command("acWindowTileVertical", tr("Tile Vertically"), [this] { TileChildren(fMdiArea, Qt::Horizontal); });

    // Commands whose windows the program does not have yet.
    for (const char* name : {"acHelpContents"})
        SetNotAvailable(QString::fromLatin1(name));
    // Links to the web site lead nowhere until a site address is set up.
    if (TkvURLGetter::SiteAddress().isEmpty())
        for (const char* name : {"acHomePage", "acDiscussionGroup"})
            SetNotAvailable(QString::fromLatin1(name));
    // The calculator is the desktop's, when it has one.
    const QString calculator = DesktopCalculator();
    if (calculator.isEmpty())
        SetNotAvailable(QStringLiteral("acCalculator"));
    else
        SetCommandHandler(QStringLiteral("acCalculator"), [calculator] { QProcess::startDetached(calculator, {}); });

    const std::pair<const char*, const char*> hints[] = {
        {"acNewEstimate", QT_TR_NOOP("New Estimate: Starts a new estimate.")},
        {"acNewJob", QT_TR_NOOP("New Job: Starts a new job.")},
        {"acOpen", QT_TR_NOOP("Open: Lists the estimates and jobs to open, print or convert.")},
        {"acFindTransactions", QT_TR_NOOP("Find Transactions: Searches every document for a text.")},
        {"acQuickQuote", QT_TR_NOOP("QuickQuote: Prices one line in a pricing plug-in and starts an estimate "
                                    "holding it.")},
        {"acCustomerDashboard", QT_TR_NOOP("Customer Dashboard: A customer's documents, notes and figures.")},
        {"acVendorDashboard", QT_TR_NOOP("Vendor Dashboard: A vendor's items and purchase orders.")},
        {"acBackupRestore", QT_TR_NOOP("Backup / Restore Data Files: Saves the database to a file or puts a saved "
                                       "one back.")},
        {"acCheckInOut", QT_TR_NOOP("Check data in/out: Takes a copy of the database away and merges its changes "
                                    "back.")},
        {"acSystemSettings", QT_TR_NOOP("System Settings: The shop's details and the settings of every user.")},
    };
    for (const auto& [name, hint] : hints)
        if (Command(QString::fromLatin1(name))->toolTip() != NotAvailableHint())
            SetCommandHint(QString::fromLatin1(name), tr(hint));

    // The platform's standard keys for the commands the window has; they
    // show in the menus' shortcut column and work wherever the focus is.
    // Close closes the active child window; each child window's system menu
    // gives its claim on the key up, so
    // one command answers it.
    const std::pair<const char*, QKeySequence::StandardKey> keys[] = {
        {"acNewEstimate", QKeySequence::New},
        {"acOpen", QKeySequence::Open},
        {"acFindTransactions", QKeySequence::Find},
        {"acWindowClose", QKeySequence::Close},
    };
    for (const auto& [name, key] : keys) {
        QAction* action = Command(QString::fromLatin1(name));
        action->setShortcuts(key);
        addAction(action);
    }
}

void TMainForm::BuildRibbon()
{
    auto add = [this](TkvRibbonGroup* aGroup, const char* aName) { aGroup->AddAction(Command(QString::fromLatin1(aName))); };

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
    cbNetworkServers = new QComboBox(serverBox);
    cbNetworkServers->setObjectName(QStringLiteral("cbNetworkServers"));
    cbNetworkServers->setEditable(true);
    cbNetworkServers->setMinimumWidth(284);
    serverLabel->setBuddy(cbNetworkServers);
    serverColumn->addWidget(serverLabel);
    serverColumn->addWidget(cbNetworkServers);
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
    add(group, "acCheckForUpdates");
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
    connect(fSkinChooser, &QComboBox::textActivated, this, kvGuarded([this](const QString& aName) { SkinChanged(aName); }));
    group->AddWidget(fSkinChooser);
    group->hide();

    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"acNewDatabase", QStyle::SP_FileDialogNewFolder},
        {"acConnectToLocalFolder", QStyle::SP_DirOpenIcon},
        {"acConnectToServer", QStyle::SP_DriveNetIcon},
        {"acConnectToSelectedServer", QStyle::SP_DialogApplyButton},
        {"acRescanNetwork", QStyle::SP_BrowserReload},
        {"DatabaseMRUListMenuItem", QStyle::SP_FileDialogDetailedView},
        {"acCloseDatabase", QStyle::SP_DialogCloseButton},
        {"acQuickQuote", QStyle::SP_FileDialogContentsView},
        {"acNewEstimate", QStyle::SP_FileIcon},
        {"acNewJob", QStyle::SP_FileIcon},
        {"acOpen", QStyle::SP_DialogOpenButton},
        {"acFindTransactions", QStyle::SP_FileDialogContentsView},
        {"acCustomerDashboard", QStyle::SP_DesktopIcon},
        {"acVendorDashboard", QStyle::SP_DesktopIcon},
        {"acPeople", QStyle::SP_DirHomeIcon},
        {"acItems", QStyle::SP_FileDialogListView},
        {"acPurchaseOrders", QStyle::SP_FileDialogInfoView},
        {"acReports", QStyle::SP_FileDialogDetailedView},
        {"acHomePage", QStyle::SP_ComputerIcon},
        {"acDiscussionGroup", QStyle::SP_MessageBoxQuestion},
        {"acHelpContents", QStyle::SP_DialogHelpButton},
        {"acCheckForUpdates", QStyle::SP_ArrowDown},
        {"acAbout", QStyle::SP_MessageBoxInformation},
        {"acSystemSettings", QStyle::SP_FileDialogDetailedView},
        {"acSetUpUsers", QStyle::SP_DirHomeIcon},
        {"acImportQ1Data", QStyle::SP_ArrowRight},
        {"acImportContacts", QStyle::SP_ArrowRight},
        {"acBackupRestore", QStyle::SP_DriveHDIcon},
        {"acCheckInOut", QStyle::SP_BrowserReload},
        {"acExit", QStyle::SP_DialogCloseButton},
    };
    for (const auto& [name, icon] : icons)
        Command(QString::fromLatin1(name))->setIcon(style()->standardIcon(icon));

    fRibbon->FitPagesHeight();

    QMenu* app = fRibbon->ApplicationMenu();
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
        const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
        Command(QStringLiteral("acHealthCheck"))->setVisible(keys & Qt::ShiftModifier);
        QAction* recording = Command(QStringLiteral("acRecordingSize"));
        if (!(keys & Qt::ControlModifier))
            recording->setVisible(false);
        else if (!SessionManager()->IsLoggedIn() && !isMaximized())
            recording->setVisible(true);
    });
    Command(QStringLiteral("acHealthCheck"))->setVisible(false);
    Command(QStringLiteral("acRecordingSize"))->setVisible(false);

    fQADBConnected = fRibbon->AddQuickAccessBar(QStringLiteral("QADBConnected"));
    fQADBConnected->addAction(Command(QStringLiteral("acNewEstimate")));
    fQADBConnected->addAction(Command(QStringLiteral("acNewJob")));
    fQADBConnected->addAction(Command(QStringLiteral("acOpen")));
    fQADBDisconnected = fRibbon->AddQuickAccessBar(QStringLiteral("QADBDisconnected"));
    fQADBDisconnected->addAction(Command(QStringLiteral("acQAOpenDatabase")));

    connect(fRibbon, &TkvRibbon::RecentItemChosen, this, [this](int aIndex) { OpenRecentDocument(aIndex); });
    connect(fRibbon, &TkvRibbon::ShowFullRibbonChanged, this, [](bool aShow) {
        if (RegGate)
            RegGate->RegCU()->WriteBool(QString(), kShowFullRibbon, aShow);
    });
}

// --- start-up

void TMainForm::showEvent(QShowEvent* aEvent)
{
    QMainWindow::showEvent(aEvent);
    if (fFirstShowDone)
        return;
    fFirstShowDone = true;
    SetDisconnectedRibbon();
    LoadUIState();
    if (fStartUpEnabled)
        QMetaObject::invokeMethod(this, [this] { StartUp(); }, Qt::QueuedConnection);
}

void TMainForm::StartUp()
{
    repaint();
    QString failure;
    const bool ok = kvRunGuarded([&] {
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
    ApplyPermissions();
    fReconnectTimer.start();
}

void TMainForm::ReconnectTimerTimer()
{
    fReconnectTimer.stop();
    kvRunGuarded([this] {
        if (fReconnect) {
            fReconnect();
            return;
        }
        TReconnectionController controller;
        controller.Execute();
    });
}

void TMainForm::closeEvent(QCloseEvent* aEvent)
{
    kvRunGuarded([this] {
        SavePreviousConnections();
        CloseConnection(false);
    });
    aEvent->accept();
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
        fServerLinkLost = aEvent.Code() == kvecServerLinkLost;
        UpdateCaption();
        break;
    case kvecObjectStored:
        if (aEvent.InstantObjectInfo().InstantClassName == QLatin1String("TQLboSystemSettings"))
            UpdateRibbonState();
        break;
    default:
        break;
    }
}

void TMainForm::HandleSessionEvent(const TkvEvent& aEvent)
{
    if (aEvent.Code() == kvecLoggedIn) {
        ApplyPermissions();
        UpdateSwitchModesVisibility();
        MergePluginMenus();
        ApplyPermissions();
        ApplyCheckedOutPluginItems();
        update();
        ApplyCheckedOutCopyRestrictions();
        MovePreviousConnectionToTop(SessionManager()->ConnectionInfo().PathToDatabase());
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
    UpdateCaption();
    UpdateRibbonState();
}

// --- state

void TMainForm::UpdateCaption()
{
    QString caption = QStringLiteral("Quillary ") + VERSION_STRING;
    TSessionManager* sessions = SessionManager();
    if (sessions->IsLoggedIn()) {
        // A shop without a name yet leaves no empty " -  - " in the caption.
        if (SystemSettings && SystemSettings->ShopInfo()
            && !SystemSettings->ShopInfo()->CompanyName().trimmed().isEmpty())
            caption += QStringLiteral(" - ") + SystemSettings->ShopInfo()->CompanyName();
        TQLboUserSession* session = sessions->UserSession();
        if (TQLboUser* user = session ? session->User() : nullptr; user && user->HasPassword())
            caption += QStringLiteral(" - ") + user->UniqueListName();
        caption += sessions->SingleUserMode() ? QStringLiteral(" - [Single-UserMode]")
                                              : QStringLiteral(" - [Multi-UserMode]");
        if (IsCheckedOutCopy())
            caption += QStringLiteral(" - CHECKED OUT COPY");
    }
    setWindowTitle(caption);
    const QString prefix = QStringLiteral("Quillary ") + VERSION_STRING + QStringLiteral(" - ");
    QString connection = caption.startsWith(prefix) ? caption.mid(prefix.size()) : tr("Not connected");
    if (fServerLinkLost && sessions->IsLoggedIn())
        connection += tr(" - Reconnecting to the multi-user server...");
    lblConnection->setText(connection);
}

void TMainForm::UpdateRibbonState()
{
    UpdateCaption();
    BuildReportsMenu();
    if (SessionManager()->IsLoggedIn())
        SetConnectedRibbon();
    else
        SetDisconnectedRibbon();
    QAction* switchModes = Command(QStringLiteral("acSwitchModes"));
    switchModes->setText(SessionManager()->SingleUserMode() ? tr("Switch to multi-&user mode")
                                                            : tr("Switch to single-&user mode"));
    if (SessionManager()->IsLoggedIn())
        BuildItemsMenu();
}

void TMainForm::SetDisconnectedRibbon()
{
    fRibbon->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { fRibbon->setUpdatesEnabled(true); });
    fRibbon->ShowQuickAccessBar(fQADBDisconnected);
    ScanForServers();
    fRibbon->Group(QStringLiteral("grpConnectionTools"))->setVisible(fPreviousConnectionsShown);
    fRibbon->Group(QStringLiteral("grpLocalDatabaseConnection"))->show();
    for (const char* name : {"acCloseDatabase", "acNewEstimate", "acNewJob", "acOpenDatabase", "acSwitchModes"})
        Command(QString::fromLatin1(name))->setVisible(false);
    Command(QStringLiteral("acRestoreBackupFile"))->setVisible(true);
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
    fRibbon->SetTabVisible(TabConnect, false);
}

void TMainForm::UpdateSwitchModesVisibility()
{
    Command(QStringLiteral("acSwitchModes"))
        ->setVisible(SessionManager()->IsLoggedIn() && !SessionManager()->IsLocalSession());
}

void TMainForm::ApplyPermissions()
{
    if (const auto level = LoggedInLevel())
        SetPermissionLevel(*level);
}

void TMainForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    const bool checkedOut = IsCheckedOutCopy();
    for (auto it = fRules.cbegin(); it != fRules.cend(); ++it) {
        if (it->Level == plGeneralUser && !it->HiddenInCheckedOutCopy)
            continue;
        it.key()->setVisible(aLevel >= it->Level && !(checkedOut && it->HiddenInCheckedOutCopy));
    }
    fRibbon->Group(QStringLiteral("grpAdminTools"))->setVisible(aLevel >= plAdmin);
    fRibbon->Group(QStringLiteral("grpListsAndPurchasing"))->setVisible(aLevel >= plManager);
    if (TkvRibbonGroup* debug = fRibbon->Group(QStringLiteral("grpDebug")))
        debug->setVisible(aLevel >= plAdmin);
}

void TMainForm::ApplyCheckedOutCopyRestrictions()
{
    // The commands themselves are hidden by the permission pass, which knows
    // the copy; a later login to another database shows them again.
    if (!IsCheckedOutCopy())
        return;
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
                if (SessionManager()->IsLoggedIn() && !fWelcomeWizard())
                    SessionManager()->Logout();
            });
        },
        Qt::QueuedConnection);
}

void TMainForm::ScanForServers()
{
    cbNetworkServers->clear();
    QStringList names;
    if (fDiscovery)
        names = fDiscovery(TReconnectionController::cScanTimeoutMS);
    else if (DM_DB)
        names = DM_DB->Host().DiscoverServers(TReconnectionController::cScanTimeoutMS);
    else
        names = GetServerNames(TReconnectionController::cScanTimeoutMS);
    cbNetworkServers->addItems(names);
    if (!names.isEmpty())
        cbNetworkServers->setCurrentIndex(0);
}

// --- connection

bool TMainForm::CloseConnection(bool aAsk)
{
    TSessionManager* sessions = SessionManager();
    if (!sessions->IsLoggedIn())
        return true;
    if (aAsk && DialogService->MessageDlg(QStringLiteral("In order to perform this operation the ") +
                                              QStringLiteral("current database connection needs to be closed.  ") +
                                              QStringLiteral("Proceed?"),
                                          mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    if (CloseAllChildWindows())
        sessions->Logout();
    return !sessions->IsLoggedIn();
}

bool TMainForm::CloseAllChildWindows()
{
    const QList<QMdiSubWindow*> children = fMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        auto* form = qobject_cast<TBasicForm*>(child->widget());
        if (form && !form->MayClose())
            return false;
    }
    for (QMdiSubWindow* child : children) {
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fMdiArea->subWindowList().isEmpty();
}

void TMainForm::CloseKeyIsTheWindowMenus(QMdiSubWindow* aSub)
{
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
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return sub;
}

void TMainForm::LoginTo(const QString& aPath, int aConnectionMode)
{
    TConnectionInfo info;
    info.SetPathToDatabase(aPath);
    info.SetConnectionMode(TConnectionMode(aConnectionMode));
    SessionManager()->Login(&info, false, false, QString());
}

void TMainForm::ConnectToLocalFolder()
{
    if (!CloseConnection(true))
        return;
    const QString folder =
        DialogService->FolderName(tr("Select folder for database"), kvCommonAppDataFolderPath() + QStringLiteral("Data/"));
    if (!folder.isEmpty())
        LoginTo(folder, cmAuto);
}

void TMainForm::ConnectToServer()
{
    if (SessionManager()->IsLoggedIn() && !CloseConnection(true))
        return;
    auto dialog = std::unique_ptr<TSelectMultiUserServerDlg>(kvNewForm<TSelectMultiUserServerDlg>());
    if (fDiscovery)
        dialog->SetDiscovery(fDiscovery);
    dialog->Execute();
}

void TMainForm::ConnectToSelectedServer()
{
    const QString server = cbNetworkServers->currentText().trimmed();
    if (server.isEmpty())
        return;
    LoginTo(server, cmMultiUser);
}

void TMainForm::NewDatabase()
{
    if (!CloseConnection(true))
        return;
    auto form = std::unique_ptr<TNewDatabaseForm>(kvNewForm<TNewDatabaseForm>());
    form->GoModal(poScreenCenter, false);
}

void TMainForm::SwitchModes()
{
    TSessionManager* sessions = SessionManager();
    if (!sessions->IsLoggedIn())
        return;
    sessions->SetSingleUserMode(!sessions->SingleUserMode());
}

void TMainForm::SwitchUser()
{
    if (!SessionManager()->IsLoggedIn() || !CloseConnection(false))
        return;
    SessionManager()->Login(nullptr, false, false, QString());
}

void TMainForm::OpenPreviousConnection(const QString& aPath)
{
    TSessionManager* sessions = SessionManager();
    if (sessions->IsLoggedIn() && sessions->ConnectionInfo().PathToDatabase() == aPath)
        return;
    if (!CloseConnection(true))
        return;
    LoginTo(aPath, cmAuto);
}

// --- previous connections and UI state

void TMainForm::LoadUIState()
{
    fPreviousConnections.clear();
    if (RegGate) {
        TkvRegIniFile* reg = RegGate->RegCU();
        for (int i = 1; reg->ValueExists(kRecentConnections, kConnectionValue.arg(i)); ++i) {
            const QString path = reg->ReadString(kRecentConnections, kConnectionValue.arg(i), QString());
            if (!path.isEmpty() && !fPreviousConnections.contains(path))
                fPreviousConnections << path;
        }
        fRibbon->SetShowFullRibbon(reg->ReadBool(QString(), kShowFullRibbon, true));
    }
    // The stored skin is applied, then skins are switched off (and stored
    // so) at every start.
    FAppearanceController = std::make_unique<TAppearanceController>(fSkinController.get());
    FAppearanceController->SetUseSkins(false);
    Command(QStringLiteral("SkinsBtn"))->setChecked(FAppearanceController->GetUseSkins());
    fSkinChooser->setCurrentText(fSkinController->SkinName());
    fPreviousConnectionsShown = true;
    RebuildPreviousConnectionsMenu();
}

void TMainForm::SkinsBtnClick()
{
    if (FAppearanceController)
        FAppearanceController->SetUseSkins(Command(QStringLiteral("SkinsBtn"))->isChecked());
}

void TMainForm::SkinChanged(const QString& aSkinName)
{
    if (FAppearanceController)
        FAppearanceController->SetSkinName(aSkinName);
}

void TMainForm::SavePreviousConnections()
{
    if (!RegGate)
        return;
    TkvRegIniFile* reg = RegGate->RegCU();
    reg->EraseSection(kRecentConnections);
    for (int i = 0; i < fPreviousConnections.size(); ++i)
        reg->WriteString(kRecentConnections, kConnectionValue.arg(i + 1), fPreviousConnections.at(i));
}

void TMainForm::ClearPreviousConnections()
{
    fPreviousConnections.clear();
    if (RegGate)
        RegGate->RegCU()->EraseSection(kRecentConnections);
    fPreviousConnectionsShown = false;
    RebuildPreviousConnectionsMenu();
    fRibbon->Group(QStringLiteral("grpConnectionTools"))->hide();
}

void TMainForm::MovePreviousConnectionToTop(const QString& aPath)
{
    if (aPath.isEmpty())
        return;
    fPreviousConnections.removeAll(aPath);
    fPreviousConnections.insert(0, aPath);
    SavePreviousConnections();
    fPreviousConnectionsShown = true;
    RebuildPreviousConnectionsMenu();
}

void TMainForm::RebuildPreviousConnectionsMenu()
{
    fPreviousConnectionsMenu->clear();
    for (int i = 0; i < fPreviousConnections.size(); ++i) {
        const QString path = fPreviousConnections.at(i);
        QAction* entry = fPreviousConnectionsMenu->addAction(path);
        entry->setObjectName(QStringLiteral("PreviousConnection%1").arg(i));
        connect(entry, &QAction::triggered, this, kvGuarded([this, path] { OpenPreviousConnection(path); }));
    }
    fPreviousConnectionsMenu->addSeparator();
    fPreviousConnectionsMenu->addAction(Command(QStringLiteral("acClearList")));
}

void TMainForm::CheckForUpdates(bool aSilent)
{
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
        const QString kind = image >= 0 ? TQLboObject::SingularNameOf(entry.InstantClassName) : QString();
        auto* item = new QListWidgetItem((kind.isEmpty() ? QString() : kind + QLatin1Char(' ')) + entry.Number
                                         + QStringLiteral(": ") + entry.CustomerName);
        item->setToolTip(entry.HintText);
        item->setData(Qt::UserRole, i);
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
        DM_MRU_OpenList->RemoveOpenListItem(entry.InstantID);
        DialogService->ShowMessage(DocumentGoneMessage());
        return;
    }
    if (fDocumentOpener)
        fDocumentOpener(document);
}

// --- menus built at run time

void TMainForm::MergePluginMenus()
{
    if (FPluginActionsHaveBeenMerged || !fPluginMenuSource)
        return;
    FPluginActionsHaveBeenMerged = true;
    const std::vector<TkvPluginMenuEntry> entries = fPluginMenuSource();
    TkvRibbonGroup* admin = fRibbon->Group(QStringLiteral("grpAdminTools"));
    const auto categoryIn = [](const QList<QAction*>& aActions, const QString& aCategory) -> QMenu* {
        QMenu* found = nullptr;
        for (QAction* action : aActions)
            if (action && action->menu() && action->text() == aCategory)
                found = action->menu();
        return found;
    };
    for (int index = 0; index < int(entries.size()); ++index) {
        const TkvPluginMenuEntry& entry = entries.at(size_t(index));
        if (!entry.Shown)
            continue;
        // The menu the entry goes to; none: the Admin Tools group.
        QMenu* menu = nullptr;
        TkvUserPermissionLevel level = plGeneralUser;
        switch (entry.RootMenu) {
        case kvrmQuickQuote:
            menu = fQuickQuoteMenu;
            break;
        case kvrmManagement:
            level = plAdmin;
            break;
        case kvrmDebug:
            if (!fDebugMenu)
                continue;
            menu = fDebugMenu;
            level = plAdmin;
            break;
        default:
            continue;
        }
        if (!entry.Category.isEmpty()) {
            QList<QAction*> existing;
            if (menu)
                existing = menu->actions();
            else
                for (QToolButton* button : admin->Buttons())
                    existing << button->defaultAction();
            QMenu* category = categoryIn(existing, entry.Category);
            if (!category) {
                category = new QMenu(entry.Category, this);
                category->setObjectName(QStringLiteral("PluginCategory%1Menu").arg(index));
                auto* item = new QAction(entry.CategoryIcon, entry.Category, this);
                item->setObjectName(QStringLiteral("PluginCategory%1").arg(index));
                item->setMenu(category);
                if (menu)
                    menu->addAction(item);
                else
                    admin->AddAction(item);
                if (entry.Category == QLatin1String("QuickBooks Link"))
                    fQBItem = item;
            }
            menu = category;
        }
        const QString name = QStringLiteral("acPlugin%1").arg(index);
        QAction* action = MakeCommand(name, entry.Caption);
        action->setData(index);
        action->setIcon(entry.Icon);
        fRules[action].Level = level;
        if (entry.ID == QLatin1String("F6ECC4AA226249CBBDA35AB30C88B9A8")) {
            fHRWItem = action;
            fRules[action].HiddenInCheckedOutCopy = true;
        }
        SetCommandHandler(name, entry.Handler);
        if (menu)
            menu->addAction(action);
        else
            admin->AddAction(action);
    }
    SortMenuLinks(fQuickQuoteMenu);
    if (fDebugMenu)
        SortMenuLinks(fDebugMenu);
    fRibbon->FitPagesHeight();
}

void TMainForm::SortMenuLinks(QMenu* aMenu)
{
    QList<QAction*> taken;
    for (QAction* action : aMenu->actions())
        if (!(action->data().isValid() && action->data().toInt() == cFixedEntryTag))
            taken << action;
    for (QAction* action : taken)
        aMenu->removeAction(action);
    std::stable_sort(taken.begin(), taken.end(), [](const QAction* aLeft, const QAction* aRight) {
        return QString::compare(aLeft->text(), aRight->text(), Qt::CaseInsensitive) < 0;
    });
    aMenu->addActions(taken);
}

void TMainForm::ApplyCheckedOutPluginItems()
{
    if (!SystemSettings)
        return;
    const bool checkedOut = IsCheckedOutCopy();
    for (QAction* item : {fQBItem.data(), fHRWItem.data()})
        if (item)
            item->setVisible(!checkedOut && (item != fHRWItem || CommandAllowed(item->objectName())));
}

void TMainForm::BuildItemsMenu()
{
    if (FPluginActionsLoaded || !kvgListRegistry)
        return;
    FPluginActionsLoaded = true;
    const QString root = QStringLiteral("!Root");
    QStringList categories;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        const QString category = kvgListRegistry->Lists(i)->Category();
        categories << (category.isEmpty() ? root : category);
    }
    categories.removeDuplicates();
    categories.sort(Qt::CaseInsensitive);
    QList<QMenu*> subMenus;
    for (const QString& category : categories) {
        QMenu* target = fPluginItemsMenu;
        if (category != root) {
            target = new QMenu(category, this);
            target->setObjectName(QStringLiteral("PluginItems_") + category);
            subMenus << target;
        }
        QStringList names;
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
            const TkvCachedList* list = kvgListRegistry->Lists(i);
            if (list->ShowInItemsMenu() && list->Category() == (category == root ? QString() : category))
                names << list->DisplayNamePlural();
        }
        names.removeDuplicates();
        names.sort(Qt::CaseInsensitive);
        for (const QString& plural : names) {
            const TkvCachedList* list = kvgListRegistry->FindListByDisplayName(plural);
            if (!list)
                continue;
            const QString listName = list->ListName();
            const QString command = QStringLiteral("acItemsList_") + listName;
            if (Command(command))
                continue;
            QAction* action = MakeCommand(command, plural);
            fRules[action].Level = plManager;
            if (!list->MenuBitmap().isNull()) {
                QPixmap glyph = QPixmap::fromImage(list->MenuBitmap());
                const QImage image = list->MenuBitmap();
                glyph.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
                action->setIcon(QIcon(glyph));
            }
            SetCommandHandler(command, [listName] {
                if (kvgBrowseFormFactory)
                    kvgBrowseFormFactory->BrowseList(listName, false);
            });
            target->addAction(action);
        }
    }
    for (QMenu* subMenu : subMenus) {
        if (subMenu->isEmpty())
            continue;
        fPluginItemsMenu->addMenu(subMenu)->setObjectName(subMenu->objectName() + QStringLiteral("Item"));
    }
    Command(QStringLiteral("acPluginItems"))->setEnabled(!fPluginItemsMenu->isEmpty());
    ApplyPermissions();
}

void TMainForm::SetReportSource(std::function<QStringList(TkvUserPermissionLevel)> aCaptions,
                                std::function<void(const QString&)> aShow)
{
    fReportCaptions = std::move(aCaptions);
    fShowReport = std::move(aShow);
    BuildReportsMenu();
}

void TMainForm::BuildReportsMenu()
{
    fReportsMenu->clear();
    QStringList captions;
    if (const auto level = LoggedInLevel(); level && fReportCaptions)
        captions = fReportCaptions(*level);
    captions.sort();
    for (const QString& caption : captions) {
        QAction* entry = fReportsMenu->addAction(caption);
        entry->setObjectName(QStringLiteral("Report: ") + caption);
        connect(entry, &QAction::triggered, this, kvGuarded([this, caption] {
                    // The user may have changed since the menu was built.
                    const auto level = LoggedInLevel();
                    if (!level || !fReportCaptions || !fReportCaptions(*level).contains(caption))
                        throw EkvError(NoPermissionMessage());
                    if (fShowReport)
                        fShowReport(caption);
                }));
    }
    QAction* reports = Command(QStringLiteral("acReports"));
    reports->setEnabled(!captions.isEmpty());
    reports->setToolTip(captions.isEmpty() ? NotAvailableHint() : QString());
}

void TMainForm::SetRecordingSize()
{
    setWindowState(Qt::WindowNoState);
    resize(1024, 768);
    if (const QScreen* where = screen())
        move(where->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TMainForm::RebuildWindowsMenu()
{
    fWindowsMenu->clear();
    const QList<QMdiSubWindow*> children = fMdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* active = fMdiArea->activeSubWindow();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QMdiSubWindow* child = children.at(i);
        const QString caption = child->widget() ? child->widget()->windowTitle() : child->windowTitle();
        QAction* entry = fWindowsMenu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(child == active);
        QPointer<QMdiSubWindow> window(child);
        connect(entry, &QAction::triggered, this, [this, window] {
            if (!window)
                return;
            setUpdatesEnabled(false);
            const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
            window->show();
            fMdiArea->setActiveSubWindow(window);
        });
    }
}

QString TMainForm::HintText(const QString& aHint)
{
    QString caption;
    QString text = aHint;
    if (const qsizetype colon = aHint.indexOf(QLatin1Char(':')); colon >= 0) {
        caption = aHint.left(colon).trimmed();
        text = aHint.mid(colon + 1).trimmed().left(1000);
    }
    QString html = QStringLiteral("<table width=\"250\"><tr><td>");
    if (!caption.isEmpty())
        html += QStringLiteral("<b>") + caption.toHtmlEscaped() + QStringLiteral("</b><br/>");
    return html + text.toHtmlEscaped() + QStringLiteral("</td></tr></table>");
}

void TMainForm::SetCommandHint(const QString& aObjectName, const QString& aHint)
{
    if (QAction* action = Command(aObjectName))
        action->setToolTip(HintText(aHint));
}

QString TMainForm::NotAvailableHint()
{
    return tr("Not available yet.");
}

void TMainForm::SetNotAvailable(const QString& aObjectName)
{
    QAction* action = Command(aObjectName);
    if (!action)
        return;
    fRules[action].Handler = {};
    action->setEnabled(false);
    action->setToolTip(NotAvailableHint());
}

QMenu* TMainForm::AddDebugGroup()
{
    if (fDebugMenu)
        return fDebugMenu;
    fDebugMenu = new QMenu(tr("Debug"), this);
    fDebugMenu->setObjectName(QStringLiteral("DebugMenu"));
    QAction* debug = MakeCommand(QStringLiteral("acDebug"), tr("Debug"));
    fRules[debug].Level = plAdmin;
    debug->setMenu(fDebugMenu);
    debug->setEnabled(true);
    // The group follows the (hidden) Appearance group, last on its page.
    fRibbon->AddGroup(TabConfigureAndManage, QStringLiteral("grpDebug"), tr("Debug"))->AddAction(debug);
    ApplyPermissions();
    return fDebugMenu;
}

QAction* TMainForm::AddDebugCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler)
{
    QMenu* menu = AddDebugGroup();
    QAction* action = MakeCommand(aObjectName, aText);
    action->setData(cFixedEntryTag);
    fRules[action].Level = plAdmin;
    SetCommandHandler(aObjectName, std::move(aHandler));
    menu->addAction(action);
    ApplyPermissions();
    return action;
}
