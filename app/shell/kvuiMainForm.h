#pragma once

// The program's main window: the ribbon over an MDI area of child windows.
// It opens, switches and closes database connections, shows the
// disconnected or the connected ribbon, hides commands by the logged-in
// user's permission level and in a checked-out copy (and every command
// checks again before it acts: hiding is not a right), builds its caption,
// reacts to the session and lock events, and remembers the previous
// connections and the ribbon's folding between runs.
//
// Start-up: the first show loads the saved state and posts the start-up
// step, which initialises the system (kvgGodObject), applies the
// permissions and starts the one-shot reconnection timer; its tick runs the
// reconnection (by default the reconnection controller).
//
// The commands and their rules live in the window's command registry, the
// menus built at run time in its plug-in menus, and the way to a database
// and back in its connection flow; the window lays them out and keeps them
// in step with the session. The program's composition wires other windows
// in through the small API below: Command() finds a command by its object
// name, SetCommandHandler() gives a command its work (and enables it),
// AddChildWindow() shows a window in the MDI area. A command that carries a
// rule of this window (single-user mode, the closing of all child windows)
// runs that rule before the handler given.

#include "PersistentObject.h"
#include "kvAppearanceController.h"
#include "kvCommandRegistry.h"
#include "kvConnectionFlow.h"
#include "kvPluginMenus.h"
#include "kvTypes.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TkvEvent;
class TkvEventObserver;
class TkvRibbon;
class TkvRibbonGroup;
class TkvSkinController;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* aParent = nullptr);
    // The logged-in user's permission level; none while nobody is logged
    // in (the level the commands and the windows apply).
    static std::optional<TkvUserPermissionLevel> LoggedInLevel();
    ~TMainForm() override;

    // --- wiring other windows in
    // The command of that object name (e.g. "acNewEstimate"); null when
    // there is none.
    QAction* Command(const QString& aObjectName) const { return fCommands.Command(aObjectName); }
    // Every command, in the order they were made.
    QList<QAction*> Commands() const { return fCommands.Commands(); }
    TkvCommandRegistry& CommandRegistry() { return fCommands; }
    // The work of a command, run through the error guard after the
    // command's permission check and its rules; enables the command. An
    // empty handler disables it again.
    void SetCommandHandler(const QString& aObjectName, std::function<void()> aHandler)
    {
        fCommands.SetCommandHandler(aObjectName, std::move(aHandler));
    }
    // Shows aWindow as a child window of the MDI area (the area owns it).
    QMdiSubWindow* AddChildWindow(QWidget* aWindow);
    QMdiArea* MdiArea() const { return fMdiArea; }
    TkvRibbon* Ribbon() const { return fRibbon; }

    // --- start-up
    // What the one-shot timer runs; empty: the reconnection controller.
    void SetReconnection(std::function<void()> aReconnect) { fReconnect = std::move(aReconnect); }
    // The servers that answer a discovery broadcast; empty: the database
    // module's host.
    using TDiscovery = TkvConnectionFlow::TDiscovery;
    void SetDiscovery(TDiscovery aDiscovery) { fConnection->SetDiscovery(std::move(aDiscovery)); }
    QTimer* ReconnectTimer() { return &fReconnectTimer; }
    // Whether the first show starts the system (default); a window shown
    // only to be looked at does not.
    void SetStartUpEnabled(bool aEnabled) { fStartUpEnabled = aEnabled; }
    // Whether the start-up step ran InitializeSystem through to the end.
    bool SystemInitialized() const { return fSystemInitialized; }

    // --- connection
    // Closes the connection (asking first when aAsk); true when nobody is
    // logged in afterwards.
    bool CloseConnection(bool aAsk) { return fConnection->CloseConnection(aAsk); }
    // Asks every child window whether it may close; when all agree, closes
    // them all. False at the first refusal: nothing closed, and nothing
    // lost that the windows asked before agreed to lose.
    bool CloseAllChildWindows() { return fConnection->CloseAllChildWindows(); }
    // The close-all rule of the commands that replace what is open: with
    // child windows open, asks whether to close them all and closes them
    // (each asking to save); true when none is left open.
    bool CloseAllRule();
    // Logs in to a database (the session manager reports its failures).
    static void LoginTo(const QString& aPath, int aConnectionMode) { TkvConnectionFlow::LoginTo(aPath, aConnectionMode); }
    TkvConnectionFlow* ConnectionFlow() const { return fConnection.get(); }

    // --- state
    void UpdateCaption();
    void UpdateRibbonState();
    void ApplyPermissions();
    void SetPermissionLevel(TkvUserPermissionLevel aLevel);
    // Whether the command shows: its own visibility and its group's.
    bool CommandVisible(const QString& aObjectName) const;
    // Whether the logged-in user may run the command now.
    bool CommandAllowed(const QString& aObjectName) const { return fCommands.CommandAllowed(aObjectName); }

    // --- appearance
    // Made at the first show; skins are switched off at every start.
    TAppearanceController* AppearanceController() const { return FAppearanceController.get(); }
    TkvSkinController* SkinController() const { return fSkinController.get(); }

    // --- previous connections (newest first)
    const QStringList& PreviousConnections() const { return fConnection->PreviousConnections(); }
    void LoadUIState();
    void SavePreviousConnections() { fConnection->SavePreviousConnections(); }
    // The previous-connections menu was cleared in this run.
    void ClearPreviousConnections();

    // Looks for a newer version (silently: says nothing unless there is
    // one the user has not declined).
    void CheckForUpdates(bool aSilent);

    // The windows a login may show, set by the parts that own them: the
    // notice of a checked-out copy, and the welcome wizard of a database
    // whose set-up was not completed (false: cancelled, which logs out).
    void SetCheckedOutNotice(std::function<void()> aNotice) { fCheckedOutNotice = std::move(aNotice); }
    void SetWelcomeWizard(std::function<bool()> aWizard) { fWelcomeWizard = std::move(aWizard); }

    // --- recent documents (the application menu's "Recent Items")
    void RefreshRecentDocumentsPane();
    // Opens the recent document at aIndex; one that is no longer in the
    // database is dropped from the list with a message.
    void OpenRecentDocument(int aIndex);
    // Opens a stored document in its editor (set by the part of the
    // program that owns the editors).
    using TDocumentOpener = std::function<void(const TObjectRef<TPersistentObject>& aDocument)>;
    void SetDocumentOpener(TDocumentOpener aOpener) { fDocumentOpener = std::move(aOpener); }
    static QString DocumentGoneMessage();

    // The message a command gives when the user may not run it.
    static QString NoPermissionMessage() { return TkvCommandRegistry::NoPermissionMessage(); }

    // --- menus built at run time
    // The visual plug-ins of the plug-in menus, read at the first login.
    using TPluginMenuSource = TkvPluginMenus::TSource;
    void SetPluginMenuSource(TPluginMenuSource aSource) { fPluginMenus->SetSource(std::move(aSource)); }
    // Builds the plug-in menus once per run.
    void MergePluginMenus() { fPluginMenus->MergePluginMenus(); }
    bool PluginActionsHaveBeenMerged() const { return fPluginMenus->Merged(); }
    // The tag of menu entries that keep their place when a menu is sorted.
    static constexpr int cFixedEntryTag = TkvPluginMenus::cFixedEntryTag;
    static void SortMenuLinks(QMenu* aMenu) { TkvPluginMenus::SortMenuLinks(aMenu); }
    // Builds the "Plugin items" menu from the list registry, once.
    void BuildItemsMenu();
    // The reports the Reports menu lists for a user of a level (sorted), and
    // how one is opened by its caption.
    void SetReportSource(TkvPluginMenus::TReportCaptions aCaptions, std::function<void(const QString&)> aShow)
    {
        fPluginMenus->SetReportSource(std::move(aCaptions), std::move(aShow));
    }
    TkvPluginMenus* PluginMenus() const { return fPluginMenus.get(); }
    QMenu* QuickQuoteMenu() const { return fPluginMenus->QuickQuoteMenu(); }
    QMenu* PluginItemsMenu() const { return fPluginMenus->PluginItemsMenu(); }
    QMenu* ReportsMenu() const { return fPluginMenus->ReportsMenu(); }
    // Null unless the developer tools added the Debug group.
    QMenu* DebugMenu() const { return fPluginMenus->DebugMenu(); }
    // The Debug group of a developer build, which the program's composition
    // adds: the administrators' command acDebug with its menu, in a ribbon
    // group of its own (made by the first call). The debug plug-ins join
    // the menu when the plug-in menus are built.
    QMenu* AddDebugGroup();
    // A command of the Debug menu, for administrators, that keeps its place
    // when the menu is sorted.
    QAction* AddDebugCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler);
    // The open child windows, last to first (rebuilt as it opens).
    QMenu* WindowsMenu() const { return fWindowsMenu; }
    void RebuildWindowsMenu();
    // Normal, centred and 1024 x 768 (for recording videos).
    void SetRecordingSize();

    static QString HintText(const QString& aHint) { return TkvCommandRegistry::HintText(aHint); }
    void SetCommandHint(const QString& aObjectName, const QString& aHint) { fCommands.SetCommandHint(aObjectName, aHint); }
    // A command whose window the program does not have yet: present,
    // disabled, and saying so.
    void SetNotAvailable(const QString& aObjectName) { fCommands.SetNotAvailable(aObjectName); }
    static QString NotAvailableHint() { return TkvCommandRegistry::NotAvailableHint(); }

signals:
    // The start-up step failed; the window stays usable (disconnected).
    void SystemInitializationFailed(const QString& aMessage);

protected:
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    // F1 that no child window took opens the main window's page of the
    // guide.
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QAction* MakeCommand(const QString& aObjectName, const QString& aText) { return fCommands.MakeCommand(aObjectName, aText); }
    void BuildCommands();
    void BuildMenuCommands();
    void BuildAdminCommands();
    void BuildRibbon();
    void BuildApplicationMenu();

    void StartUp();
    void ReconnectTimerTimer();
    void ObserveEvent(const TkvEvent& aEvent);
    void HandleSessionEvent(const TkvEvent& aEvent);
    void HandleLockEvent(const TkvEvent& aEvent);
    void SetDisconnectedRibbon();
    void SetConnectedRibbon();
    void UpdateSwitchModesVisibility();
    void ApplyCheckedOutCopyRestrictions();
    void RunWelcomeWizardIfNeeded();
    // The single-user rule: an error naming the work when not in
    // single-user mode.
    static bool SingleUserRule(const QString& aWork);
    bool IsCheckedOutCopy() const;
    // The window menu's Close owns the platform's Close key: a child
    // window's system menu, which claims the same key, lets it go (two
    // owners of one key would make it do nothing).
    static void CloseKeyIsTheWindowMenus(QMdiSubWindow* aSub);
    void SkinsBtnClick();
    void SkinChanged(const QString& aSkinName);

    TkvCommandRegistry fCommands;
    TkvRibbon* fRibbon;
    QMdiArea* fMdiArea;
    std::unique_ptr<TkvConnectionFlow> fConnection;
    std::unique_ptr<TkvPluginMenus> fPluginMenus;
    QLabel* lblConnection;
    QToolBar* fQADBConnected;
    QToolBar* fQADBDisconnected;
    QMenu* fOpenDatabaseMenu;
    QMenu* fWindowsMenu = nullptr;
    std::unique_ptr<TkvSkinController> fSkinController;
    std::unique_ptr<TAppearanceController> FAppearanceController;
    QComboBox* fSkinChooser = nullptr;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    QTimer fReconnectTimer;
    std::function<void()> fReconnect;
    TDocumentOpener fDocumentOpener;
    std::function<void()> fCheckedOutNotice;
    std::function<bool()> fWelcomeWizard;
    bool fFirstShowDone = false;
    bool fStartUpEnabled = true;
    bool fSystemInitialized = false;
    // The multi-user server's connection is being taken up again.
    bool fServerLinkLost = false;
};

// The program's main window while it lives.
extern QPointer<TMainForm> MainForm;
