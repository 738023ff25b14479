#pragma once

// The program's ribbon: an application button with its menu and a pane of
// recent items, a quick-access bar, and tabs of captioned groups of tool
// buttons. Every button shows one QAction (the same action that menus use)
// and follows its text, icon, enabled state and visibility. Double-clicking
// a tab folds the groups away or brings them back ("show full ribbon").

#include <QFrame>
#include <QList>
#include <QString>

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;

// One captioned group of buttons on a tab.
class TkvRibbonGroup : public QFrame
{
    Q_OBJECT
public:
    TkvRibbonGroup(const QString& aObjectName, const QString& aCaption, QWidget* aParent = nullptr);

    QString Caption() const;
    // A button showing the action (three to a column); a menu set on the
    // action opens from the button.
    QToolButton* AddAction(QAction* aAction);
    // Any other control (a combo box, say), in a column of its own.
    void AddWidget(QWidget* aWidget);
    // The buttons, in order.
    const QList<QToolButton*>& Buttons() const { return fButtons; }

private:
    static constexpr int cRows = 3;
    QGridLayout* fGrid;
    int fCells = 0;
    QLabel* fCaption;
    QList<QToolButton*> fButtons;
};

class TkvRibbon : public QFrame
{
    Q_OBJECT
public:
    explicit TkvRibbon(QWidget* aParent = nullptr);

    // --- tabs
    int AddTab(const QString& aObjectName, const QString& aCaption);
    int TabCount() const;
    QString TabCaption(int aTab) const;
    void SetTabCaption(int aTab, const QString& aCaption);
    bool TabVisible(int aTab) const;
    void SetTabVisible(int aTab, bool aVisible);
    int CurrentTab() const;
    void SetCurrentTab(int aTab);
    // The captions of the visible tabs, in order.
    QStringList VisibleTabCaptions() const;

    // --- groups
    TkvRibbonGroup* AddGroup(int aTab, const QString& aObjectName, const QString& aCaption);
    TkvRibbonGroup* Group(const QString& aObjectName) const;
    // Sizes the pages to their tallest group; call once the groups are full.
    void FitPagesHeight();

    // --- application menu and quick access
    QToolButton* ApplicationButton() const { return fAppButton; }
    QMenu* ApplicationMenu() const { return fAppMenu; }
    // The "Recent Items" pane of the application menu.
    QListWidget* RecentItemsPane() const { return fRecentPane; }
    // Quick-access bars sit left of the tabs; one is shown at a time.
    QToolBar* AddQuickAccessBar(const QString& aObjectName);
    void ShowQuickAccessBar(QToolBar* aBar);

    // --- folding
    bool ShowFullRibbon() const { return fShowFull; }
    void SetShowFullRibbon(bool aShow);

signals:
    void ShowFullRibbonChanged(bool aShow);
    // A recent item was chosen, by its row in the pane.
    void RecentItemChosen(int aIndex);

private:
    QTabBar* fTabs;
    QStackedWidget* fPages;
    QToolButton* fAppButton;
    QMenu* fAppMenu;
    QListWidget* fRecentPane;
    QHBoxLayout* fTopRow;
    QList<QToolBar*> fQuickAccessBars;
    QList<QBoxLayout*> fPageRows;
    bool fShowFull = true;
};
