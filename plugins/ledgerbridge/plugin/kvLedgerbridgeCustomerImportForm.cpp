#include "kvLedgerbridgeCustomerImportForm.h"

TLedgerbridgeCustomerImportPlugin::TLedgerbridgeCustomerImportPlugin(QWidget* aParent) : TBaseQBWizardForm(aParent)
{
    setObjectName(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
    setWindowTitle(tr("Import QuickBooks Customers"));
}
