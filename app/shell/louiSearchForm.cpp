/*
 * Collects search conditions, runs them through DM_SearchController and lists the hits in an
 * in-memory table. FindNow turns the filled-in fields into a request and copies each result into
 * mtblResults, which the grid shows through a proxy that draws icons and dates. OpenTransaction
 * goes the other way, from the selected row back to the stored class and id, and opens that
 * document for editing. Column positions tie these parts together, and the combo box indexes
 * double as search operators.
 */
#include "louiSearchForm.h"

#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "kvNewOpenListIntfImpl.h"
#include "kvUtils.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiValidators.h"
#include "loDM_SearchController.h"
#include "loDateRangePickerFrame.h"
#include "qlboObject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is a contract: FindNow stores its values in this order, OpenTransaction reads columns
// 0 and 1, and the constructor hides, sizes and stretches columns by number. "Description", for
// example, is column 5, the one that stretches.
const QStringList kResultColumns = {"Id",     "Class",  "ImageIndex", "Date",    "Number",
                                    "Description", "Name", "Amount", "Archived"};

// The class as its image, the archived mark as an image, dates as days.
class TResultsView : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Works from the raw value, so the icon and date don't depend on how the table model formats
    // its text. Roles not handled here fall through to the table model.
    QVariant data(const QModelIndex& aIndex, int aRole) const override
    {
        const QString column = kResultColumns.value(aIndex.column());
        const QVariant raw = QIdentityProxyModel::data(aIndex, TkvMemTableModel::RawValueRole);
        if (column == QLatin1String("ImageIndex")) {
            if (aRole == Qt::DecorationRole && DM_Assets)
                return DM_Assets->QLboClassImages.Icon(raw.toInt());
            // An empty text keeps the bare image number from showing beside the icon.
            if (aRole == Qt::DisplayRole)
                return QString();
        } else if (column == QLatin1String("Archived")) {
            if (aRole == Qt::DecorationRole && raw.toBool())
                return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
            if (aRole == Qt::DisplayRole)
                return QString();
        } else if (column == QLatin1String("Date") && aRole == Qt::DisplayRole) {
            return kvFormatDate(raw.toDateTime().date());
        }
        return QIdentityProxyModel::data(aIndex, aRole);
    }
};

// The edit is the validator's parent, so the two are deleted together.
QLineEdit* AmountEdit(QWidget* aParent, const char* aName)
{
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QString::fromLatin1(aName));
    edit->setValidator(new TkvNumberValidator(false, edit));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    return edit;
}

// Empty or unreadable text counts as a default Currency, so callers needn't handle a half-typed
// number.
Currency AmountOf(const QLineEdit* aEdit)
{
    return kvParseDisplayCurrency(aEdit->text()).value_or(Currency());
}

void SetAmount(QLineEdit* aEdit, Currency aAmount)
{
    aEdit->setText(kvFormatCurrency(QStringLiteral("0.00"), aAmount));
}

} // namespace

// Builds the controls, then the table and its view, and connects the signals last, so no handler
// runs while the form is half built. The starting values come later, from InitializeDefaults.
TSearchForm::TSearchForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("SearchForm"));
    setMinimumSize(720, 520);
    auto* column = new QVBoxLayout(MainPanel());
    auto* fields = new QFormLayout;
    column->addLayout(fields);

    edNameContains = new QLineEdit(MainPanel());
    edNameContains->setObjectName(QStringLiteral("edNameContains"));
    fields->addRow(tr("Name Contains:"), edNameContains);
    edDescriptionContains = new QLineEdit(MainPanel());
    edDescriptionContains->setObjectName(QStringLiteral("edDescriptionContains"));
    fields->addRow(tr("Description Contains:"), edDescriptionContains);

    auto* amountRow = new QHBoxLayout;
    cbAmount = new QComboBox(MainPanel());
    cbAmount->setObjectName(QStringLiteral("cbAmount"));
    // The entries must keep the order of TloSearchOperator: FindNow casts the index to that type,
    // and Reset and OperatorChanged use its values as indexes.
    cbAmount->addItems({tr("Is Less Than"), tr("Is Equal To"), tr("Is Greater Than"), tr("Is Between")});
    edAmount1 = AmountEdit(MainPanel(), "edAmount1");
    lblAmountAnd = new QLabel(tr("and"), MainPanel());
    lblAmountAnd->setObjectName(QStringLiteral("lblAmountAnd"));
    edAmount2 = AmountEdit(MainPanel(), "edAmount2");
    lblAmountAnd->setBuddy(edAmount2);
    amountRow->addWidget(cbAmount);
    amountRow->addWidget(edAmount1);
    amountRow->addWidget(lblAmountAnd);
    amountRow->addWidget(edAmount2);
    amountRow->addStretch(1);
    fields->addRow(tr("Amount:"), amountRow);
    edAmount1->setAccessibleName(tr("Amount"));

    edNumberContains = new QLineEdit(MainPanel());
    edNumberContains->setObjectName(QStringLiteral("edNumberContains"));
    fields->addRow(tr("Number Is:"), edNumberContains);
    edCustomerPO = new QLineEdit(MainPanel());
    edCustomerPO->setObjectName(QStringLiteral("edCustomerPO"));
    fields->addRow(tr("Customer PO # Is:"), edCustomerPO);

    DateRangePickerFrame1 = new TDateRangePickerFrame(MainPanel());
    DateRangePickerFrame1->setObjectName(QStringLiteral("DateRangePickerFrame1"));
    // Must remain the last entry, since DontSearchOnDateIndex finds it as the count less one.
    DateRangePickerFrame1->cbDateRange->addItem(tr("Don't Search On Date"));
    column->addWidget(DateRangePickerFrame1);

    cbIncludeArchives = new QCheckBox(tr("Include Archived Transactions"), MainPanel());
    cbIncludeArchives->setObjectName(QStringLiteral("cbIncludeArchives"));
    cbIncludeArchives->setChecked(true);
    column->addWidget(cbIncludeArchives);

    auto* buttons = new QHBoxLayout;
    btnFindNow = new QPushButton(tr("Find Now >>"), MainPanel());
    btnFindNow->setObjectName(QStringLiteral("btnFindNow"));
    btnFindNow->setDefault(true);
    btnReset = new QPushButton(tr("Reset"), MainPanel());
    btnReset->setObjectName(QStringLiteral("btnReset"));
    buttons->addWidget(btnFindNow);
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    column->addLayout(buttons);

    ResultsView = new QTableView(MainPanel());
    ResultsView->setObjectName(QStringLiteral("ResultsView"));
    ResultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the grid's own actions its context menu, so adding acOpenTransaction below is enough
    // to offer "Open..." on a right click.
    ResultsView->setContextMenuPolicy(Qt::ActionsContextMenu);
    ResultsView->verticalHeader()->hide();
    ResultsView->horizontalHeader()->setStretchLastSection(false);
    ResultsView->horizontalHeader()->setSectionsMovable(false);
    column->addWidget(ResultsView, 1);

    mtblResults = new TkvMemTableModel(this);
    // The columns must exist before the header calls below, which address sections by number.
    NewResultsTable();
    auto* view = new TResultsView(this);
    view->setSourceModel(mtblResults);
    ResultsView->setModel(view);
    ResultsView->setColumnHidden(0, true);
    ResultsView->setColumnHidden(1, true);
    ResultsView->setColumnWidth(2, 28);
    ResultsView->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    kvFitColumnsToCaptions(ResultsView->horizontalHeader());

    acOpenTransaction = AddCommand(QStringLiteral("acOpenTransaction"), tr("Open..."), [this] { OpenTransaction(); });
    ResultsView->addAction(acOpenTransaction);
    // Has to follow setModel, which gives the view a new selection model; one fetched earlier
    // would no longer be the one in use.
    UpdateStateOn(ResultsView->selectionModel());
    UpdateStateOn(mtblResults);

    connect(btnFindNow, &QPushButton::clicked, this, kvGuarded([this] { FindNow(); }));
    connect(btnReset, &QPushButton::clicked, this, kvGuarded([this] { Reset(); }));
    connect(cbAmount, &QComboBox::currentIndexChanged, this, kvGuarded([this] { OperatorChanged(); }));
    // textEdited reports only the user's typing, not setText, so amounts written by Reset don't
    // come through here.
    connect(edAmount1, &QLineEdit::textEdited, this, kvGuarded([this] { Amount1Changed(); }));
    connect(edAmount1, &QLineEdit::editingFinished, this, kvGuarded([this] { Amount1Changed(); }));
    connect(DateRangePickerFrame1, &TDateRangePickerFrame::RangeChanged, this,
            kvGuarded([this] { DateRangeChanged(); }));
    connect(ResultsView, &QAbstractItemView::doubleClicked, this, kvGuarded([this] { OpenTransaction(); }));
}

QString TSearchForm::GetFormCaption()
{
    return tr("Find Transactions");
}

// A newly opened form gets the same starting state as the Reset button gives.
void TSearchForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    Reset();
}

void TSearchForm::UpdateFormState()
{
    acOpenTransaction->setEnabled(ResultsView->selectionModel() &&
                                  !ResultsView->selectionModel()->selectedRows().isEmpty());
}

int TSearchForm::DontSearchOnDateIndex() const
{
    return DateRangePickerFrame1->cbDateRange->count() - 1;
}

// Swaps in an empty table with the same columns, which is how old results are cleared. Captions
// and the money format are set again after each swap.
void TSearchForm::NewResultsTable()
{
    MemTable table;
    for (const QString& name : kResultColumns)
        table.AddColumn(name);
    mtblResults->SetTable(std::move(table), QStringLiteral("Id"));
    mtblResults->SetColumnCaption(QStringLiteral("ImageIndex"), QString());
    mtblResults->SetColumnCaption(QStringLiteral("Archived"), tr("Archived"));
    mtblResults->SetColumnFormat(QStringLiteral("Amount"), QString::fromLatin1(kvMoneyDisplayFormat));
}

int TSearchForm::ResultCount() const
{
    return mtblResults->rowCount();
}

// Calls the two change handlers itself, because a combo box sends no signal when it is set to the
// index it already has, and the visible fields must match the choice in that case too.
void TSearchForm::Reset()
{
    edNumberContains->clear();
    edNameContains->clear();
    edDescriptionContains->clear();
    cbAmount->setCurrentIndex(soGreaterThan);
    SetAmount(edAmount1, Currency());
    SetAmount(edAmount2, Currency());
    DateRangePickerFrame1->SetRange(DontSearchOnDateIndex());
    OperatorChanged();
    DateRangeChanged();
    NewResultsTable();
}

// The second amount is only hidden and keeps its value, so it is there again when "Is Between" is
// chosen.
void TSearchForm::OperatorChanged()
{
    const bool between = cbAmount->currentIndex() == soBetween;
    lblAmountAnd->setVisible(between);
    edAmount2->setVisible(between);
}

// Keeps the second amount from falling below the first: with 50.00 and 20.00 the second becomes
// 50.00. It runs on each keystroke, so typing 120 over a second amount of 100.00 leaves that alone
// at 1 and 12 and raises it to 120.00 at the last digit. Lowering the first amount doesn't pull
// the second down again.
void TSearchForm::Amount1Changed()
{
    if (AmountOf(edAmount2) < AmountOf(edAmount1))
        SetAmount(edAmount2, AmountOf(edAmount1));
}

void TSearchForm::DateRangeChanged()
{
    const bool dates = DateRangePickerFrame1->RangeIndex() != DontSearchOnDateIndex();
    for (QWidget* w : {static_cast<QWidget*>(DateRangePickerFrame1->lblStartDate),
                       static_cast<QWidget*>(DateRangePickerFrame1->edStartDate),
                       static_cast<QWidget*>(DateRangePickerFrame1->lblEndDate),
                       static_cast<QWidget*>(DateRangePickerFrame1->edEndDate)})
        w->setVisible(dates);
}

// Blank text fields add no condition. Trimming serves only that test; the text goes into the
// request as typed.
void TSearchForm::FindNow()
{
    if (!edDescriptionContains->text().trimmed().isEmpty() && edNameContains->text().trimmed().isEmpty()) {
        DialogService->ShowMessage(
            tr("When searching the description field, you must specify at least one more field to search."));
        // Leaves before the table is replaced, so the results of an earlier search stay on screen.
        return;
    }
    // Editing the second amount triggers no check, so it may be below the first by now; this puts
    // the range in order before it is sent.
    Amount1Changed();
    // Rows are appended further down, so without a new table they would join the previous results.
    // If the search throws, the list stays empty.
    NewResultsTable();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ResultsView->setUpdatesEnabled(false);
    // Restores painting and the cursor even when the search throws; otherwise the grid would stay
    // frozen under a wait cursor. Painting is off so that the grid isn't redrawn for each stored
    // row.
    const auto restore = qScopeGuard([this] {
        ResultsView->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    TkvIntfPtr<IloSearchRequest> request =
        DM_SearchController->CreateSearchRequest(sdlSummary, cbIncludeArchives->isChecked());
    if (!edNameContains->text().trimmed().isEmpty())
        request->AddNameSearch(edNameContains->text());
    if (!edCustomerPO->text().trimmed().isEmpty())
        request->AddCustomerPOSearch(edCustomerPO->text());
    if (!edNumberContains->text().trimmed().isEmpty())
        request->AddNumberSearch(edNumberContains->text());
    if (!edDescriptionContains->text().trimmed().isEmpty())
        request->AddDescriptionSearch(edDescriptionContains->text());
    // Unlike the other conditions, the amount is part of every request, with both values sent even
    // while the second field is hidden. After a Reset it means greater than the default amount.
    request->AddAmountSearch(AmountOf(edAmount1), AmountOf(edAmount2), TloSearchOperator(cbAmount->currentIndex()));
    if (DateRangePickerFrame1->RangeIndex() != DontSearchOnDateIndex())
        request->AddDateSearch(DateRangePickerFrame1->StartDate(), DateRangePickerFrame1->EndDate(), soBetween);
    const TkvIntfPtr<IloSearchResults> results = DM_SearchController->Execute(request.Get());
    for (qint32 i = 0; i < results->GetCount(); ++i) {
        const auto r = results->GetSearchResults(i);
        // The values must follow the order of kResultColumns.
        mtblResults->StoreRow({r->GetInstantID(), r->GetInstantClassName(), r->GetImageIndex(), r->GetDate(),
                               r->GetNumber(), r->GetDescription(), r->GetName(), QVariant::fromValue(r->GetAmount()),
                               r->GetArchived()});
    }
}

// Double-clicking calls this directly, whatever the state of the menu command, so it checks the
// selection itself. If several rows are selected, one document is opened.
void TSearchForm::OpenTransaction()
{
    const QModelIndexList rows = ResultsView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The view's row number is valid in mtblResults because an identity proxy neither sorts nor
    // filters. A sorting proxy would need mapToSource here.
    const int row = rows.first().row();
    const QString id = mtblResults->Value(row, 0).toString();
    const QString cls = mtblResults->Value(row, 1).toString();
    // The reference is held in a local, so it lasts until EditItem has returned.
    TObjectRef<TPersistentObject> document = kvRetrieveDocument(cls, id);
    // The cast yields null both for a missing document and for one that isn't a TQLboObject; in
    // either case, or without a factory, nothing opens.
    if (auto* object = dynamic_cast<TQLboObject*>(document.Get()); object && EditFormFactory)
        EditFormFactory->EditItem(object, true);
}
