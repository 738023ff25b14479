/*
 * Shows a printer's speeds in a grid where row i stands for PrintSpeeds(i), and writes edits
 * straight back to those objects. CellEdited takes the typed cells and each unit box has a handler
 * of its own. Adding, deleting and clearing change the printer first and then rebuild the grid,
 * which keeps rows and indexes in step. While a rebuild runs, fRefreshing stops its cell changes
 * from being taken for the user's.
 */
#include "kvInkjetPrinterEditor.h"

#include "kvError.h"
#include "kvuiDialogService.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Follows the order of the header labels. The cUnit column holds a combo box instead of a text
// cell, and cColumns must stay last as the number of columns.
enum TColumn { cDescription, cHorz, cVert, cSpeed, cUnit, cColumns };

} // namespace

TInkjetPrinterEditor::TInkjetPrinterEditor(QWidget* aParent)
    : TBaseListItemEditor(aParent)
{
    setObjectName(QStringLiteral("InkjetPrinterEditor"));
    auto* layout = new QVBoxLayout(this);
    fGrid = new QTableWidget(0, cColumns, this);
    fGrid->setObjectName(QStringLiteral("grdPrintSpeeds"));
    fGrid->setHorizontalHeaderLabels({tr("Description"), tr("H Res."), tr("V Res."), tr("Speed"), QString()});
    fGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fGrid->horizontalHeader()->setSectionResizeMode(cDescription, QHeaderView::Stretch);
    fGrid->setWordWrap(false);
    fGrid->verticalHeader()->hide();
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(fGrid, 1);
    auto* buttons = new QHBoxLayout;
    btnAddSpeed = new QPushButton(tr("Add Speed"), this);
    btnAddSpeed->setObjectName(QStringLiteral("btnAddSpeed"));
    btnDeleteSpeed = new QPushButton(tr("Delete Speed"), this);
    btnDeleteSpeed->setObjectName(QStringLiteral("btnDeleteSpeed"));
    btnClearSpeeds = new QPushButton(tr("Clear Speeds"), this);
    btnClearSpeeds->setObjectName(QStringLiteral("btnClearSpeeds"));
    buttons->addWidget(btnAddSpeed);
    buttons->addWidget(btnDeleteSpeed);
    buttons->addWidget(btnClearSpeeds);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnAddSpeed, &QPushButton::clicked, this, kvGuarded([this] { AddSpeed(); }));
    connect(btnDeleteSpeed, &QPushButton::clicked, this, kvGuarded([this] { DeleteSpeed(); }));
    connect(btnClearSpeeds, &QPushButton::clicked, this, kvGuarded([this] { ClearSpeeds(); }));
    connect(fGrid, &QTableWidget::cellChanged, this,
            kvGuarded([this](int aRow, int aColumn) { CellEdited(aRow, aColumn); }));
    SetDesignedClientSize(354, 342);
}

// Null when there is no list member or it is not a printer. RefreshGrid and ValidateListMember
// allow for that; the edit and button handlers need a printer.
TkvpboPrinter* TInkjetPrinterEditor::Printer() const
{
    return dynamic_cast<TkvpboPrinter*>(PluginListMember());
}

void TInkjetPrinterEditor::AfterEditListMember()
{
    RefreshGrid();
}

void TInkjetPrinterEditor::RefreshGrid()
{
    // Setting a cell fires cellChanged, which would otherwise write each value back to the speed
    // while the grid is being filled.
    const QScopedValueRollback refreshing(fRefreshing, true);
    TkvpboPrinter* printer = Printer();
    const int count = printer ? printer->PrintSpeedCount() : 0;
    fGrid->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        TkvpboPrintSpeed* speed = printer->PrintSpeeds(i);
        fGrid->setItem(i, cDescription, new QTableWidgetItem(speed->Description()));
        fGrid->setItem(i, cHorz, new QTableWidgetItem(QString::number(speed->Resolution()->HorzDPI())));
        fGrid->setItem(i, cVert, new QTableWidgetItem(QString::number(speed->Resolution()->VertDPI())));
        fGrid->setItem(i, cSpeed, new QTableWidgetItem(QLocale().toString(speed->Speed(), 'g', 10)));
        auto* unit = new QComboBox(fGrid);
        unit->addItems({_FtSqPerHr(), _MSqPerHr()});
        unit->setCurrentText(speed->SqUnitsPerHrStr());
        // The handler holds the speed itself, not its row, so the boxes must not outlive their
        // speeds: after a removal the grid has to be rebuilt, as DeleteSpeed and ClearSpeeds do.
        // textActivated fires for the user's choice only, so setCurrentText above does not trigger
        // it.
        connect(unit, &QComboBox::textActivated, this, kvGuarded([this, speed](const QString& aText) {
            speed->SetSqUnitsPerHrStr(aText);
        }));
        fGrid->setCellWidget(i, cUnit, unit);
    }
    // The other columns take what their speeds need; the description keeps
    // room for its caption beside them.
    fGrid->resizeColumnsToContents();
    kvFitGridToCaptions(fGrid->horizontalHeader());
}

void TInkjetPrinterEditor::CellEdited(int aRow, int aColumn)
{
    if (fRefreshing)
        return;
    TkvpboPrintSpeed* speed = Printer()->PrintSpeeds(aRow);
    const QString text = fGrid->item(aRow, aColumn)->text().trimmed();
    // The description is taken as typed, even when empty; the columns after it must hold a number
    // in the user's locale.
    if (aColumn == cDescription) {
        speed->SetDescription(text);
        return;
    }
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    // Leaves before a setter is called, so the speed keeps its old number.
    if (!ok)
        throw EkvError(tr("'%1' is not a valid number").arg(text));
    // Resolutions are whole numbers and a fraction is cut, not rounded: 720.9 is stored as 720.
    // The speed keeps its decimals.
    if (aColumn == cHorz)
        speed->Resolution()->SetHorzDPI(int(value));
    else if (aColumn == cVert)
        speed->Resolution()->SetVertDPI(int(value));
    else if (aColumn == cSpeed)
        speed->SetSpeed(value);
}

void TInkjetPrinterEditor::AddSpeed()
{
    auto speed = kvObjectAs<TkvpboPrintSpeed>(TPersistentObject::Create(QStringLiteral("TkvpboPrintSpeed")),
                                              "print speed");
    Printer()->AddPrintSpeed(speed.Get());
    RefreshGrid();
    // The new speed is the last one, so with three speeds before, row 3 is selected, ready to be
    // filled in.
    fGrid->selectRow(Printer()->PrintSpeedCount() - 1);
}

void TInkjetPrinterEditor::DeleteSpeed()
{
    // The grid selects single whole rows, so there is one range at most, and its top row is the
    // index of the speed.
    const QList<QTableWidgetSelectionRange> selected = fGrid->selectedRanges();
    if (selected.isEmpty())
        return;
    const int row = selected.first().topRow();
    if (row < 0 || row >= Printer()->PrintSpeedCount())
        return;
    Printer()->DeletePrintSpeed(row);
    RefreshGrid();
}

void TInkjetPrinterEditor::ClearSpeeds()
{
    Printer()->ClearPrintSpeeds();
    RefreshGrid();
}

// Also refuses when there is no printer at all. The message names the tab because the user may be
// looking at another one when saving.
bool TInkjetPrinterEditor::ValidateListMember()
{
    if (Printer() && Printer()->PrintSpeedCount() > 0)
        return true;
    DialogService->ShowError(tr("At least one print speed must be entered on the \"additional details\" tab in "
                                "order to save a new printer."));
    return false;
}
