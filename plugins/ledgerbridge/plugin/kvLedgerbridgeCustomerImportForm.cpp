#include "kvLedgerbridgeCustomerImportForm.h"

#include "kvuiFitToText.h"

#include "kvQBCustomerSync.h"
#include "kvuiGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int cResultIDXRole = Qt::UserRole + 1;

enum TContactColumn { colImportMe, colCompanyName, colContactName, colPhone };

} // namespace

TLedgerbridgeCustomerImportPlugin::TLedgerbridgeCustomerImportPlugin(QWidget* aParent)
    : TBaseQBWizardForm(aParent)
{
    setObjectName(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
    setWindowTitle(tr("Import QuickBooks Customers"));

    QVBoxLayout* intro = IntroductionLayout();
    intro->addSpacing(12);
    auto* question = kvQBWizardHeading(
        tr("How would you like to handle conflicts (when the contact has already been imported)?"), tsIntroduction);
    question->setWordWrap(true);
    intro->addWidget(question);
    cbConflicts = new QComboBox(tsIntroduction);
    cbConflicts->setObjectName(QStringLiteral("cbConflicts"));
    cbConflicts->addItems(kvQBConflictModeTexts());
    // As wide as the page, and never narrower than its longest choice.
    kvFitComboToItems(cbConflicts);
    cbConflicts->setCurrentIndex(0);
    intro->addWidget(cbConflicts);
    cbCheckNames = new QCheckBox(tr("Also check names (slower)"), tsIntroduction);
    cbCheckNames->setObjectName(QStringLiteral("cbCheckNames"));
    intro->addWidget(cbCheckNames);
    intro->addStretch(1);

    tsSelectContacts = BuildSelectContactsPage();
    AddPage(tsSelectContacts, QStringLiteral("tsSelectContacts"), tr("Select Contacts To Import"));
    tsResults = BuildResultsPage();
    AddPage(tsResults, QStringLiteral("tsResults"), tr("Import Results"));
    setTabOrder(cbConflicts, cbCheckNames);
    // As wide as the conflict choices need in any translation.
    FitDesignedClientSize(QSize(720, 397));
}

TLedgerbridgeCustomerImportPlugin::~TLedgerbridgeCustomerImportPlugin() = default;

QWidget* TLedgerbridgeCustomerImportPlugin::BuildSelectContactsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* hint = new QLabel(tr("Check the contacts you wish to import and click Next to import them."), page);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    fContactModel = new QStandardItemModel(0, 4, this);
    fContactModel->setHorizontalHeaderLabels({tr("Import"), tr("CompanyName"), tr("ContactName"), tr("Phone")});
    grdContacts = new QTreeView(page);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->setRootIsDecorated(false);
    grdContacts->setUniformRowHeights(true);
    grdContacts->setModel(fContactModel);
    grdContacts->setSortingEnabled(true);
    grdContacts->sortByColumn(colCompanyName, Qt::AscendingOrder);
    grdContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdContacts->header()->resizeSection(colImportMe, 60);
    grdContacts->header()->resizeSection(colCompanyName, 220);
    grdContacts->header()->resizeSection(colContactName, 160);
    kvFitColumnsToCaptions(grdContacts->header());
    layout->addWidget(grdContacts, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, page, buttons](const char* aName, const QString& aCaption, int aHow) {
        auto* b = new QPushButton(aCaption, page);
        b->setObjectName(QLatin1String(aName));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, kvGuarded([this, aHow] { SetChecks(aHow); }));
    };
    button("btnCheckAll", tr("Check All"), 1);
    button("btnUncheckAll", tr("Uncheck All"), 0);
    button("btnInvert", tr("Invert Selection"), -1);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TLedgerbridgeCustomerImportPlugin::BuildResultsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    mmResults = new QPlainTextEdit(page);
    mmResults->setObjectName(QStringLiteral("mmResults"));
    mmResults->setReadOnly(true);
    mmResults->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(mmResults, 1);
    return page;
}

bool TLedgerbridgeCustomerImportPlugin::CanGoNext()
{
    // Also with nothing ticked: the results then say so.
    if (pcWizard->currentWidget() == tsSelectContacts)
        return true;
    return TBaseQBWizardForm::CanGoNext();
}

void TLedgerbridgeCustomerImportPlugin::NextBtnClick()
{
    QWidget* page = pcWizard->currentWidget();
    TBaseQBWizardForm::NextBtnClick();
    if (page == tsIntroduction) {
        RetrieveQuickBooksCustomers();
        SetActivePageIndex(pcWizard->indexOf(tsSelectContacts));
    } else if (page == tsSelectContacts) {
        SynchronizeContacts();
        ShowResults();
        SetActivePageIndex(pcWizard->indexOf(tsResults));
    }
}

void TLedgerbridgeCustomerImportPlugin::RetrieveQuickBooksCustomers()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        HideStatus();
        QApplication::restoreOverrideCursor();
    });
    ShowStatus(tr("Retrieving QuickBooks contacts (patience)..."));
    auto sync = std::make_unique<TkvQBCustomerSynchronizer>(GetHostServices()->GetListManager().Get(),
                                                            Session()->Connection());
    sync->RetrieveQuickBooksCustomers();
    fSync = std::move(sync);
    ShowStatus(tr("Preparing list of contacts..."));
    FillContactTable();
}

void TLedgerbridgeCustomerImportPlugin::FillContactTable()
{
    grdContacts->setSortingEnabled(false);
    fContactModel->removeRows(0, fContactModel->rowCount());
    for (const TkvQBContactRow& row : std::as_const(fSync->Rows())) {
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setCheckState(row.ImportMe ? Qt::Checked : Qt::Unchecked);
        check->setData(row.ResultIDX, cResultIDXRole);
        check->setEditable(false);
        QList<QStandardItem*> items{check};
        for (const QString& text : {row.CompanyName, row.ContactName, row.Phone}) {
            auto* item = new QStandardItem(text);
            item->setEditable(false);
            items.append(item);
        }
        fContactModel->appendRow(items);
    }
    grdContacts->setSortingEnabled(true);
    grdContacts->sortByColumn(colCompanyName, Qt::AscendingOrder);
    if (fContactModel->rowCount() > 0)
        grdContacts->setCurrentIndex(fContactModel->index(0, colCompanyName));
}

void TLedgerbridgeCustomerImportPlugin::SetChecks(int aHow)
{
    const QModelIndex current = grdContacts->currentIndex();
    grdContacts->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([this] { grdContacts->setUpdatesEnabled(true); });
    for (int r = 0; r < fContactModel->rowCount(); ++r) {
        QStandardItem* check = fContactModel->item(r, colImportMe);
        const bool ticked = aHow < 0 ? check->checkState() != Qt::Checked : aHow > 0;
        check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    grdContacts->setCurrentIndex(current);
}

void TLedgerbridgeCustomerImportPlugin::SynchronizeContacts()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grdContacts->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        grdContacts->setEnabled(true);
        QApplication::restoreOverrideCursor();
        HideStatus();
    });
    // The ticks, in the order the table keeps its rows (the grid's order).
    QList<TkvQBContactRow> rows;
    for (int r = 0; r < fContactModel->rowCount(); ++r) {
        const QStandardItem* check = fContactModel->item(r, colImportMe);
        rows.append({check->data(cResultIDXRole).toInt(), check->checkState() == Qt::Checked,
                     fContactModel->item(r, colCompanyName)->text(), fContactModel->item(r, colContactName)->text(),
                     fContactModel->item(r, colPhone)->text()});
    }
    fSync->Rows() = rows;
    fSync->SetConflictMode(TkvQBConflictMode(cbConflicts->currentIndex()));
    fSync->SetCheckNames(cbCheckNames->isChecked());
    fResults = fSync->SynchronizeContacts([this](const QString& aLine) { ShowStatus(aLine); });
}

void TLedgerbridgeCustomerImportPlugin::ShowResults()
{
    mmResults->setPlainText(TkvQBCustomerSynchronizer::ResultText(fResults).join(QLatin1Char('\n')));
}
