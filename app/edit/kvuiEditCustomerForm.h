#pragma once

// The customer editor: the company's contact data, notes and attachments,
// and the defaults its new documents take (sales tax, terms, discount,
// salesperson) with its tax exemption, which only managers and
// administrators may change.

#include "kvuiBasicEditCompanyForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TkvListLookup;
class TkvLookupCombo;

class TEditCustomerForm : public TBasicEditCompanyForm
{
    Q_OBJECT
public:
    explicit TEditCustomerForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;
    qint32 PageHelpContext(int aPage) const override;

private:
    void UpdateSalesTaxState();

    QWidget* tsAdditionalSettings;
    QGroupBox* gbAdditionalSettings;
    QCheckBox* cbFlashNotesIcon;
    QCheckBox* cbTaxExempt;
    TkvLookupCombo* cbSalesTax;
    TkvLookupCombo* cbEstimateTerms;
    TkvLookupCombo* cbInvoiceTerms;
    TkvLookupCombo* cbDiscount;
    TkvLookupCombo* cbSalesperson;
    QLabel* lblGrabContact;
};

void kvuiEditCustomerFormRegister();
