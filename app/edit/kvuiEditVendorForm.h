#pragma once

// The vendor editor: the company's contact data, its account number with
// the vendor, notes and attachments.

#include "kvuiBasicEditCompanyForm.h"

class TEditVendorForm : public TBasicEditCompanyForm
{
    Q_OBJECT
public:
    explicit TEditVendorForm(QWidget* aParent = nullptr);

private:
    QLineEdit* edAccountNumber;
};

void kvuiEditVendorFormRegister();
