#include "loMergeCustomersWizardForm.h"

#include "kvHelpContextIDs.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cCustomersTable = QStringLiteral("Customers");

QLabel* Text(const QString& aText, QWidget* aParent, const char* aName = nullptr)
{
    // Lines are broken in the texts themselves: a wrapping label would ask
    // for the height of its narrowest layout.
    auto* label = new QLabel(aText, aParent);
    if (aName)
        label->setObjectName(QString::fromLatin1(aName));
    return label;
}

} // namespace

TMergeCustomersWizardForm::TMergeCustomersWizardForm(QWidget* aParent)
    : TBasicWizard(aParent)
{
    setWindowTitle(tr("Merge Customers"));
    SetHelpContext(kvHelpContextIDs::HC_CUSTOMER_NOTES);
    resize(640, 440);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* choose = new QVBoxLayout(TabSheet1);
    choose->setSpacing(4);
    choose->addWidget(Text(tr("This wizard allows you to merge customer records in Quillary."), TabSheet1));
    choose->addWidget(Text(tr("Use it when two customer records stand for the same customer, for instance\n"
                              "when \"Acme Signs\" and \"ACME Signs Inc.\" were both entered. The jobs and\n"
                              "estimates of one customer are moved to the other."),
                           TabSheet1));
    auto* keepLabel = Text(tr("Select the customer you wish to keep:"), TabSheet1);
    cbKeep = new TkvLookupCombo(TabSheet1);
    cbKeep->setObjectName(QStringLiteral("cbKeep"));
    keepLabel->setBuddy(cbKeep);
    auto* mergeLabel = Text(tr("Select the customer you wish to merge INTO the customer above:"), TabSheet1);
    cbMerge = new TkvLookupCombo(TabSheet1);
    cbMerge->setObjectName(QStringLiteral("cbMerge"));
    mergeLabel->setBuddy(cbMerge);
    for (QWidget* w : {static_cast<QWidget*>(keepLabel), static_cast<QWidget*>(cbKeep),
                       static_cast<QWidget*>(mergeLabel), static_cast<QWidget*>(cbMerge)})
        choose->addWidget(w);
    lblSameCustomer = Text(tr("Choose two different customers: a customer cannot be merged into itself."), TabSheet1,
                           "lblSameCustomer");
    QPalette warning = lblSameCustomer->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    lblSameCustomer->setPalette(warning);
    lblSameCustomer->hide();
    choose->addWidget(lblSameCustomer);
    cbMergeArchives = new QCheckBox(tr("Also merge archived Jobs and Estimates"), TabSheet1);
    cbMergeArchives->setObjectName(QStringLiteral("cbMergeArchives"));
    choose->addWidget(cbMergeArchives);
    // The note's lines are broken where a user reads them.
    choose->addWidget(Text(tr("When merging archived jobs and estimates, all jobs and\n"
                              "estimates will be assigned to the new customer, and the old\n"
                              "customer will be deleted.  For historical continuity it is best\n"
                              "to leave this unchecked.  If you leave this unchecked the old\n"
                              "customer will be made inactive, but not deleted."),
                           TabSheet1, "lblArchivesNote"));
    choose->addStretch();

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* summary = new QVBoxLayout(TabSheet2);
    summary->addWidget(Text(tr("Summary of your choices:"), TabSheet2));
    lblKeep = Text(QString(), TabSheet2, "lblKeep");
    lblMerge = Text(QString(), TabSheet2, "lblMerge");
    lblArchives = Text(QString(), TabSheet2, "lblArchives");
    for (QLabel* l : {lblKeep, lblMerge, lblArchives})
        summary->addWidget(l);
    summary->addSpacing(12);
    summary->addWidget(Text(tr("When you are ready to proceed, click the button:"), TabSheet2));
    btnMergeNow = NewButton(QStringLiteral("btnMergeNow"), tr("Merge Customers Now"), TabSheet2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnMergeNow);
    buttonRow->addStretch();
    summary->addLayout(buttonRow);
    lblMergeComplete = Text(tr("Customers have been merged."), TabSheet2, "lblMergeComplete");
    QFont bold = lblMergeComplete->font();
    bold.setBold(true);
    lblMergeComplete->setFont(bold);
    lblMergeComplete->hide();
    summary->addWidget(lblMergeComplete);
    summary->addStretch();

    AddPage(TabSheet1, tr("Select Customers To Merge"));
    AddPage(TabSheet2, tr("Summary"));

    connect(cbKeep, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { ApplyPermissions(); }));
    connect(cbMerge, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { ApplyPermissions(); }));
    connect(cbMergeArchives, &QCheckBox::toggled, this, kvGuarded([this] { ApplyPermissions(); }));
    connect(btnMergeNow, &QPushButton::clicked, this, kvGuarded([this] { MergeNow(); }));
    connect(PageControl, &QTabWidget::currentChanged, this, kvGuarded([this](int aIndex) {
                if (PageControl->widget(aIndex) == TabSheet2)
                    TabSheet2Show();
            }));
}

TMergeCustomersWizardForm::~TMergeCustomersWizardForm() = default;

void TMergeCustomersWizardForm::SetIncomingCustomer(TQLboCustomer* aCustomer)
{
    fIncomingCustomer = TObjectRef<TQLboCustomer>(aCustomer);
}

int TMergeCustomersWizardForm::GoModal(TQLboCustomer* aCustomer)
{
    SetIncomingCustomer(aCustomer);
    return TBasicWizard::GoModal(poScreenCenter, false);
}

void TMergeCustomersWizardForm::InitializeDefaults()
{
    TBasicWizard::InitializeDefaults();
    // The active customers, and the one the wizard opened for even when it
    // is inactive.
    fKeepLookup = new TkvListLookup(this, cbKeep, cCustomersTable, false);
    fMergeLookup = new TkvListLookup(this, cbMerge, cCustomersTable, false);
    const QString incoming = fIncomingCustomer ? fIncomingCustomer->Id() : QString();
    TkvCachedList* list = fKeepLookup->List();
    list->Refresh(false, 45);
    const auto offered = [list, incoming](const QString& aID) {
        return aID == incoming || list->CachedValue(aID, QStringLiteral("Active")).toBool();
    };
    fKeepLookup->SetFilter(offered);
    fMergeLookup->SetFilter(offered);
    cbMerge->SetKey(QString());
    cbKeep->SetKey(incoming);
}

QString TMergeCustomersWizardForm::KeepID() const
{
    return cbKeep->Key();
}

QString TMergeCustomersWizardForm::MergeID() const
{
    return cbMerge->Key();
}

bool TMergeCustomersWizardForm::SameCustomerChosen() const
{
    return !KeepID().isEmpty() && KeepID() == MergeID();
}

bool TMergeCustomersWizardForm::CanAdvance()
{
    if (PageControl->currentWidget() == TabSheet1)
        return !KeepID().isEmpty() && !MergeID().isEmpty() && !SameCustomerChosen();
    return fMerged;
}

void TMergeCustomersWizardForm::UpdateFormState()
{
    TBasicWizard::UpdateFormState();
    lblSameCustomer->setVisible(SameCustomerChosen());
    // The merge runs once; its choices cannot be changed afterwards.
    btnMergeNow->setEnabled(!fMerged);
    btnMergeNow->setDefault(!fMerged && PageControl->currentWidget() == TabSheet2);
    if (fMerged)
        BackBtn->setEnabled(false);
}

TObjectRef<TQLboCustomer> TMergeCustomersWizardForm::RetrieveCustomer(const QString& aID)
{
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), aID);
    return TObjectRef<TQLboCustomer>(dynamic_cast<TQLboCustomer*>(object.Get()));
}

void TMergeCustomersWizardForm::TabSheet2Show()
{
    const TObjectRef<TQLboCustomer> keep = RetrieveCustomer(KeepID());
    const TObjectRef<TQLboCustomer> merge = RetrieveCustomer(MergeID());
    const QString keepName = keep ? keep->UniqueListName() : QString();
    const QString mergeName = merge ? merge->UniqueListName() : QString();
    lblKeep->setText(tr("Customer to keep (master record): %1").arg(keepName));
    lblMerge->setText(tr("Merge all records from customer: %1").arg(mergeName));
    lblArchives->setText(cbMergeArchives->isChecked()
                             ? tr("Merge archived transactions as well.\nAfter merging, %1 will be deleted.")
                                   .arg(mergeName)
                             : tr("Do NOT merge archived transactions.\nAfter merging, %1 will be made inactive.")
                                   .arg(mergeName));
}

void TMergeCustomersWizardForm::MergeNow()
{
    if (fMerged)
        return;
    if (LoggedInPermissionLevel() == plGeneralUser)
        throw EQLboInvalidOperation(tr("Only managers and administrators can merge customers."));
    if (kvListMemberRules::IsCheckedOutCopy())
        throw EQLboInvalidOperation(tr("Customers cannot be merged in a checked out copy of the database."));
    if (SameCustomerChosen())
        throw EQLboInvalidOperation(lblSameCustomer->text());
    const bool archives = cbMergeArchives->isChecked();
    // With its archives the merged customer is deleted.
    if (archives)
        kvListMemberRules::RequireSingleUserModeToDelete();
    const TObjectRef<TQLboCustomer> keep = RetrieveCustomer(KeepID());
    const TObjectRef<TQLboCustomer> merge = RetrieveCustomer(MergeID());
    if (!keep || !merge)
        throw EQLboInvalidOperation(tr("The chosen customers are no longer both in the list."));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        keep->MergeOtherCustomer(merge.Get(), archives);
    }
    fMerged = true;
    lblMergeComplete->show();
    ApplyPermissions();
}
