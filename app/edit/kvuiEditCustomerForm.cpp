#include "kvuiEditCustomerForm.h"

#include "kvHelpContextIDs.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboCustomer.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TEditCustomerForm::TEditCustomerForm(QWidget* aParent)
    : TBasicEditCompanyForm(QStringLiteral("TQLboCustomer"), aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_CUSTOMER);
    SetPageHelp(kvHelpContextIDs::HC_CUSTOMER, kvHelpContextIDs::HC_CUSTOMER_NOTES);
    // The mail program's contact cannot be reached here: the link stays hidden.
    lblGrabContact = new QLabel(tr("Grab Contact From Outlook!"), MainPanel());
    lblGrabContact->setObjectName(QStringLiteral("lblGrabContact"));
    lblGrabContact->hide();

    cbFlashNotesIcon =
        new QCheckBox(tr("When selecting this customer for a quote or job, highlight the notes icon."), NotesPage());
    cbFlashNotesIcon->setObjectName(QStringLiteral("cbFlashNotesIcon"));
    NotesPage()->layout()->addWidget(cbFlashNotesIcon);
    Exposer()->Bind(cbFlashNotesIcon, QStringLiteral("FlashNotesIcon"));

    tsAdditionalSettings = new QWidget;
    tsAdditionalSettings->setObjectName(QStringLiteral("tsAdditionalSettings"));
    gbAdditionalSettings = new QGroupBox(tr(" Additional Settings For This Customer "), tsAdditionalSettings);
    gbAdditionalSettings->setObjectName(QStringLiteral("gbAdditionalSettings"));
    auto* form = new QFormLayout(gbAdditionalSettings);
    const auto lookup = [&](const char* aName, const QString& aCaption, const QString& aList, const QString& aPath,
                            bool aQuickAdd) {
        auto* combo = new TkvLookupCombo(gbAdditionalSettings);
        combo->setObjectName(QString::fromLatin1(aName));
        form->addRow(aCaption, combo);
        new TkvListLookup(this, combo, aList, aQuickAdd);
        Exposer()->Bind(combo, aPath, TkvPostMode::AtOnce);
        return combo;
    };
    cbSalesTax = lookup("cbSalesTax", tr("Default Sales Tax"), QStringLiteral("SalesTaxes"),
                        QStringLiteral("DefaultSalesTax"), false);
    cbEstimateTerms = lookup("cbEstimateTerms", tr("Default Estimate Terms"), QStringLiteral("Terms"),
                             QStringLiteral("DefaultEstimateTerms"), true);
    cbInvoiceTerms = lookup("cbInvoiceTerms", tr("Default Invoice Terms"), QStringLiteral("Terms"),
                            QStringLiteral("DefaultInvoiceTerms"), true);
    cbDiscount = lookup("cbDiscount", tr("Default Discount"), QStringLiteral("Discounts"),
                        QStringLiteral("DefaultDiscount"), false);
    cbSalesperson = lookup("cbSalesperson", tr("Assigned Salesperson"), QStringLiteral("Salespeople"),
                           QStringLiteral("DefaultSalesperson"), true);
    cbTaxExempt = new QCheckBox(tr("This customer is tax exempt"), gbAdditionalSettings);
    cbTaxExempt->setObjectName(QStringLiteral("cbTaxExempt"));
    form->addRow(QString(), cbTaxExempt);
    Exposer()->Bind(cbTaxExempt, QStringLiteral("TaxExempt"), TkvPostMode::AtOnce);
    connect(cbTaxExempt, &QCheckBox::toggled, this, kvGuarded([this] { UpdateSalesTaxState(); }));
    auto* note = new QLabel(tr("NOTE: You must be logged in as a manger or administrator to change these settings."),
                            tsAdditionalSettings);
    note->setObjectName(QStringLiteral("lblPermissionNote"));
    note->setWordWrap(true);
    auto* page = new QVBoxLayout(tsAdditionalSettings);
    page->addWidget(gbAdditionalSettings);
    page->addWidget(note);
    page->addStretch();
    PageControl()->addTab(tsAdditionalSettings, tr("Additional Settings"));
    SetDesignSize(594, 409);
}

qint32 TEditCustomerForm::PageHelpContext(int aPage) const
{
    if (aPage == PageControl()->indexOf(tsAdditionalSettings))
        return kvHelpContextIDs::HC_CUSTOMER_SETTINGS;
    return TBasicEditCompanyForm::PageHelpContext(aPage);
}

void TEditCustomerForm::InitializeDefaults()
{
    auto* customer = dynamic_cast<TQLboCustomer*>(eObject());
    // A new customer that came with a name keeps it as its company name.
    if (customer && customer->IsNew() && !customer->UniqueListName().isEmpty() && customer->CompanyName().isEmpty())
        customer->SetCompanyName(customer->UniqueListName());
    TBasicEditCompanyForm::InitializeDefaults();
    UpdateSalesTaxState();
}

void TEditCustomerForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    TBasicEditCompanyForm::SetPermissionLevel(aLevel);
    gbAdditionalSettings->setEnabled(aLevel != plGeneralUser);
}

void TEditCustomerForm::UpdateSalesTaxState()
{
    cbSalesTax->setEnabled(!cbTaxExempt->isChecked() && !Exposer()->ReadOnly());
}

void kvuiEditCustomerFormRegister()
{
    kvRegisterEditForm<TEditCustomerForm>(QStringLiteral("TQLboCustomer"));
}
