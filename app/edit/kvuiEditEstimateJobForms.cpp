#include "kvuiEditEstimateJobForms.h"

#include "PersistenceError.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvEvents.h"
#include "kvHelpContextIDs.h"
#include "kvHighNumberManager.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboDeposit.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

// --- conversion dialog

TConversionConfirmationForm::TConversionConfirmationForm(QWidget* aParent)
    : TBasicDialog(aParent)
{
    lblHeadline = new QLabel(MainPanel());
    lblHeadline->setObjectName(QStringLiteral("lblHeadline"));
    QFont big = lblHeadline->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lblHeadline->setFont(big);
    auto* box = new QGroupBox(tr("Retention Settings"), MainPanel());
    box->setObjectName(QStringLiteral("gbRetention"));
    rbRetain = new QRadioButton(box);
    rbRetain->setObjectName(QStringLiteral("rbRetain"));
    rbDiscard = new QRadioButton(box);
    rbDiscard->setObjectName(QStringLiteral("rbDiscard"));
    cbArchive = new QCheckBox(tr("Send original to archives"), box);
    cbArchive->setObjectName(QStringLiteral("cbArchive"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(rbRetain);
    auto* archiveRow = new QHBoxLayout;
    archiveRow->addSpacing(20);
    archiveRow->addWidget(cbArchive);
    boxLayout->addLayout(archiveRow);
    boxLayout->addWidget(rbDiscard);
    rbRetain->setChecked(true);
    cbArchive->setChecked(true);
    connect(rbRetain, &QRadioButton::toggled, this, [this](bool aOn) { cbArchive->setVisible(aOn); });
    btnConvert = NewButton(QStringLiteral("btnConvert"), tr("Convert >>"), MainPanel());
    btnConvert->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
    connect(btnConvert, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConvert);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(lblHeadline);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

QString TConversionConfirmationForm::GetFormCaption()
{
    return tr("Confirm Conversion Choices");
}

QString TConversionConfirmationForm::Headline(TQLboFinDoc* aFinDoc)
{
    if (dynamic_cast<TQLboJob*>(aFinDoc))
        return tr("Revert %1 #%2 To A %3?").arg(tr("Job"), aFinDoc->Number(), tr("Estimate"));
    return tr("Convert %1 #%2 To A %3?").arg(tr("Estimate"), aFinDoc ? aFinDoc->Number() : QString(), tr("Job"));
}

bool TConversionConfirmationForm::Execute(TQLboFinDoc* aFinDoc, TConversionConfirmationResults& aResults)
{
    const QString source = dynamic_cast<TQLboJob*>(aFinDoc) ? tr("Job") : tr("Estimate");
    lblHeadline->setText(Headline(aFinDoc));
    rbRetain->setText(tr("Retain original %1").arg(source));
    rbDiscard->setText(tr("Discard original %1").arg(source));
    if (GoModal(poScreenCenter, false) != mrOk)
        return false;
    aResults.RetainOriginal = rbRetain->isChecked();
    aResults.ArchiveOriginal = cbArchive->isChecked();
    return true;
}

// --- deposit

TEditDepositForm::TEditDepositForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_DEPOSIT);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboDeposit"));
    auto* amount = new QLineEdit;
    amount->setObjectName(QStringLiteral("edAmount"));
    auto* date = new TkvDateEdit;
    date->setObjectName(QStringLiteral("edDate"));
    auto* description = new QLineEdit;
    description->setObjectName(QStringLiteral("edDescription"));
    auto* form = new QFormLayout;
    form->addRow(tr("Amount"), amount);
    form->addRow(tr("Date"), date);
    form->addRow(tr("Description"), description);
    ContentLayout()->addLayout(form);
    Exposer()->Bind(amount, QStringLiteral("Total"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
    Exposer()->Bind(date, QStringLiteral("Date"));
    Exposer()->Bind(description, QStringLiteral("Description"));
    SetDesignSize(320, 150);
}

TQLboDeposit* TEditDepositForm::GetDeposit() const
{
    return dynamic_cast<TQLboDeposit*>(eObject());
}

QString TEditDepositForm::GetFormCaption()
{
    return tr("Deposit");
}

// --- both editors

TEditConvertibleFinDocForm::~TEditConvertibleFinDocForm() = default;

void TEditConvertibleFinDocForm::InitializeDefaults()
{
    TEditFinDocForm::InitializeDefaults();
    if (TQLboFinDoc* doc = FinDoc(); doc && !doc->FinDocID().isEmpty())
        ConvertButton->setText(AssociatedCaption());
}

void TEditConvertibleFinDocForm::ObserveEvent(const TkvEvent& aEvent)
{
    TEditFinDocForm::ObserveEvent(aEvent);
    TQLboFinDoc* doc = FinDoc();
    if (aEvent.Code() != kvecObjectStored || !doc || doc->IsPersistent() || !doc->AutoNumber())
        return;
    const QString stored = aEvent.InstantObjectInfo().InstantClassName;
    const bool separate = kvgHighNumberManager && kvgHighNumberManager->TrackNumsSeparately();
    const bool sameSeries = separate ? stored == doc->ClassName()
                                     : (stored == QLatin1String("TQLboEstimate") || stored == QLatin1String("TQLboJob"));
    if (!sameSeries || aEvent.InstantObjectInfo().InstantID == doc->Id())
        return;
    const QString number = qlPlaceholderNumber(NumberCounter());
    if (number.isEmpty() || number == doc->Number())
        return;
    doc->SetNumber(number);
    SetOriginalNumber(number);
    ApplyFormCaption();
}

void TEditConvertibleFinDocForm::ConvertButtonClick()
{
    TQLboFinDoc* doc = FinDoc();
    if (!doc)
        return;
    if (!doc->FinDocID().isEmpty()) {
        auto linked = TPersistentObject::Retrieve(TargetClass(), doc->FinDocID());
        if (auto* other = dynamic_cast<TQLboObject*>(linked.Get())) {
            if (EditFormFactory)
                EditFormFactory->EditItem(other, true);
            return;
        }
        doc->SetFinDocID(QString());
        if (DialogService->MessageDlg(AssociatedMissingQuestion(), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    Convert();
}

void TEditConvertibleFinDocForm::Convert()
{
    TQLboFinDoc* doc = FinDoc();
    TConversionConfirmationResults results;
    {
        TConversionConfirmationForm dialog(this);
        if (!dialog.Execute(doc, results))
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if ((FormDataHasChanged() || Exposer()->IsModified()) && !SaveDocument())
        return;
    const bool separate = kvgHighNumberManager && kvgHighNumberManager->TrackNumsSeparately();
    try {
        fConverted = qlConvertFinDoc(doc, results, separate);
    } catch (const EPersistenceConflict&) {
        DialogService->ShowError(tr("This %1 was changed or deleted at another station since you opened it, so it "
                                    "was not converted.\n\nCancel and open it again to see the other station's "
                                    "changes.")
                                     .arg(doc->SingularName()));
        return;
    }
    // The source is as stored (kept) or gone (discarded): nothing to ask.
    Exposer()->TakeSnapshot();
    SetFormDataHasChanged(false);
    if (EditFormFactory)
        EditFormFactory->EditItem(fConverted.Get(), true);
    done(mrCancel);
}

void TEditConvertibleFinDocForm::RunReport(TBaseReportForm* aForm)
{
    std::unique_ptr<TBaseReportForm> form(aForm);
    Exposer()->SuspendControls();
    const auto resume = qScopeGuard([this] { Exposer()->ResumeControls(); });
    form->Created();
    form->GoModal(FinDoc());
}

// --- estimate

TEditEstimateForm::TEditEstimateForm(QWidget* aParent)
    : TEditConvertibleFinDocForm(aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_ESTIMATE);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboEstimate"));
    EJCaptionLabel->setText(tr("Estimate"));
    ConvertButton->setText(tr("Convert To Job"));
    edDefProdDays = new QDoubleSpinBox(MainPanel());
    edDefProdDays->setObjectName(QStringLiteral("edDefProdDays"));
    edDefProdDays->setRange(0, 100);
    edDefProdDays->setDecimals(1);
    ExtraFields()->addRow(tr("Est. Prod. Days"), edDefProdDays);
    Exposer()->Bind(edDefProdDays, QStringLiteral("ProductionDays"));
    QAction* estimate = PrintMenu()->addAction(tr("Estimate"));
    estimate->setObjectName(QStringLiteral("miEstimate"));
    connect(estimate, &QAction::triggered, this, kvGuarded([this] { PrintButtonClick(); }));
}

TQLboEstimate* TEditEstimateForm::GetEstimate() const
{
    return dynamic_cast<TQLboEstimate*>(FinDoc());
}

QString TEditEstimateForm::GetFormCaption()
{
    TQLboFinDoc* doc = FinDoc();
    return QStringLiteral("#") + (doc ? doc->Number() : QString()) + QStringLiteral(" - ") + tr("Estimate");
}

void TEditEstimateForm::InitializeDefaults()
{
    TEditConvertibleFinDocForm::InitializeDefaults();
    if (FinDoc() && FinDoc()->Archived())
        edDefProdDays->setEnabled(false);
}

void TEditEstimateForm::ApplyArchivedMode()
{
    TEditConvertibleFinDocForm::ApplyArchivedMode();
    edDefProdDays->setEnabled(false);
}

void TEditEstimateForm::PrintButtonClick()
{
    RunReport(new TEstimateReportForm(this));
}

QString TEditEstimateForm::AssociatedCaption() const
{
    return tr("Open Associated Job");
}

QString TEditEstimateForm::AssociatedMissingQuestion() const
{
    return tr("Associated Job was not found (it must have been deleted at some point).  Would you like to convert "
              "this Estimate to a new Job?");
}

// --- job

TEditJobForm::TEditJobForm(QWidget* aParent)
    : TEditConvertibleFinDocForm(aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_JOB);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboJob"));
    EJCaptionLabel->setText(tr("Job"));
    lblCustomer->setText(tr("Job For:"));
    ConvertButton->setText(tr("Revert To Estimate"));
    lblTotal->setText(kvLinkMarkup(tr("Total Due:")));
    edDueDate = new TkvDateEdit(MainPanel());
    edDueDate->setObjectName(QStringLiteral("edDueDate"));
    btnDeposit = new QPushButton(tr("Take Deposit..."), MainPanel());
    btnDeposit->setObjectName(QStringLiteral("btnDeposit"));
    lblDeposit = new QLabel(MainPanel());
    lblDeposit->setObjectName(QStringLiteral("lblDeposit"));
    lblDeposit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ExtraFields()->addRow(tr("Due Date:"), edDueDate);
    auto* depositRow = new QHBoxLayout;
    depositRow->addWidget(lblDeposit, 1);
    depositRow->addWidget(btnDeposit);
    ExtraFields()->addRow(tr("Deposit:"), depositRow);
    Exposer()->Bind(edDueDate, QStringLiteral("DueDate"));
    Exposer()->Bind(lblDeposit, QStringLiteral("Deposit.Total"), TkvPostMode::OnApply,
                    QString::fromLatin1(kvMoneyDisplayFormat));
    connect(btnDeposit, &QPushButton::clicked, this, kvGuarded([this] { btnDepositClick(); }));
    const auto item = [this](const char* aName, const QString& aText, void (TEditJobForm::*aHandler)()) {
        QAction* action = PrintMenu()->addAction(aText);
        action->setObjectName(QString::fromLatin1(aName));
        connect(action, &QAction::triggered, this, kvGuarded([this, aHandler] { (this->*aHandler)(); }));
    };
    item("miInvoice", tr("Invoice"), &TEditJobForm::PrintButtonClick);
    item("WorkOrder1", tr("Work Order"), &TEditJobForm::WorkOrder1Click);
    item("JobManifest1", tr("Job Manifest"), &TEditJobForm::JobManifest1Click);
    item("miPackingSlip", tr("Packing Slip"), &TEditJobForm::miPackingSlipClick);
    PrintMenu()->addSeparator();
    item("JobJacketInvoiceWorkOrderandPackingSlip1", tr("Job Jacket (All of the above)"),
         &TEditJobForm::JobJacketClick);
}

TQLboJob* TEditJobForm::GetJob() const
{
    return dynamic_cast<TQLboJob*>(FinDoc());
}

QString TEditJobForm::GetFormCaption()
{
    TQLboFinDoc* doc = FinDoc();
    return QStringLiteral("#") + (doc ? doc->Number() : QString()) + QStringLiteral(" - ") + tr("Job");
}

void TEditJobForm::InitializeDefaults()
{
    TEditConvertibleFinDocForm::InitializeDefaults();
    if (FinDoc() && FinDoc()->Archived())
        edDueDate->setEnabled(false);
}

void TEditJobForm::ApplyArchivedMode()
{
    TEditConvertibleFinDocForm::ApplyArchivedMode();
    edDueDate->setEnabled(false);
    btnDeposit->setEnabled(false);
}

void TEditJobForm::btnDepositClick()
{
    TQLboJob* job = GetJob();
    if (!job)
        return;
    TQLboDeposit* deposit = job->Deposit();
    if (std::fabs(deposit->Total().ToDouble()) < 0.0001)
        deposit->SetDate(qlServerNow());
    TEditDepositForm form(this);
    form.Created();
    if (form.GoModal(deposit) == mrOk)
        job->Recalculate();
}

void TEditJobForm::PrintButtonClick()
{
    RunReport(new TInvoiceReportForm(this));
}

void TEditJobForm::WorkOrder1Click()
{
    RunReport(new TWorkOrderReportForm(this));
}

void TEditJobForm::JobManifest1Click()
{
    RunReport(new TJobManifestReportForm(this));
}

void TEditJobForm::miPackingSlipClick()
{
    RunReport(new TPackingSlipReportForm(this));
}

void TEditJobForm::JobJacketClick()
{
    PrintButtonClick();
    WorkOrder1Click();
    JobManifest1Click();
    miPackingSlipClick();
}

QString TEditJobForm::AssociatedCaption() const
{
    return tr("Open Associated Estimate");
}

QString TEditJobForm::AssociatedMissingQuestion() const
{
    return tr("Associated Estimate was not found (it must have been deleted at some point).  Would you like to "
              "revert this Job to a new Estimate?");
}

void kvuiEditEstimateJobFormsRegister()
{
    kvRegisterEditForm<TEditEstimateForm>(QStringLiteral("TQLboEstimate"));
    kvRegisterEditForm<TEditJobForm>(QStringLiteral("TQLboJob"));
}
