#include "loLineGridCommands.h"

#include "kvuiDialogService.h"
#include "kvuiModalResult.h"

#include <QCoreApplication>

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
