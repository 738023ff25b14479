#include "kvuiEditVendorForm.h"

#include "kvHelpContextIDs.h"
#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QFormLayout>
#include <QLineEdit>

TEditVendorForm::TEditVendorForm(QWidget* aParent)
    : TBasicEditCompanyForm(QStringLiteral("TQLboVendor"), aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_VENDOR);
    SetPageHelp(kvHelpContextIDs::HC_VENDOR, kvHelpContextIDs::HC_VENDOR_NOTES);
    edAccountNumber = new QLineEdit(MainPanel());
    edAccountNumber->setObjectName(QStringLiteral("edAccountNumber"));
    TopLayout()->addRow(tr("Your &Account #:"), edAccountNumber);
    Exposer()->Bind(edAccountNumber, QStringLiteral("AccountNumber"));
    AddTopField(edAccountNumber);
    SetDesignSize(595, 438);
}

void kvuiEditVendorFormRegister()
{
    kvRegisterEditForm<TEditVendorForm>(QStringLiteral("TQLboVendor"));
}
