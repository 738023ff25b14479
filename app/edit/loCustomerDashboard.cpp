#include "loCustomerDashboard.h"

#include "QLEditFormFactoryIntf.h"
#include "kvHelpContextIDs.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiModalResult.h"
#include "kvuiPanes.h"
#include "loCompanyInformationGroup.h"
#include "loContactPages.h"
#include "loCustomerMetrics.h"
#include "loFileAttachmentsFrame.h"
#include "loMergeCustomersWizardForm.h"
#include "loNotesFrame.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboFinDoc.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cCustomerIdField = QStringLiteral("ID");
const QString cCustomers = QStringLiteral("Customers");
const QString cTransactionHistory = QStringLiteral("Customer Transaction History");
const QString cCustomerNotes = QStringLiteral("Customer Notes");

} // namespace

TCustomerDashboard::TCustomerDashboard(QWidget* aParent)
    : TBasicDashboardForm(aParent)
{
    setWindowTitle(tr("Customer Dashboard"));
    TitleLabel()->setText(tr("Customer Dashboard"));
    SetHelpContext(kvHelpContextIDs::HC_CUSTOMER);
    // Opens whole inside the main window's workspace on a small laptop's
    // screen; its grids and figures scroll.
    setMinimumSize(860, 500);
    fMetricsTimer.setSingleShot(true);
    fMetricsTimer.setInterval(MetricsDelayMS);
    connect(&fMetricsTimer, &QTimer::timeout, this, kvGuarded([this] { ComputeMetrics(); }));

    actNewCustomer = AddCommand(QStringLiteral("actNewCustomer"), tr("New Customer..."), [this] { NewCustomer(); },
                                QKeySequence(tr("Ctrl+N")));
    actCopyCustomer = AddCommand(QStringLiteral("actCopyCustomer"), tr("Copy Customer"), [this] { CopyCustomer(); });
    actEditCustomer = AddCommand(QStringLiteral("actEditCustomer"), tr("Edit Customer..."), [this] { EditCustomer(); },
                                 QKeySequence(tr("Ctrl+E")));
    actDeleteCustomer = AddCommand(QStringLiteral("actDeleteCustomer"), tr("Delete Customer..."),
                                   [this] { DeleteCustomer(); }, QKeySequence(tr("Ctrl+D")));
    actMergeCustomers = AddCommand(QStringLiteral("actMergeCustomers"), tr("Merge Customer Records..."), [this] {
        if (TObjectRef<TQLboCustomer> customer = SelectedCustomer())
            TMergeCustomersWizardForm().GoModal(customer.Get());
    });
    AddStatusCommands([this] { ToggleStatus(); });
    // Left: the customers; right: the chosen customer.
    QWidget* right = BuildMemberPanes(cCustomers, QStringLiteral("CustGridDBTableView1"),
                                      {actNewCustomer, actCopyCustomer, actEditCustomer, actDeleteCustomer,
                                       actMergeCustomers, actMarkActive, actShowInactive},
                                      [this] { EditCustomer(); });
    CustGridDBTableView1 = MemberGrid();
    // The open estimates to follow up, whichever customer is chosen.
    FollowUpPane = kvCreatePane(kvOpenEstimatesFollowUpPane, this);
    if (FollowUpPane) {
        FollowUpPane->setObjectName(QStringLiteral("FollowUpPane"));
        AddBelowMembers(FollowUpPane);
    }
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    fInformation = new TCompanyInformationGroup(tr("Customer Information"), tr("Reports For This Customer:"), true,
                                                right);
    fInformation->setObjectName(QStringLiteral("grpCustomerInformation"));
    btnEditCustomer = fInformation->AddEditButton("btnEditCustomer", tr("Edit Customer..."), actEditCustomer);
    const auto customer = [this] { return TObjectRef<TPersistentObject>(SelectedCustomer()); };
    fInformation->AddReportLink(
        ReportLink(fInformation, "lnkCustomerHistory", cTransactionHistory, cCustomerHistoryCaption, customer));
    fInformation->AddReportLink(ReportLink(fInformation, "lnkConversion", tr("Estimate to Job Conversion"),
                                           cConversionReportCaption, customer));
    fInformation->AddReportLink(
        Link(fInformation, "lnkCustomerNotes", cCustomerNotes, [this] { fPages->Notes()->PrintNotesReport(); }));
    rightLayout->addWidget(fInformation);

    // The customer's documents: the open list of estimates and jobs with its
    // commands, narrowed to the customer.
    fPages = new TContactPages(right);
    const TContactPages::TDocumentPage documents = fPages->AddDocumentPage(
        kvFinDocOpenListPane, cTransactionHistory, tr("Transactions"),
        {"TransactionsToolBar", "TransactionsButton", "FinDocOpenListFrame1"},
        [this](const QString& aClassName) { NewDocument(aClassName); });
    FinDocOpenListFrame1 = documents.Frame;
    fDocumentList = documents.List;
    fPages->AddNotesAndAttachments(cCustomerNotes);
    rightLayout->addWidget(fPages, 1);

    // The figures.
    fMetricsPane = new QGroupBox(right);
    fMetricsPane->setObjectName(QStringLiteral("MetricsPane"));
    auto* metricsLayout = new QVBoxLayout(fMetricsPane);
    lblCustMetrics = new QLabel(fMetricsPane);
    lblCustMetrics->setObjectName(QStringLiteral("lblCustMetrics"));
    metricsLayout->addWidget(lblCustMetrics);
    fMetricsPages = new QStackedWidget(fMetricsPane);
    fMetricsPages->setObjectName(QStringLiteral("MetricsPages"));
    auto* updating = new QLabel(tr("Updating Metrics..."), fMetricsPages);
    updating->setObjectName(QStringLiteral("lblUpdating"));
    fMetricsPages->addWidget(updating);
    auto* complete = new QWidget(fMetricsPages);
    complete->setObjectName(QStringLiteral("MetricsComplete"));
    auto* figures = new QFormLayout(complete);
    lblTotalEstimates = ValueLabel(complete, "lblTotalEstimates");
    lblTotalJobs = ValueLabel(complete, "lblTotalJobs");
    lblAverageEstimate = ValueLabel(complete, "lblAverageEstimate");
    lblAverageJob = ValueLabel(complete, "lblAverageJob");
    lblAverageEstimateProfit = ValueLabel(complete, "lblAverageEstimateProfit");
    lblAverageJobProfit = ValueLabel(complete, "lblAverageJobProfit");
    figures->addRow(tr("Total Estimates:"), lblTotalEstimates);
    figures->addRow(tr("Total Jobs:"), lblTotalJobs);
    figures->addRow(tr("Average Estimate:"), lblAverageEstimate);
    figures->addRow(tr("Average Job:"), lblAverageJob);
    figures->addRow(tr("Average Profit on Estimates:"), lblAverageEstimateProfit);
    figures->addRow(tr("Average Profit on Jobs:"), lblAverageJobProfit);
    fMetricsPages->addWidget(complete);
    // The figures scroll where the window is too low for them all, so
    // that the documents above keep their room.
    auto* figuresArea = new QScrollArea(fMetricsPane);
    figuresArea->setObjectName(QStringLiteral("MetricsArea"));
    figuresArea->setFrameShape(QFrame::NoFrame);
    figuresArea->setWidgetResizable(true);
    figuresArea->setWidget(fMetricsPages);
    figuresArea->viewport()->setAutoFillBackground(false);
    fMetricsPages->setAutoFillBackground(false);
    // Two lines of figures at the least.
    figuresArea->setMinimumHeight(2 * figuresArea->fontMetrics().lineSpacing());
    metricsLayout->addWidget(figuresArea);
    rightLayout->addWidget(fMetricsPane);
}

TCustomerDashboard::~TCustomerDashboard() = default;

void TCustomerDashboard::InitializeDefaults()
{
    TBasicDashboardForm::InitializeDefaults();
    fPages->InitializeDocuments();
    ShowMembers(cCustomers, tr("Customer"), [this] { CustomerChanged(); });
}

bool TCustomerDashboard::LocateCustomer(const QString& aName)
{
    return LocateMember(aName);
}

QString TCustomerDashboard::SelectedCustomerName() const
{
    return SelectedMemberName();
}

TObjectRef<TQLboCustomer> TCustomerDashboard::SelectedCustomer() const
{
    return SelectedMemberAs(QStringLiteral("TQLboCustomer"));
}

void TCustomerDashboard::CustomerChanged()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    fMetricsPages->setCurrentIndex(0);
    fMetricsTimer.stop();
    fCustomer = SelectedCustomer();
    ShowCustomer(fCustomer.Get());
    if (fCustomer)
        fMetricsTimer.start();
    // The selection model tells the commands before it tells this slot, so
    // they are brought up to date with the new customer here.
    ApplyPermissions();
}

void TCustomerDashboard::ShowCustomer(TQLboCustomer* aCustomer)
{
    fInformation->ShowCompany(aCustomer);
    fPages->SetOwner(aCustomer);
    UpdateTabCaptions();
}

void TCustomerDashboard::UpdateTabCaptions()
{
    fPages->UpdateCaptions();
}

void TCustomerDashboard::ComputeMetrics()
{
    fMetricsTimer.stop();
    try {
        if (!fCustomer)
            return;
        auto metrics = std::make_unique<TCustomerMetrics>(fCustomer->Id());
        ++fComputations;
        metrics->Execute2();
        fMetrics = std::move(metrics);
        ShowMetrics();
    } catch (const std::exception&) {
        // The pane keeps saying "Updating Metrics...".
    }
}

void TCustomerDashboard::ShowMetrics()
{
    if (!fMetrics || !fCustomer)
        return;
    lblCustMetrics->setText(tr("Metrics for ") + fCustomer->UniqueListName());
    lblTotalEstimates->setText(kvCurrencyString(fMetrics->GetTotalEstimates()));
    lblTotalJobs->setText(kvCurrencyString(fMetrics->GetTotalJobs()));
    lblAverageEstimate->setText(kvCurrencyString(fMetrics->GetAverageEstimate()));
    lblAverageJob->setText(kvCurrencyString(fMetrics->GetAverageJob()));
    lblAverageEstimateProfit->setText(QStringLiteral("%1%").arg(fMetrics->GetAverageEstimateProfitPercent()));
    lblAverageJobProfit->setText(QStringLiteral("%1%").arg(fMetrics->GetAverageJobProfitPercent()));
    fMetricsPages->setCurrentIndex(1);
}

bool TCustomerDashboard::MetricsShown() const
{
    return !fMetricsPane->isHidden() && fMetricsPages->currentIndex() == 1;
}

bool TCustomerDashboard::CanDeleteCustomer(TQLboCustomer* aCustomer, QString& aMessage) const
{
    return kvListMemberRules::CanDeleteCustomer(aCustomer, aMessage);
}

bool TCustomerDashboard::CanToggleStatus(TQLboCustomer* aCustomer, QString& aMessage) const
{
    return kvListMemberRules::CanToggleStatus(aCustomer, aMessage, CheckedOutStatusMessage());
}

void TCustomerDashboard::NewCustomer()
{
    NewMember(QStringLiteral("TQLboCustomer"), cCustomers);
}

void TCustomerDashboard::CopyCustomer()
{
    CopyMember(SelectedCustomer().Get());
}

void TCustomerDashboard::EditCustomer()
{
    EditMember(SelectedCustomer().Get());
}

void TCustomerDashboard::DeleteCustomer()
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    DeleteMember(customer.Get(),
                 [this, &customer](QString& aMessage) { return CanDeleteCustomer(customer.Get(), aMessage); });
}

void TCustomerDashboard::ToggleStatus()
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    if (!ToggleMemberStatus(customer.Get(), CheckedOutStatusMessage()))
        return;
    fCustomer = customer;
    ApplyPermissions();
}

QString TCustomerDashboard::CheckedOutStatusMessage()
{
    return tr("Cannot deactivate customers while using a checked out copy of the database.");
}

void TCustomerDashboard::NewDocument(const QString& aClassName)
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    auto object = TPersistentObject::Create(aClassName);
    auto* document = dynamic_cast<TQLboFinDoc*>(object.Get());
    if (!document || !EditFormFactory)
        return;
    document->SetCustomer(customer.Get());
    EditFormFactory->EditItem(document, true);
}

void TCustomerDashboard::UpdateFormState()
{
    UpdateStatusCommands(fCustomer.Get(), tr("Show inactive customers"), tr("Hide inactive customers"));
    const bool selected = bool(fCustomer);
    actCopyCustomer->setEnabled(selected);
    actEditCustomer->setEnabled(selected);
    actDeleteCustomer->setEnabled(selected);
    actMergeCustomers->setEnabled(selected);
    btnEditCustomer->setEnabled(selected);
}

void TCustomerDashboard::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    fMetricsPane->setVisible(aLevel != plGeneralUser);
    actMergeCustomers->setVisible(aLevel != plGeneralUser);
}

QTabWidget* TCustomerDashboard::Pages() const
{
    return fPages;
}
