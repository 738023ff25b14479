#include "loLineGridView.h"

#include "kvuiGuard.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

QTableView* TLineGridView::NewGrid(QWidget* aFrame, const char* aName, const QString& aAccessibleName)
{
    auto* grid = new QTableView(aFrame);
    grid->setObjectName(QString::fromLatin1(aName));
    grid->setAccessibleName(aAccessibleName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    SetEditable(grid, true);
    grid->setDropIndicatorShown(true);
    grid->setDefaultDropAction(Qt::CopyAction);
    grid->verticalHeader()->hide();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

void TLineGridView::Connect(QTableView* aGrid, QWidget* aFrame, std::function<void(const QPoint&)> aShowMenu,
                            std::function<void()> aUpdateActions)
{
    QObject::connect(aGrid, &QWidget::customContextMenuRequested, aFrame, kvGuarded(std::move(aShowMenu)));
    const auto update = kvGuarded(std::move(aUpdateActions));
    QItemSelectionModel* selection = aGrid->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, aFrame, update);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, aFrame, update);
    QAbstractItemModel* model = aGrid->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, aFrame, update);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, aFrame, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, aFrame, update);
}

void TLineGridView::SetEditable(QTableView* aGrid, bool aEditable)
{
    aGrid->setEditTriggers(aEditable ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    aGrid->setDragDropMode(aEditable ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

QToolButton* TLineGridView::AddItemButton(QWidget* aFrame, const QString& aText, QMenu* aMenu)
{
    auto* button = new QToolButton(aFrame);
    button->setObjectName(QStringLiteral("btnAddItem"));
    button->setText(aText);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMenu(aMenu);
    return button;
}

void TLineGridView::LayOut(QWidget* aFrame, const QList<QWidget*>& aButtons, QTableView* aGrid)
{
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QWidget* button : aButtons)
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(aFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(aGrid, 1);
}

void TLineGridView::PopupMenu(QWidget* aFrame, QTableView* aGrid, const QPoint& aPosition,
                              const QList<QAction*>& aActions)
{
    QMenu menu(aFrame);
    menu.setObjectName(QStringLiteral("GridPopupMenu"));
    for (QAction* action : aActions) {
        if (action)
            menu.addAction(action);
        else
            menu.addSeparator();
    }
    menu.exec(aGrid->viewport()->mapToGlobal(aPosition));
}
