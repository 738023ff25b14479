#include "loLineGridCommands.h"

#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <QtGlobal>

TLineGridCommands::TLineGridCommands(TGrid aGrid)
    : fGrid(std::move(aGrid))
{
}

int TLineGridCommands::EditableRow() const
{
    return fGrid.ReadOnly() ? -1 : fGrid.FocusedRow();
}

void TLineGridCommands::CopyFocused()
{
    const int row = EditableRow();
    if (row < 0)
        return;
    fGrid.CopyRow(row);
    fGrid.Changed(row);
}

void TLineGridCommands::DeleteFocused()
{
    const int row = EditableRow();
    if (row < 0)
        return;
    if (DialogService->MessageDlg(
            QCoreApplication::translate("TLineGridCommands", "Are you sure you want to delete the selected item?"),
            mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    fGrid.RemoveRow(row);
    fGrid.Changed(qMin(row, fGrid.RowCount() - 1));
}

void TLineGridCommands::MoveFocusedUp()
{
    const int row = EditableRow();
    if (row < 0)
        return;
    if (row > 0)
        fGrid.MoveRow(row, row - 1);
    fGrid.Changed(qMax(0, row - 1));
}

TLineGridCommands::TActions TLineGridCommands::MakeActions(QWidget* aOwner, QWidget* aGrid)
{
    const auto command = [this, aOwner](const char* aName, const char* aText, void (TLineGridCommands::*aRun)()) {
        auto* action = new QAction(QCoreApplication::translate("TLineGridCommands", aText), aOwner);
        action->setObjectName(QLatin1String(aName));
        QObject::connect(action, &QAction::triggered, aOwner, kvGuarded([this, aRun] { (this->*aRun)(); }));
        return action;
    };
    const TActions actions{command("acMoveItemUp", "Move Item Up", &TLineGridCommands::MoveFocusedUp),
                           command("acMoveItemDown", "Move Item Down", &TLineGridCommands::MoveFocusedDown),
                           command("acCopyItem", "Copy Item", &TLineGridCommands::CopyFocused),
                           command("acDeleteItem", "Delete Item", &TLineGridCommands::DeleteFocused)};
    actions.MoveItemUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actions.MoveItemDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    actions.DeleteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* action : {actions.MoveItemUp, actions.MoveItemDown, actions.DeleteItem}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        aGrid->addAction(action);
    }
    return actions;
}

QPushButton* TLineGridCommands::Button(QWidget* aParent, const char* aName, QAction* aAction)
{
    auto* button = new QPushButton(aAction->text(), aParent);
    button->setObjectName(QLatin1String(aName));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, aAction, &QAction::trigger);
    QObject::connect(aAction, &QAction::changed, button, [button, aAction] { button->setEnabled(aAction->isEnabled()); });
    button->setEnabled(aAction->isEnabled());
    return button;
}

void TLineGridCommands::MoveFocusedDown()
{
    const int row = EditableRow();
    if (row < 0)
        return;
    const int last = fGrid.RowCount() - 1;
    if (row < last)
        fGrid.MoveRow(row, row + 1);
    fGrid.Changed(qMin(last, row + 1));
}
