#pragma once

// The transaction export wizard of the QuickBooks link. For now it shows the
// introduction page of the wizard base only.

#include "kvBaseQBWizardForm.h"
#include "kvLedgerbridgeModel.h"

class TExportTransactionsToQBPlugin : public TBaseQBWizardForm
{
    Q_OBJECT
public:
    explicit TExportTransactionsToQBPlugin(QWidget* aParent = nullptr);

    QString GetPluginID() override { return ExportTransactionsToQBPluginID; }
    qint32 HelpContext() const override { return 1320; }
};
