/*
 * Walks the user through sending Quillary estimates and jobs to QuickBooks, one wizard page per
 * step: pick an action per transaction, match customers, review, export with a log. The rows in
 * fRows are the shared state: the selection grid shows them index for index, edits write actions
 * back into them, and the review page and the exporter read them from there. NextBtnClick drives
 * the sequence and does the work of each step as its page is left. It creates fExporter on leaving
 * the introduction, and the later steps rely on that. While code fills or changes a grid, fFilling
 * makes the itemChanged handlers ignore the changes.
 */
#include "kvExportTransactionsToQBPlugin.h"

#include "kvuiFitToText.h"

#include "kvLedgerbridgeMaps.h"
#include "kvRegistry.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The order has to match the header labels of both document grids and the order of the texts in
// TransactionItems, because these values serve as column indexes into each of them.
enum TTransactionColumn { colClass, colNumber, colDate, colCustomer, colDescription, colStatus, colAction };

// Value names under the form's registry section. FirstShown reads them and RememberChoices writes
// them, so a renamed value makes the wizard fall back to its default.
const QString cIncludeExported = QStringLiteral("IncludeExported");
const QString cShowChoice = QStringLiteral("ShowChoice");
const QString cTodaysDate = QStringLiteral("UseTodaysDate");

// A column whose cells are chosen from a fixed list.
class TFixedChoiceDelegate : public QStyledItemDelegate
{
public:
    // The choices come from a function rather than a finished list because the QuickBooks customer
    // names are fetched long after the grid is built. The function runs again each time an editor
    // opens.
    TFixedChoiceDelegate(std::function<QStringList()> aChoices, QObject* aParent)
        : QStyledItemDelegate(aParent), fChoices(std::move(aChoices))
    {
    }
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(aParent);
        combo->setObjectName(QStringLiteral("cbChoice"));
        combo->addItems(fChoices());
        return combo;
    }
    // A cell text that is missing from the list gives -1 from findText, and max turns that into 0,
    // so the first choice is preselected. In the customer grid that first choice is
    // kvQBCreateAsNew.
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override
    {
        auto* combo = static_cast<QComboBox*>(aEditor);
        combo->setCurrentIndex(std::max(0, combo->findText(aIndex.data().toString())));
    }
    // Setting the text makes the model emit itemChanged, and the handler connected by the page
    // builder carries the choice on to fRows or the exporter.
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        aModel->setData(aIndex, static_cast<QComboBox*>(aEditor)->currentText());
    }

private:
    std::function<QStringList()> fChoices;
};

// Editing starts switched off; the pages with a choice column turn the triggers on afterwards. The
// view does not own its model, which is why the callers parent the models to the form.
QTreeView* NewGrid(const char* aName, QStandardItemModel* aModel, QWidget* aParent)
{
    auto* grid = new QTreeView(aParent);
    grid->setObjectName(QLatin1String(aName));
    grid->setRootIsDecorated(false);
    grid->setModel(aModel);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// The widths of the document columns of the transaction and review grids.
void SizeDocumentColumns(QTreeView* aGrid)
{
    // The action column has no width here because a tree view stretches its last section over the
    // remaining space. The model must already be set on the grid, since resizing a section that
    // does not exist has no effect.
    const std::pair<int, int> widths[] = {{colClass, 60},    {colNumber, 70},       {colDate, 100},
                                          {colCustomer, 140}, {colDescription, 150}, {colStatus, 80}};
    for (const auto& [column, width] : widths)
        aGrid->header()->resizeSection(column, width);
    kvFitColumnsToCaptions(aGrid->header());
}

// Builds one grid row, with one item per column in TTransactionColumn order. Each item starts
// read-only, which suits the review grid; LoadTransactions reopens the action cell for the
// selection grid.
QList<QStandardItem*> TransactionItems(const TkvQBExportRow& aRow)
{
    QList<QStandardItem*> items;
    const QString date = kvFormatDate(aRow.Date.date());
    // The status is filled for jobs and left blank for estimates, but its item still has to be
    // there, or the action text would slide from column 6 into column 5.
    for (const QString& text : {aRow.IsJob() ? QObject::tr("Job") : QObject::tr("Estimate"), aRow.Number, date,
                                aRow.Customer, aRow.Description, aRow.IsJob() ? aRow.Status : QString(),
                                kvQBExportActionText(aRow.Action)}) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        items.append(item);
    }
    // The cell text shows just the date part, so the unformatted value is kept beside it under the
    // user role.
    items[colDate]->setData(aRow.Date, Qt::UserRole);
    return items;
}

} // namespace

// Pages are added in the order the user meets them, after the introduction page that the base form
// supplies. NextBtnClick finds them through indexOf, so their numbers are not fixed anywhere else.
TExportTransactionsToQBPlugin::TExportTransactionsToQBPlugin(QWidget* aParent) : TBaseQBWizardForm(aParent)
{
    setObjectName(QStringLiteral("ExportTransactionsToQBPlugin"));
    setWindowTitle(tr("Export Transactions To QuickBooks"));
    if (auto* notice = findChild<QLabel*>(QStringLiteral("lblNotice")))
        notice->setText(tr("You must have your company file open in QuickBooks and running on the same machine as "
                           "this copy of Quillary."));
    AddDisclaimer();

    tsSelectTransactions = BuildSelectTransactionsPage();
    AddPage(tsSelectTransactions, QStringLiteral("tsSelectTransactions"), tr("Select Transactions"));
    tsCust = BuildCustomerPage();
    AddPage(tsCust, QStringLiteral("tsCust"), tr("Map Customers To QuickBooks"));
    tsReview = BuildReviewPage();
    AddPage(tsReview, QStringLiteral("tsReview"), tr("Review Export"));
    tsExport = BuildExportPage();
    AddPage(tsExport, QStringLiteral("tsExport"), tr("Exporting Transactions"));
    SetDesignedClientSize(752, 460);
    setMinimumSize(752, 460);
    SetActivePageIndex(0);
}

TExportTransactionsToQBPlugin::~TExportTransactionsToQBPlugin() = default;

QWidget* TExportTransactionsToQBPlugin::BuildSelectTransactionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* hint = new QLabel(tr("Select the action to perform for each transaction and click \"Next.\""), page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    cbIncludeExported = new QCheckBox(tr("Include transactions that have previously been exported."), page);
    cbIncludeExported->setObjectName(QStringLiteral("cbIncludeExported"));
    layout->addWidget(cbIncludeExported);
    auto* choices = new QHBoxLayout;
    cbShow = new QComboBox(page);
    cbShow->setObjectName(QStringLiteral("cbShow"));
    cbShow->addItems({tr("Show Estimates And Jobs"), tr("Show only Estimates"), tr("Show only Jobs")});
    choices->addWidget(cbShow);
    choices->addStretch(1);
    layout->addLayout(choices);

    // Seven columns, one for each value of TTransactionColumn.
    fTransactionModel = new QStandardItemModel(0, 7, this);
    fTransactionModel->setHorizontalHeaderLabels(
        {tr("Class"), tr("Number"), tr("Date"), tr("Customer"), tr("Description"), tr("Status"), tr("Action")});
    grdTransactions = NewGrid("grdTransactions", fTransactionModel, page);
    grdTransactions->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A view does not take ownership of a column delegate, so the grid is passed as its parent to
    // have it destroyed along with the grid.
    grdTransactions->setItemDelegateForColumn(
        colAction, new TFixedChoiceDelegate([] { return kvQBExportActionTexts(); }, grdTransactions));
    SizeDocumentColumns(grdTransactions);
    layout->addWidget(grdTransactions, 1);

    auto* exportAll = new QHBoxLayout;
    exportAll->addWidget(new QLabel(tr("Export All As:"), page));
    // Makes a push button look like a link. Auto-default is off so that pressing Enter in the
    // dialog does not trigger a bulk change of actions.
    const auto link = [this, page, exportAll](const char* aName, const QString& aCaption, TkvQBExportAction aAction) {
        auto* b = new QPushButton(aCaption, page);
        b->setObjectName(QLatin1String(aName));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        QPalette palette = b->palette();
        palette.setColor(QPalette::ButtonText, Qt::blue);
        b->setPalette(palette);
        exportAll->addWidget(b);
        connect(b, &QPushButton::clicked, this, kvGuarded([this, aAction] { ExportAllAs(aAction); }));
    };
    link("lnkEstimates", tr("Estimates"), TkvQBExportAction::Estimate);
    link("lnkInvoices", tr("Invoices"), TkvQBExportAction::Invoice);
    link("lnkSalesReceipts", tr("Sales Receipts"), TkvQBExportAction::SalesReceipt);
    exportAll->addStretch(1);
    layout->addLayout(exportAll);
    cbTodaysDate = new QCheckBox(tr("Export transactions using today's date"), page);
    cbTodaysDate->setObjectName(QStringLiteral("cbTodaysDate"));
    cbTodaysDate->setChecked(true);
    layout->addWidget(cbTodaysDate);

    connect(cbIncludeExported, &QCheckBox::toggled, this, kvGuarded([this] { ApplyFilter(); }));
    connect(cbShow, &QComboBox::currentIndexChanged, this, kvGuarded([this] { ApplyFilter(); }));
    // itemChanged also fires for changes made by code, such as setText or setEditable on an item
    // in the model. The fFilling test lets through just what the user edits, and the column test
    // limits that to the action.
    connect(fTransactionModel, &QStandardItemModel::itemChanged, this, kvGuarded([this](QStandardItem* aItem) {
                if (!fFilling && aItem->column() == colAction)
                    ActionEdited(aItem->row());
            }));
    return page;
}

QWidget* TExportTransactionsToQBPlugin::BuildCustomerPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* hint = new QLabel(tr("The following customers in Quillary need to be associated with customers in "
                               "QuickBooks, or marked to create new ones."),
                            page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    fCustomerModel = new QStandardItemModel(0, 2, this);
    fCustomerModel->setHorizontalHeaderLabels({tr("Quillary Customer"), tr("QuickBooks Customer")});
    grdCustomers = NewGrid("grdCustomers", fCustomerModel, page);
    grdCustomers->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // fExporter is looked up when the editor opens, because it does not exist yet while the pages
    // are built. Until then the list holds the single entry for creating a new customer.
    grdCustomers->setItemDelegateForColumn(1, new TFixedChoiceDelegate(
                                                  [this] {
                                                      QStringList names{kvQBCreateAsNew};
                                                      if (fExporter)
                                                          names += fExporter->QuickBooksCustomerNames();
                                                      return names;
                                                  },
                                                  grdCustomers));
    grdCustomers->header()->resizeSection(0, 300);
    layout->addWidget(grdCustomers, 1);
    // The Quillary name in column 0 is the key under which the exporter keeps the association.
    // That cell is read-only, so the key cannot change while the user edits column 1.
    connect(fCustomerModel, &QStandardItemModel::itemChanged, this, kvGuarded([this](QStandardItem* aItem) {
                if (!fFilling && aItem->column() == 1 && fExporter)
                    fExporter->SetAssociation(fCustomerModel->item(aItem->row(), 0)->text(), aItem->text());
            }));
    return page;
}

QWidget* TExportTransactionsToQBPlugin::BuildReviewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* hint =
        new QLabel(tr("Review the transactions below and click \"Next\" to export them to QuickBooks."), page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // Has the same seven columns as the selection grid, so that TransactionItems and
    // SizeDocumentColumns serve both.
    fReviewModel = new QStandardItemModel(0, 7, this);
    fReviewModel->setHorizontalHeaderLabels(
        {tr("Class"), tr("Number"), tr("Date"), tr("Customer"), tr("Description"), tr("Status"), tr("Action")});
    grdReview = NewGrid("grdReview", fReviewModel, page);
    SizeDocumentColumns(grdReview);
    layout->addWidget(grdReview, 1);
    return page;
}

QWidget* TExportTransactionsToQBPlugin::BuildExportPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Exporting transactions..."), page));
    mmLog = new QPlainTextEdit(page);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    layout->addWidget(mmLog, 1);
    auto* buttons = new QHBoxLayout;
    btnSaveLog = new QPushButton(tr("Save Log..."), page);
    btnSaveLog->setObjectName(QStringLiteral("btnSaveLog"));
    btnSaveLog->setAutoDefault(false);
    buttons->addWidget(btnSaveLog);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnSaveLog, &QPushButton::clicked, this, kvGuarded([this] { SaveLog(); }));
    return page;
}

// Prepares the map manager and the settings, restores the remembered choices and checks that a
// default association exists. Initialize has to come before DefaultMap is asked for.
void TExportTransactionsToQBPlugin::FirstShown()
{
    fNotConfigured = false;
    SetActivePageIndex(0);
    IQLHostServices* host = GetHostServices();
    if (!host || !QBMapManager)
        return;
    QBMapManager->Initialize(host);
    // The object is looked up under the ID of the configuration wizard, not of this one, since the
    // settings belong to that plug-in. If nothing is found, a new object is stored under the same
    // pair of IDs, so the exporter has settings to work with.
    fQBSettings = kvObjectAs<TkvpboQBSettings>(
        TPersistentObjectRef::Adopt(host->RetrievePluginObject(ConfigureLedgerbridgePluginID, QBSettingsUniqueID)),
        "QuickBooks settings");
    if (!fQBSettings) {
        fQBSettings = TkvpboQBSettings::New();
        host->StorePluginObject(ConfigureLedgerbridgePluginID, QBSettingsUniqueID, fQBSettings.Get());
    }
    if (RegGate) {
        const QString section = kvFormStateRegistryKey(metaObject()->className(), false);
        cbIncludeExported->setChecked(RegGate->RegCU()->ReadBool(section, cIncludeExported, false));
        // The combo box has three entries, so a stored number outside 0 to 2 is pulled to the
        // nearest end: 7 selects entry 2, and -1 selects entry 0.
        cbShow->setCurrentIndex(std::clamp(RegGate->RegCU()->ReadInteger(section, cShowChoice, 0), 0, 2));
        cbTodaysDate->setChecked(RegGate->RegCU()->ReadBool(section, cTodaysDate, true));
    }
    const TkvpboQBItemMap* defaultMap = QBMapManager->DefaultMap();
    // Without a QuickBooks item on the default association the export cannot go ahead. The flag
    // makes CanGoNext refuse on whichever page is current, and the buttons are updated before the
    // message so that they already show this while it is open.
    if (!defaultMap || defaultMap->AcctLinkID().isEmpty()) {
        fNotConfigured = true;
        UpdateWizardButtons();
        DialogService->MessageDlg(tr("The QuickBooks Link has not been properly configured.  Click Cancel, then "
                                     "select Quick QuickBooks Link > Configure QuickBooks Link in the toolbar to set "
                                     "it up."),
                                  mtError, mbOK);
    }
    UpdateWizardButtons();
}

// Called when the selection page is left with Next, so choices made before a cancel on that page
// are not kept. The section key must be built with the same arguments as in FirstShown.
void TExportTransactionsToQBPlugin::RememberChoices() const
{
    if (!RegGate)
        return;
    const QString section = kvFormStateRegistryKey(metaObject()->className(), false);
    RegGate->RegCU()->WriteBool(section, cIncludeExported, cbIncludeExported->isChecked());
    RegGate->RegCU()->WriteInteger(section, cShowChoice, cbShow->currentIndex());
    RegGate->RegCU()->WriteBool(section, cTodaysDate, cbTodaysDate->isChecked());
}

// The selection page needs at least one row with an action. Rows hidden by the filter count too,
// in line with FillReview, which also lists them. The customer and review pages can be left at
// once, because each customer row already carries an association.
bool TExportTransactionsToQBPlugin::CanGoNext()
{
    if (fNotConfigured)
        return false;
    QWidget* page = pcWizard->currentWidget();
    if (page == tsSelectTransactions)
        return std::any_of(fRows.cbegin(), fRows.cend(),
                           [](const TkvQBExportRow& aRow) { return aRow.Action != TkvQBExportAction::DoNothing; });
    if (page == tsCust || page == tsReview)
        return true;
    return TBaseQBWizardForm::CanGoNext();
}

// The current page is read before the base call, so the branch taken depends on the page the user
// was leaving, whatever the base class does to the current page.
void TExportTransactionsToQBPlugin::NextBtnClick()
{
    QWidget* page = pcWizard->currentWidget();
    TBaseQBWizardForm::NextBtnClick();
    if (page == tsIntroduction) {
        // Leaving the introduction builds a new exporter and reloads the rows, so actions and
        // customer associations from an earlier pass are dropped together.
        fExporter = std::make_unique<TkvQBTransactionExporter>(GetHostServices(), QBMapManager, fQBSettings.Get(),
                                                               Session()->Connection());
        LoadTransactions();
        SetActivePageIndex(pcWizard->indexOf(tsSelectTransactions));
    } else if (page == tsSelectTransactions) {
        RememberChoices();
        PrepareCustomerMappings();
        SetActivePageIndex(pcWizard->indexOf(tsCust));
    } else if (page == tsCust) {
        FillReview();
        SetActivePageIndex(pcWizard->indexOf(tsReview));
    } else if (page == tsReview) {
        // Here the page changes before the work starts, unlike in the other steps, so that the log
        // is visible during the export. The event call lets the page paint, while excluding user
        // input keeps a click from starting another step in between.
        SetActivePageIndex(pcWizard->indexOf(tsExport));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ExportTransactions();
    }
}

// Fills fRows and the selection grid so that grid row r stands for fRows[r]. ApplyFilter,
// ExportAllAs and ActionEdited depend on this match, so sorting has to happen here, before the
// grid is filled; sorting in the view would break it. The scope guards restore the grid and the
// flag even if loading throws.
void TExportTransactionsToQBPlugin::LoadTransactions()
{
    grdTransactions->setEnabled(false);
    const auto enable = qScopeGuard([this] { grdTransactions->setEnabled(true); });
    fRows = kvQBLoadTransactions(GetHostServices());
    // Newest first.
    std::stable_sort(fRows.begin(), fRows.end(),
                     [](const TkvQBExportRow& a, const TkvQBExportRow& b) { return a.Date > b.Date; });
    fFilling = true;
    const auto filled = qScopeGuard([this] { fFilling = false; });
    fTransactionModel->removeRows(0, fTransactionModel->rowCount());
    for (const TkvQBExportRow& row : std::as_const(fRows))
        fTransactionModel->appendRow(TransactionItems(row));
    // Changing the flag of an item already in the model emits itemChanged, which is one reason
    // fFilling is still set here.
    for (int r = 0; r < fTransactionModel->rowCount(); ++r)
        fTransactionModel->item(r, colAction)->setEditable(true);
    ApplyFilter();
    if (fTransactionModel->rowCount() > 0)
        grdTransactions->setCurrentIndex(fTransactionModel->index(0, colNumber));
}

// Hides rows without touching their actions, so a row given an action and then filtered out keeps
// it. The combo index is cast straight to the enum, so the entries of cbShow must stay in the
// enum's order.
void TExportTransactionsToQBPlugin::ApplyFilter()
{
    const auto choice = TkvQBDocumentChoice(cbShow->currentIndex());
    for (int r = 0; r < fRows.size(); ++r)
        grdTransactions->setRowHidden(r, QModelIndex(), !fRows.at(r).Shows(cbIncludeExported->isChecked(), choice));
}

// Changes the visible rows and leaves the hidden ones alone: with five rows of which two are
// hidden, three get the new action. Row data and cell text are set together because fFilling keeps
// ActionEdited from doing it.
void TExportTransactionsToQBPlugin::ExportAllAs(TkvQBExportAction aAction)
{
    {
        fFilling = true;
        const auto filled = qScopeGuard([this] { fFilling = false; });
        for (int r = 0; r < fRows.size(); ++r)
            if (!grdTransactions->isRowHidden(r, QModelIndex())) {
                fRows[r].Action = aAction;
                fTransactionModel->item(r, colAction)->setText(kvQBExportActionText(aAction));
            }
    }
    // Runs once after the loop, as ActionEdited would otherwise update the buttons for each row.
    UpdateWizardButtons();
}

// Turns the chosen text back into an action, so kvQBExportActionFromText has to understand the
// texts that kvQBExportActionTexts offers. The buttons are updated because this edit may set the
// first action or clear the last one, which decides whether Next is allowed.
void TExportTransactionsToQBPlugin::ActionEdited(int aRow)
{
    if (aRow < 0 || aRow >= fRows.size())
        return;
    fRows[aRow].Action = kvQBExportActionFromText(fTransactionModel->item(aRow, colAction)->text());
    UpdateWizardButtons();
}

// Fetches the QuickBooks names first, then has the exporter work out an association per customer
// from fRows, and shows the result for editing. The scope guard removes the status text and the
// wait cursor also when one of the calls throws.
void TExportTransactionsToQBPlugin::PrepareCustomerMappings()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        HideStatus();
        QApplication::restoreOverrideCursor();
    });
    ShowStatus(tr("Retrieving QuickBooks contacts (patience)..."));
    fExporter->RetrieveQuickBooksCustomers();
    ShowStatus(tr("Preparing customer mappings (patience)..."));
    fExporter->PrepareCustomerMappings(fRows);
    fFilling = true;
    const auto filled = qScopeGuard([this] { fFilling = false; });
    fCustomerModel->removeRows(0, fCustomerModel->rowCount());
    for (const auto& [customer, qbName] : fExporter->Associations()) {
        auto* name = new QStandardItem(customer);
        name->setEditable(false);
        fCustomerModel->appendRow({name, new QStandardItem(qbName)});
    }
}

// Works from fRows instead of the selection grid. Rows without an action are skipped, so review
// row numbers do not match fRows: if rows 0 and 3 have actions, they become review rows 0 and 1.
void TExportTransactionsToQBPlugin::FillReview()
{
    fReviewModel->removeRows(0, fReviewModel->rowCount());
    for (const TkvQBExportRow& row : std::as_const(fRows))
        if (row.Action != TkvQBExportAction::DoNothing)
            fReviewModel->appendRow(TransactionItems(row));
    if (fReviewModel->rowCount() > 0)
        grdReview->setCurrentIndex(fReviewModel->index(0, colNumber));
}

// The export runs in the GUI thread, so pending events are processed after each line to let the
// log repaint. User input stays excluded so that no button can be pressed in the middle of the
// export.
void TExportTransactionsToQBPlugin::Log(const QString& aText)
{
    mmLog->appendPlainText(aText);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The date option is read at this point and passed on before the export starts, as is the log
// sink. The exporter receives the whole of fRows, including rows whose action is DoNothing.
void TExportTransactionsToQBPlugin::ExportTransactions()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    fExporter->SetUseTodaysDate(cbTodaysDate->isChecked());
    fExporter->SetLogSink([this](const QString& aText) { Log(aText); });
    fExporter->ExportTransactions(fRows);
}

// An empty name means the dialog was cancelled. A name without a suffix gets one, so "export"
// becomes "export.txt" while "export.log" stays as it is.
void TExportTransactionsToQBPlugin::SaveLog()
{
    QString name = DialogService->SaveFileName(tr("Save Log"), QString(), tr("Text Files (*.txt)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing log as it was. Write errors are not checked one by one because commit
    // reports them.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EkvError(tr("Could not write the log to %1: %2").arg(name, file.errorString()));
    file.write(mmLog->toPlainText().toUtf8());
    file.write("\n");
    if (!file.commit())
        throw EkvError(tr("Could not write the log to %1: %2").arg(name, file.errorString()));
}
