#pragma once

// The customer synchronisation wizard of the QuickBooks link. For now it
// shows the introduction page of the wizard base only.

#include "kvBaseQBWizardForm.h"
#include "kvLedgerbridgeModel.h"

class TLedgerbridgeCustomerImportPlugin : public TBaseQBWizardForm
{
    Q_OBJECT
public:
    explicit TLedgerbridgeCustomerImportPlugin(QWidget* aParent = nullptr);

    QString GetPluginID() override { return LedgerbridgeCustomerImportPluginID; }
    qint32 HelpContext() const override { return 1190; }
};
