#include "kvMainCommands.h"

#include "kvCommandRegistry.h"
#include "kvPluginMenus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStyle>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

QString CommandText(const char* aText)
{
    return QCoreApplication::translate("TMainForm", aText);
}

struct TCommand
{
    const char* Name;
    const char* Text;
    TkvUserPermissionLevel Level = plGeneralUser;
    bool HiddenInCheckedOutCopy = false;
};

// In the order of the window's menus.
const TCommand kCommands[] = {
    // Connection.
    {"acNewDatabase", QT_TR_NOOP("New Database")},
    {"acConnectToLocalFolder", QT_TR_NOOP("Connect To Local Folder")},
    {"acConnectToServer", QT_TR_NOOP("Connect To Multi-User Server...")},
    {"acConnectToSelectedServer", QT_TR_NOOP("Connect To Selected Server")},
    {"acRescanNetwork", QT_TR_NOOP("Rescan Network")},
    {"acCloseDatabase", QT_TR_NOOP("Close Database")},
    {"acSwitchModes", QT_TR_NOOP("Switch to single-&user mode")},
    {"acSwitchUser", QT_TR_NOOP("Switch user...")},
    {"acClearList", QT_TR_NOOP("Clear list")},
    {"SkinsBtn", QT_TR_NOOP("Use Themes")},
    {"acRestoreBackupFile", QT_TR_NOOP("Restore Backup File...")},
    {"acExit", QT_TR_NOOP("Exit")},
    {"acHealthCheck", QT_TR_NOOP("Quillary Health Check...")},
    {"acRecordingSize", QT_TR_NOOP("1024 x 768 for recording video...")},
    {"DatabaseMRUListMenuItem", QT_TR_NOOP("Previous Connections")},
    {"acOpenDatabase", QT_TR_NOOP("Open Database")},
    {"acQAOpenDatabase", QT_TR_NOOP("Open Database")},
    // Documents, dashboards and lists.
    {"acQuickQuote", QT_TR_NOOP("QuickQuote")},
    {"acLineItemGroup", QT_TR_NOOP("Line Item Group...")},
    {"acManagePlugins", QT_TR_NOOP("Manage Plugins..."), plAdmin},
    {"acNewEstimate", QT_TR_NOOP("New Estimate")},
    {"acNewJob", QT_TR_NOOP("New Job")},
    {"acOpen", QT_TR_NOOP("Open")},
    {"acFindTransactions", QT_TR_NOOP("Find Transactions")},
    {"acJobTimer", QT_TR_NOOP("Job Timer")},
    {"acCustomerDashboard", QT_TR_NOOP("Customer Dashboard")},
    {"acVendorDashboard", QT_TR_NOOP("Vendor Dashboard"), plManager},
};

const TCommand kHelpAndAdminCommands[] = {
    {"acReports", QT_TR_NOOP("Reports")},
    {"acHomePage", QT_TR_NOOP("Quillary Home Page")},
    {"acDiscussionGroup", QT_TR_NOOP("Discussion Group")},
    {"acBusinessTips", QT_TR_NOOP("Great Business Tips!")},
    {"acOnlineHelp", QT_TR_NOOP("Online Help")},
    {"acOnline", QT_TR_NOOP("Online")},
    {"acHelpContents", QT_TR_NOOP("Help Contents")},
    {"acCalculator", QT_TR_NOOP("Calculator")},
    {"acCheckForUpdates", QT_TR_NOOP("Check for updates...")},
    {"acAbout", QT_TR_NOOP("About Quillary...")},
    // Administration.
    {"acSystemSettings", QT_TR_NOOP("System Settings"), plAdmin, true},
    {"acSetUpUsers", QT_TR_NOOP("Set Up Users"), plAdmin, true},
    {"acImportQ1Data", QT_TR_NOOP("Import Quillary 1.98+ Data"), plAdmin, true},
    {"acImportContacts", QT_TR_NOOP("Import Contacts"), plAdmin},
    {"acBackupRestore", QT_TR_NOOP("Backup / Restore Data Files"), plManager, true},
    {"acCheckInOut", QT_TR_NOOP("Check data in/out...")},
    // The standard window commands.
    {"acWindowClose", QT_TR_NOOP("Close")},
    {"acWindowCascade", QT_TR_NOOP("Cascade")},
    {"acWindowTileHorizontal", QT_TR_NOOP("Tile Horizontally")},
    {"acWindowTileVertical", QT_TR_NOOP("Tile Vertically")},
};

struct TSubMenu
{
    const char* Name;
    const char* Text;
    std::vector<std::pair<const char*, const char*>> Entries;
};

// The managers' sub-menus of the Lists & Purchasing group.
const TSubMenu kSubMenus[] = {
    {"acPeople",
     QT_TR_NOOP("People"),
     {{"acCustomers", QT_TR_NOOP("Customers...")},
      {"acVendors", QT_TR_NOOP("Vendors...")},
      {"acSalespeople", QT_TR_NOOP("Salespeople...")}}},
    {"acItems",
     QT_TR_NOOP("Items"),
     {{"acLaborRates", QT_TR_NOOP("Labor Rates...")},
      {"acSalesTaxes", QT_TR_NOOP("Sales Taxes...")},
      {"acDiscounts", QT_TR_NOOP("Discounts...")},
      {"acTerms", QT_TR_NOOP("Terms...")},
      {"acCustomMessages", QT_TR_NOOP("Custom Messages...")},
      {"acCoverLetters", QT_TR_NOOP("Cover Letters...")},
      {"acQuantityDiscounts", QT_TR_NOOP("Quantity Discounts...")},
      {"acUpcharges", QT_TR_NOOP("Upcharges...")},
      {"acStatusFlags", QT_TR_NOOP("Status Flags...")},
      {"acTemplates", QT_TR_NOOP("Templates...")}}},
    {"acPurchaseOrders",
     QT_TR_NOOP("Purchase Orders"),
     {{"acNewPurchaseOrder", QT_TR_NOOP("New Purchase Order")},
      {"acViewPurchaseOrders", QT_TR_NOOP("View Purchase Orders...")}}},
};

const std::pair<const char*, const char*> kHints[] = {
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

// The platform's standard keys; they show in the menus' shortcut column.
// Close closes the active child window; each child window's system menu
// gives its claim on the key up, so one command answers it.
const std::pair<const char*, QKeySequence::StandardKey> kKeys[] = {
    {"acNewEstimate", QKeySequence::New},
    {"acOpen", QKeySequence::Open},
    {"acFindTransactions", QKeySequence::Find},
    {"acWindowClose", QKeySequence::Close},
};

const std::pair<const char*, QStyle::StandardPixmap> kIcons[] = {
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
    {"acOnline", QStyle::SP_DriveNetIcon},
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

void Declare(TkvCommandRegistry& aCommands, const TCommand& aCommand)
{
    const QString name = QString::fromLatin1(aCommand.Name);
    aCommands.MakeCommand(name, CommandText(aCommand.Text));
    aCommands.SetLevel(name, aCommand.Level);
    aCommands.SetHiddenInCheckedOutCopy(name, aCommand.HiddenInCheckedOutCopy);
}

} // namespace

void kvDeclareMainCommands(TkvCommandRegistry& aCommands, QWidget* aWindow)
{
    for (const TCommand& command : kCommands)
        Declare(aCommands, command);
    // The QuickQuote menu's own entries keep their place above the plug-ins.
    for (const char* name : {"acLineItemGroup", "acManagePlugins"})
        aCommands.Command(QString::fromLatin1(name))->setData(TkvPluginMenus::cFixedEntryTag);
    for (const TSubMenu& subMenu : kSubMenus) {
        Declare(aCommands, {subMenu.Name, subMenu.Text, plManager});
        auto* menu = new QMenu(CommandText(subMenu.Text), aWindow);
        menu->setObjectName(QString::fromLatin1(subMenu.Name) + QStringLiteral("Menu"));
        for (const auto& [name, text] : subMenu.Entries) {
            Declare(aCommands, {name, text, plManager});
            menu->addAction(aCommands.Command(QString::fromLatin1(name)));
        }
        QAction* parent = aCommands.Command(QString::fromLatin1(subMenu.Name));
        parent->setMenu(menu);
        parent->setEnabled(true);
    }
    // The "Plugin items" menu of the Items menu.
    Declare(aCommands, {"acPluginItems", QT_TR_NOOP("Plugin items"), plManager});
    aCommands.Command(QStringLiteral("acItems"))->menu()->addAction(aCommands.Command(QStringLiteral("acPluginItems")));
    for (const TCommand& command : kHelpAndAdminCommands)
        Declare(aCommands, command);
    for (const auto& [name, hint] : kHints)
        aCommands.SetCommandHint(QString::fromLatin1(name), CommandText(hint));
    for (const auto& [name, key] : kKeys)
        aCommands.SetStandardKey(QString::fromLatin1(name), key, aWindow);
}

void kvSetMainCommandIcons(TkvCommandRegistry& aCommands, const QStyle* aStyle)
{
    for (const auto& [name, icon] : kIcons)
        aCommands.Command(QString::fromLatin1(name))->setIcon(aStyle->standardIcon(icon));
}
