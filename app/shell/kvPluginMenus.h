#pragma once

// The menus of the main window that are built at run time: the plug-in
// menus (the visual plug-ins merged into the QuickQuote menu, the Admin
// Tools group and the Debug menu, once per run), the "Plugin items" menu
// of the list registry's lists, and the Reports menu of what the logged-in
// user may run. Every entry is a command of the window's registry, so it
// carries its permission rule like any other.

#include "kvCommandRegistry.h"
#include "kvIntf.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TkvRibbon;

// One visual plug-in as the plug-in menus show it: the quick-quote menu
// (kvrmQuickQuote), the Admin Tools group (kvrmManagement) or the Debug menu
// (kvrmDebug); a service plug-in (kvrmService) has no entry. A non-empty
// category becomes a sub-menu of its root menu.
struct TkvPluginMenuEntry
{
    QString Caption;
    QString Category;
    QString ID;
    TkvRootMenu RootMenu = kvrmQuickQuote;
    QIcon Icon;
    QIcon CategoryIcon;
    // False when the plug-in list display hides the plug-in.
    bool Shown = true;
    std::function<void()> Handler;
};

class TkvPluginMenus
{
public:
    using TSource = std::function<std::vector<TkvPluginMenuEntry>()>;
    using TReportCaptions = std::function<QStringList(TkvUserPermissionLevel)>;

    // The menus are children of aOwner; the Admin Tools group is aRibbon's
    // "grpAdminTools".
    TkvPluginMenus(QWidget* aOwner, TkvCommandRegistry& aCommands, TkvRibbon* aRibbon,
                   TkvCommandRegistry::TLevelSource aLevel, std::function<bool()> aCheckedOutCopy);

    QMenu* QuickQuoteMenu() const { return fQuickQuoteMenu; }
    QMenu* PluginItemsMenu() const { return fPluginItemsMenu; }
    QMenu* ReportsMenu() const { return fReportsMenu; }
    QMenu* DebugMenu() const { return fDebugMenu; }
    void SetDebugMenu(QMenu* aMenu) { fDebugMenu = aMenu; }

    // The tag of menu entries that keep their place when a menu is sorted.
    static constexpr int cFixedEntryTag = -1;
    // Sorts a menu's entries by caption (case-insensitively); entries tagged
    // cFixedEntryTag stay where they are, in their order.
    static void SortMenuLinks(QMenu* aMenu);

    void SetSource(TSource aSource) { fSource = std::move(aSource); }
    // Builds the plug-in menus once per run.
    void MergePluginMenus();
    bool Merged() const { return fMerged; }
    // In a checked-out copy hides the accounting link's category and the
    // hourly-rate wizard; otherwise shows them.
    void ApplyCheckedOutPluginItems();

    // Builds the "Plugin items" menu from the list registry, once; true
    // when this call built it.
    bool BuildItemsMenu();

    void SetReportSource(TReportCaptions aCaptions, std::function<void(const QString&)> aShow);
    // Rebuilds the Reports menu for the logged-in user.
    void BuildReportsMenu();

private:
    // The menu of aCategory among aActions; null when there is none.
    static QMenu* CategoryIn(const QList<QAction*>& aActions, const QString& aCategory);

    QWidget* fOwner;
    TkvCommandRegistry& fCommands;
    TkvRibbon* fRibbon;
    TkvCommandRegistry::TLevelSource fLevel;
    std::function<bool()> fCheckedOutCopy;
    QMenu* fQuickQuoteMenu;
    QMenu* fPluginItemsMenu;
    QMenu* fReportsMenu;
    QMenu* fDebugMenu = nullptr;
    QPointer<QAction> fQBItem;
    QPointer<QAction> fHRWItem;
    TSource fSource;
    TReportCaptions fReportCaptions;
    std::function<void(const QString&)> fShowReport;
    bool fMerged = false;
    bool fItemsBuilt = false;
};
