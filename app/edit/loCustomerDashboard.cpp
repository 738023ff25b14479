#include "loCustomerDashboard.h"

#include "QLEditFormFactoryIntf.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiModalResult.h"
#include "kvuiPanes.h"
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
#include <QLocale>
#include <QMenu>
#include <QPushButton>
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
const QString cFileAttachments = QStringLiteral("File Attachments");

QString Money(const Currency& aValue)
{
    return QLocale().currencySymbol() + kvFormatCurrency(QStringLiteral(",0.00;-,0.00"), aValue);
}

} // namespace

TCustomerDashboard::TCustomerDashboard(QWidget* aParent)
    : TBasicDashboardForm(aParent)
{
    setWindowTitle(tr("Customer Dashboard"));
    TitleLabel()->setText(tr("Customer Dashboard"));
    SetHelpContext(1500);
    setMinimumSize(860, 560);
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
    actMarkActive = AddCommand(QStringLiteral("actMarkActive"), tr("Mark Active"), [this] { ToggleStatus(); });
    actShowInactive = AddCommand(QStringLiteral("actShowInactive"), tr("Show Inactive"),
                                 [this] { SetActiveOnly(!ActiveOnly()); });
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
    auto* info = new QGroupBox(tr("Customer Information"), right);
    info->setObjectName(QStringLiteral("grpCustomerInformation"));
    const TInformationLayout layout = InformationLayout(info, tr("Reports For This Customer:"));
    QFormLayout* form = layout.Form;
    lblDisplayName = ValueLabel(info, "lblDisplayName");
    lblCompany = ValueLabel(info, "lblCompany");
    lblContact = ValueLabel(info, "lblContact");
    lblPhone = ValueLabel(info, "lblPhone");
    lblFax = ValueLabel(info, "lblFax");
    lblEmail = ValueLabel(info, "lblEmail");
    lblEmail->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lblEmail->setOpenExternalLinks(true);
    form->addRow(tr("Display Name:"), lblDisplayName);
    form->addRow(tr("Company:"), lblCompany);
    form->addRow(tr("Contact:"), lblContact);
    form->addRow(tr("Phone:"), lblPhone);
    form->addRow(tr("Fax:"), lblFax);
    form->addRow(tr("Email:"), lblEmail);
    btnEditCustomer = new QPushButton(tr("Edit Customer..."), info);
    btnEditCustomer->setObjectName(QStringLiteral("btnEditCustomer"));
    btnEditCustomer->setAutoDefault(false);
    connect(btnEditCustomer, &QPushButton::clicked, actEditCustomer, &QAction::trigger);
    form->addRow(QString(), btnEditCustomer);
    // The links above the column's closing stretch.
    int at = layout.Reports->count() - 1;
    layout.Reports->insertWidget(at++, ReportLink(info, "lnkCustomerHistory", cTransactionHistory, cCustomerHistoryCaption,
                                                  [this] { return TObjectRef<TPersistentObject>(SelectedCustomer()); }));
    layout.Reports->insertWidget(at++, ReportLink(info, "lnkConversion", tr("Estimate to Job Conversion"),
                                                  cConversionReportCaption,
                                                  [this] { return TObjectRef<TPersistentObject>(SelectedCustomer()); }));
    layout.Reports->insertWidget(at, Link(info, "lnkCustomerNotes", cCustomerNotes,
                                          [this] { NotesFrame->PrintNotesReport(); }));
    rightLayout->addWidget(info);

    fPages = new QTabWidget(right);
    fPages->setObjectName(QStringLiteral("Pages"));
    auto* history = new QWidget(fPages);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(2, 2, 2, 2);
    auto* historyBar = new QToolBar(history);
    historyBar->setObjectName(QStringLiteral("TransactionsToolBar"));
    // The customer's documents: the open list of estimates and jobs with its
    // commands, narrowed to the customer.
    FinDocOpenListFrame1 = kvCreatePane(kvFinDocOpenListPane, history);
    fDocumentList = dynamic_cast<IkvDocumentListPane*>(FinDocOpenListFrame1);
    if (!FinDocOpenListFrame1)
        FinDocOpenListFrame1 = new QWidget(history);
    FinDocOpenListFrame1->setObjectName(QStringLiteral("FinDocOpenListFrame1"));
    auto* transactions = new QToolButton(historyBar);
    transactions->setObjectName(QStringLiteral("TransactionsButton"));
    transactions->setText(tr("Transactions"));
    transactions->setPopupMode(QToolButton::InstantPopup);
    if (fDocumentList) {
        transactions->setMenu(fDocumentList->TasksMenu());
        fDocumentList->EmbedIn([this](const QString& aClassName) { NewDocument(aClassName); });
        fDocumentList->SetOnItemsChanged([this] { UpdateTabCaptions(); });
    }
    transactions->setEnabled(fDocumentList != nullptr);
    historyBar->addWidget(transactions);
    actShowArchives = new QAction(tr("Show Archives"), this);
    actShowArchives->setObjectName(QStringLiteral("actShowArchives"));
    actShowArchives->setCheckable(true);
    actShowArchives->setEnabled(fDocumentList != nullptr);
    connect(actShowArchives, &QAction::toggled, this, kvGuarded([this](bool aShow) {
                if (fDocumentList)
                    fDocumentList->SetShowArchives(aShow);
            }));
    historyBar->addAction(actShowArchives);
    historyLayout->addWidget(historyBar);
    historyLayout->addWidget(FinDocOpenListFrame1, 1);
    fPages->addTab(history, cTransactionHistory);
    NotesFrame = new TContactNotesFrame(fPages);
    NotesFrame->setObjectName(QStringLiteral("NotesFrame"));
    fPages->addTab(NotesFrame, cCustomerNotes);
    FileAttachmentsFrame1 = new TFileAttachmentsFrame(fPages);
    FileAttachmentsFrame1->setObjectName(QStringLiteral("FileAttachmentsFrame1"));
    fPages->addTab(FileAttachmentsFrame1, cFileAttachments);
    connect(NotesFrame, &TContactNotesFrame::NotesChanged, this, kvGuarded([this] { UpdateTabCaptions(); }));
    connect(FileAttachmentsFrame1, &TFileAttachmentsFrame::AttachmentsChanged, this,
            kvGuarded([this] { UpdateTabCaptions(); }));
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
    metricsLayout->addWidget(fMetricsPages);
    rightLayout->addWidget(fMetricsPane);
}

TCustomerDashboard::~TCustomerDashboard() = default;

void TCustomerDashboard::InitializeDefaults()
{
    TBasicDashboardForm::InitializeDefaults();
    if (fDocumentList) {
        // No customer's documents until one is focused.
        fDocumentList->FilterOwner(QString());
        fDocumentList->InitializeList();
    }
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
    const QString id = SelectedMemberId();
    if (id.isEmpty())
        return {};
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), id);
    return TObjectRef<TQLboCustomer>(dynamic_cast<TQLboCustomer*>(object.Get()));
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
    lblDisplayName->setText(aCustomer ? aCustomer->UniqueListName() : QString());
    lblCompany->setText(aCustomer ? aCustomer->CompanyName() : QString());
    lblContact->setText(aCustomer ? aCustomer->ContactName() : QString());
    lblPhone->setText(aCustomer ? aCustomer->Phone1() : QString());
    lblFax->setText(aCustomer ? aCustomer->Fax() : QString());
    const QString email = aCustomer ? aCustomer->Email() : QString();
    lblEmail->setText(email.isEmpty() ? QString()
                                      : QStringLiteral("<a href=\"mailto:%1\">%2</a>")
                                            .arg(email.toHtmlEscaped(), email.toHtmlEscaped()));
    NotesFrame->SetOwner(aCustomer);
    NotesFrame->Initialize(aCustomer ? aCustomer->UniqueListName() : QString());
    FileAttachmentsFrame1->SetOwner(aCustomer);
    if (fDocumentList) {
        // By the customer's Id: its name, as the list shows it (without
        // surrounding blanks), may be another customer's too.
        fDocumentList->FilterOwner(aCustomer ? aCustomer->Id() : QString());
        fDocumentList->SelectTopRow();
    }
    UpdateTabCaptions();
}

void TCustomerDashboard::UpdateTabCaptions()
{
    const auto caption = [](const QString& aName, int aCount) {
        return aCount > 0 ? QStringLiteral("%1 (%2)").arg(aName).arg(aCount) : aName;
    };
    fPages->setTabText(0, caption(cTransactionHistory, fDocumentList ? fDocumentList->ItemCount() : 0));
    fPages->setTabText(1, caption(cCustomerNotes, NotesFrame->NoteCount()));
    fPages->setTabText(2, caption(cFileAttachments, FileAttachmentsFrame1->AttachmentCount()));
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
    lblTotalEstimates->setText(Money(fMetrics->GetTotalEstimates()));
    lblTotalJobs->setText(Money(fMetrics->GetTotalJobs()));
    lblAverageEstimate->setText(Money(fMetrics->GetAverageEstimate()));
    lblAverageJob->setText(Money(fMetrics->GetAverageJob()));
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
    return kvListMemberRules::CanToggleStatus(
        aCustomer, aMessage, tr("Cannot deactivate customers while using a checked out copy of the database."));
}

void TCustomerDashboard::NewCustomer()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    auto* customer = dynamic_cast<TQLboCustomer*>(object.Get());
    if (!customer || !EditFormFactory)
        return;
    customer->SetListID(cCustomers);
    if (EditFormFactory->EditItem(customer, false) == mrOk)
        LocateCustomer(customer->UniqueListName());
}

void TCustomerDashboard::CopyCustomer()
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    if (!customer)
        return;
    const TObjectRef<TQLboListMember> copy = kvListMemberRules::CopyMember(customer.Get());
    LocateCustomer(copy->UniqueListName());
}

void TCustomerDashboard::EditCustomer()
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    if (customer && EditFormFactory)
        EditFormFactory->EditItem(customer.Get(), false);
}

void TCustomerDashboard::DeleteCustomer()
{
    // The multi-user refusal comes before the question.
    kvListMemberRules::RequireSingleUserModeToDelete();
    if (kvListMemberRules::IsCheckedOutCopy())
        throw EQLboInvalidOperation(tr("List members cannot be deleted in a checked out copy of the database."));
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    if (!customer)
        return;
    if (DialogService->MessageDlg(tr("Permanently delete %1?").arg(customer->UniqueListName()), mtWarning,
                                  mbOK | mbCancel) != mrOk)
        return;
    QString message;
    if (!CanDeleteCustomer(customer.Get(), message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    const QString above = MemberNameAbove();
    customer->Dispose();
    if (above.isEmpty() || !LocateCustomer(above))
        FocusRow(0);
}

void TCustomerDashboard::ToggleStatus()
{
    TObjectRef<TQLboCustomer> customer = SelectedCustomer();
    if (!customer)
        return;
    QString message;
    if (!CanToggleStatus(customer.Get(), message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    kvListMemberRules::ToggleStatus(customer.Get(),
                                    tr("Cannot deactivate customers while using a checked out copy of the database."));
    fCustomer = customer;
    ApplyPermissions();
}

void TCustomerDashboard::SetActiveOnly(bool aValue)
{
    SetMembersActiveOnly(aValue);
    ApplyPermissions();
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
    actShowInactive->setText(ActiveOnly() ? tr("Show inactive customers") : tr("Hide inactive customers"));
    const bool selected = bool(fCustomer);
    actMarkActive->setVisible(selected);
    actCopyCustomer->setEnabled(selected);
    actEditCustomer->setEnabled(selected);
    actDeleteCustomer->setEnabled(selected);
    actMergeCustomers->setEnabled(selected);
    btnEditCustomer->setEnabled(selected);
    if (selected) {
        const QString name = DoubleAmpersands(fCustomer->UniqueListName());
        actMarkActive->setText(fCustomer->Active() ? tr("Make %1 inactive").arg(name)
                                                   : tr("Make %1 active").arg(name));
    }
}

void TCustomerDashboard::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    fMetricsPane->setVisible(aLevel != plGeneralUser);
    actMergeCustomers->setVisible(aLevel != plGeneralUser);
}
