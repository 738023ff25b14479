#include "kvuiRibbon.h"

#include "kvuiFormConventions.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// A button follows its action's visibility (a tool button outside a tool
// bar does not by itself).
void FollowVisibility(QToolButton* aButton, QAction* aAction)
{
    aButton->setVisible(aAction->isVisible());
    QObject::connect(aAction, &QAction::changed, aButton,
                     [aButton, aAction] { aButton->setVisible(aAction->isVisible()); });
}

} // namespace

TkvRibbonGroup::TkvRibbonGroup(const QString& aObjectName, const QString& aCaption, QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(aObjectName);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    fGrid = new QGridLayout;
    fGrid->setHorizontalSpacing(4);
    fGrid->setVerticalSpacing(0);
    column->addLayout(fGrid);
    column->addStretch(1);
    fCaption = new QLabel(kvWithoutMnemonics(aCaption), this);
    fCaption->setObjectName(aObjectName + QStringLiteral("Caption"));
    fCaption->setAlignment(Qt::AlignHCenter);
    column->addWidget(fCaption);
}

QString TkvRibbonGroup::Caption() const
{
    return fCaption->text();
}

QToolButton* TkvRibbonGroup::AddAction(QAction* aAction)
{
    auto* button = new QToolButton(this);
    button->setObjectName(aAction->objectName() + QStringLiteral("Button"));
    button->setDefaultAction(aAction);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    if (aAction->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    FollowVisibility(button, aAction);
    // Three buttons to a column, top to bottom.
    fGrid->addWidget(button, fCells % cRows, fCells / cRows, Qt::AlignLeft);
    ++fCells;
    // A button added after the window set its tab order (a plug-in's
    // command) follows the group's previous button, as it does on screen.
    if (!fButtons.isEmpty())
        QWidget::setTabOrder(fButtons.last(), button);
    fButtons << button;
    return button;
}

void TkvRibbonGroup::AddWidget(QWidget* aWidget)
{
    aWidget->setParent(this);
    fCells = (fCells + cRows - 1) / cRows * cRows;
    fGrid->addWidget(aWidget, 0, fCells / cRows, cRows, 1);
    fCells += cRows;
}

TkvRibbon::TkvRibbon(QWidget* aParent)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("Ribbon"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);

    fTopRow = new QHBoxLayout;
    fTopRow->setSpacing(4);
    column->addLayout(fTopRow);

    fAppButton = new QToolButton(this);
    fAppButton->setObjectName(QStringLiteral("ApplicationButton"));
    fAppButton->setText(tr("File"));
    fAppButton->setPopupMode(QToolButton::InstantPopup);
    fAppMenu = new QMenu(fAppButton);
    fAppMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    fAppButton->setMenu(fAppMenu);
    fTopRow->addWidget(fAppButton, 0, Qt::AlignTop);

    fTabs = new QTabBar(this);
    fTabs->setObjectName(QStringLiteral("RibbonTabs"));
    fTabs->setDrawBase(false);
    fTabs->setExpanding(false);
    fTabs->setUsesScrollButtons(false);
    fTabs->setElideMode(Qt::ElideNone);
    fTopRow->addWidget(fTabs, 0, Qt::AlignTop);
    fTopRow->addStretch(1);

    fPages = new QStackedWidget(this);
    fPages->setObjectName(QStringLiteral("RibbonPages"));
    column->addWidget(fPages);

    // The recent items, to the right of the application menu's commands.
    auto* paneAction = new QWidgetAction(fAppMenu);
    paneAction->setObjectName(QStringLiteral("RecentItemsPaneAction"));
    auto* pane = new QWidget;
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(6, 4, 6, 4);
    auto* paneCaption = new QLabel(tr("Recent Items"), pane);
    paneCaption->setObjectName(QStringLiteral("RecentItemsCaption"));
    paneColumn->addWidget(paneCaption);
    fRecentPane = new QListWidget(pane);
    fRecentPane->setObjectName(QStringLiteral("RecentItemsPane"));
    fRecentPane->setMinimumWidth(260);
    paneColumn->addWidget(fRecentPane);
    paneAction->setDefaultWidget(pane);
    fAppMenu->addAction(paneAction);
    fAppMenu->addSeparator();

    connect(fRecentPane, &QListWidget::itemActivated, this, kvGuarded([this](QListWidgetItem* aItem) {
                const int row = fRecentPane->row(aItem);
                fAppMenu->close();
                emit RecentItemChosen(row);
            }));
    connect(fRecentPane, &QListWidget::itemClicked, this, kvGuarded([this](QListWidgetItem* aItem) {
                const int row = fRecentPane->row(aItem);
                fAppMenu->close();
                emit RecentItemChosen(row);
            }));
    connect(fTabs, &QTabBar::currentChanged, fPages, &QStackedWidget::setCurrentIndex);
    connect(fTabs, &QTabBar::tabBarDoubleClicked, this, [this](int) { SetShowFullRibbon(!fShowFull); });
}

int TkvRibbon::AddTab(const QString& aObjectName, const QString& aCaption)
{
    // A page wider than the window scrolls rather than squeezing its
    // buttons.
    auto* scroll = new QScrollArea(fPages);
    scroll->setObjectName(aObjectName + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget;
    page->setObjectName(aObjectName);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addStretch(1);
    fPageRows << row;
    scroll->setWidget(page);
    fPages->addWidget(scroll);
    return fTabs->addTab(aCaption);
}

int TkvRibbon::TabCount() const
{
    return fTabs->count();
}

QString TkvRibbon::TabCaption(int aTab) const
{
    return fTabs->tabText(aTab);
}

void TkvRibbon::SetTabCaption(int aTab, const QString& aCaption)
{
    fTabs->setTabText(aTab, aCaption);
}

bool TkvRibbon::TabVisible(int aTab) const
{
    return fTabs->isTabVisible(aTab);
}

void TkvRibbon::SetTabVisible(int aTab, bool aVisible)
{
    fTabs->setTabVisible(aTab, aVisible);
    fTabs->setMinimumWidth(fTabs->sizeHint().width());
}

int TkvRibbon::CurrentTab() const
{
    return fTabs->currentIndex();
}

void TkvRibbon::SetCurrentTab(int aTab)
{
    fTabs->setCurrentIndex(aTab);
    fPages->setCurrentIndex(aTab);
}

QStringList TkvRibbon::VisibleTabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < fTabs->count(); ++i)
        if (fTabs->isTabVisible(i))
            captions << fTabs->tabText(i);
    return captions;
}

TkvRibbonGroup* TkvRibbon::AddGroup(int aTab, const QString& aObjectName, const QString& aCaption)
{
    QBoxLayout* row = fPageRows.at(aTab);
    auto* group = new TkvRibbonGroup(aObjectName, aCaption, row->parentWidget());
    row->insertWidget(row->count() - 1, group);
    return group;
}

TkvRibbonGroup* TkvRibbon::Group(const QString& aObjectName) const
{
    return findChild<TkvRibbonGroup*>(aObjectName);
}

QToolBar* TkvRibbon::AddQuickAccessBar(const QString& aObjectName)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(aObjectName);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->hide();
    fTopRow->insertWidget(1, bar, 0, Qt::AlignTop);
    fQuickAccessBars << bar;
    return bar;
}

void TkvRibbon::ShowQuickAccessBar(QToolBar* aBar)
{
    for (QToolBar* bar : fQuickAccessBars)
        bar->setVisible(bar == aBar);
}

void TkvRibbon::FitPagesHeight()
{
    int height = 0;
    for (QBoxLayout* row : fPageRows)
        height = qMax(height, row->parentWidget()->sizeHint().height());
    auto* scroll = qobject_cast<QScrollArea*>(fPages->widget(0));
    const int bar = scroll ? scroll->horizontalScrollBar()->sizeHint().height() : 0;
    fPages->setFixedHeight(height + bar);
}

void TkvRibbon::SetShowFullRibbon(bool aShow)
{
    if (fShowFull == aShow)
        return;
    fShowFull = aShow;
    fPages->setVisible(aShow);
    emit ShowFullRibbonChanged(aShow);
}
