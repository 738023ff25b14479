/*
 * Puts a TFollowUpFrame and a grid side by side over the same list and passes each move in one on
 * to the other. The navigator reports through CurrentRowChanged, which selects the grid row; a new
 * current row in the grid goes back through SetCurrentRow. Both sides use row numbers of
 * fList->Shown(), so nothing has to be mapped between them. InitializeDefaults then hands the grid
 * and the columns on offer to TkvGridLayoutState.
 */
#include "loOpenEstimatesFollowUpForm.h"

#include "kvUtils.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "loDM_OpenEstimatesController.h"
#include "loFollowUpFrame.h"
#include "loSingletonChildFormsController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Dates as the rest of the lists show them, without their time.
class TDateOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        // Must follow the base call, which fills in the text from the model. Only the displayed
        // text changes, not the value in the list.
        aOption->text = kvFormatDate(aIndex.data(Qt::EditRole).toDateTime().date());
    }
};

} // namespace

TOpenEstimatesFollowUpForm::TOpenEstimatesFollowUpForm(QWidget* aParent, TDMOpenEstimates* aList)
    : TBasicChildForm(aParent),
      fList(aList ? aList : DMOpenEstimates)
{
    setMinimumSize(760, 360);
    auto* layout = new QHBoxLayout(MainPanel());
    layout->setContentsMargins(8, 8, 8, 8);
    fFrame = new TFollowUpFrame(MainPanel(), fList);
    fFrame->setObjectName(QStringLiteral("FollowUpFrame"));
    fFrame->setMinimumWidth(240);
    layout->addWidget(fFrame);
    grdOpenEstimates = new QTableView(MainPanel());
    grdOpenEstimates->setObjectName(QStringLiteral("grdOpenEstimates"));
    grdOpenEstimates->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOpenEstimates->setSelectionMode(QAbstractItemView::SingleSelection);
    grdOpenEstimates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOpenEstimates->verticalHeader()->hide();
    grdOpenEstimates->horizontalHeader()->setStretchLastSection(true);
    grdOpenEstimates->setWordWrap(false);
    layout->addWidget(grdOpenEstimates, 1);
    // Without a list the grid gets no model, and its selectionModel() would be null in the
    // connections below.
    if (!fList)
        return;
    TkvMemTableModel* table = fList->Table();
    table->SetColumnCaption(QStringLiteral("Number"), tr("Number"));
    table->SetColumnCaption(QStringLiteral("Date"), tr("Date"));
    table->SetColumnCaption(QStringLiteral("UniqueListName"), tr("Customer"));
    table->SetColumnCaption(QStringLiteral("ContactName"), tr("Contact"));
    table->SetColumnCaption(QStringLiteral("Phone1"), tr("Phone"));
    table->SetColumnCaption(QStringLiteral("Email"), tr("Email"));
    // The model comes before the column settings and the connections: the header has no sections
    // to size until then, and setModel gives the view a new selection model.
    grdOpenEstimates->setModel(fList->Shown());
    // The grid is made the delegate's parent because setItemDelegateForColumn takes no ownership.
    grdOpenEstimates->setItemDelegateForColumn(table->ColumnIndex(QStringLiteral("Date")),
                                               new TDateOnlyDelegate(grdOpenEstimates));
    grdOpenEstimates->horizontalHeader()->resizeSection(table->ColumnIndex(QStringLiteral("UniqueListName")), 170);
    grdOpenEstimates->horizontalHeader()->resizeSection(table->ColumnIndex(QStringLiteral("Phone1")), 120);
    for (const char* hidden : {"Class", "Id"})
        grdOpenEstimates->setColumnHidden(table->ColumnIndex(QString::fromLatin1(hidden)), true);

    // The grid and the navigator show the same estimate.
    connect(fFrame, &TFollowUpFrame::CurrentRowChanged, this, kvGuarded([this](int aRow) {
                // A move to row 3 selects row 3, the grid reports it back, and SetCurrentRow finds
                // no change, so the loop ends. Row -1 leaves the grid alone.
                if (aRow >= 0 && grdOpenEstimates->currentIndex().row() != aRow)
                    grdOpenEstimates->selectRow(aRow);
            }));
    connect(grdOpenEstimates->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kvGuarded([this](const QModelIndex& aCurrent) {
                if (aCurrent.isValid())
                    fFrame->SetCurrentRow(aCurrent.row());
            }));
    connect(grdOpenEstimates, &QTableView::doubleClicked, this, kvGuarded([this](const QModelIndex& aIndex) {
                // OpenCurrentEstimate works from the navigator's row, so that has to be set first.
                fFrame->SetCurrentRow(aIndex.row());
                fFrame->OpenCurrentEstimate();
            }));
    // The frame took its first row inside its own constructor, before its signal was connected
    // here, so the grid has to be brought to that row once directly.
    if (fFrame->CurrentRow() >= 0)
        grdOpenEstimates->selectRow(fFrame->CurrentRow());
}

QString TOpenEstimatesFollowUpForm::GetFormCaption()
{
    return tr("Open Estimates To Follow Up On");
}

// Runs on the built form, so the widths and hidden columns from the constructor are already set.
// Without a list no columns are offered.
void TOpenEstimatesFollowUpForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    // The user hides and shows every column but the keys.
    QStringList offered = fList ? fList->Table()->ColumnNames() : QStringList();
    offered.removeAll(QStringLiteral("Class"));
    offered.removeAll(QStringLiteral("Id"));
    TkvGridLayoutState::Follow(grdOpenEstimates, FormStateSection(), {offered});
}

TOpenEstimatesFollowUpForm* TOpenEstimatesFollowUpForm::Show()
{
    // Without the controller a form is made here and shown modeless.
    if (SingletonChildForms)
        return SingletonChildForms->ShowForm<TOpenEstimatesFollowUpForm>();
    auto* form = kvNewForm<TOpenEstimatesFollowUpForm>();
    form->GoModeless(TPosition::poDefault, true);
    return form;
}
