#include "kvExportTransactionsToQBPlugin.h"

TExportTransactionsToQBPlugin::TExportTransactionsToQBPlugin(QWidget* aParent) : TBaseQBWizardForm(aParent)
{
    setObjectName(QStringLiteral("ExportTransactionsToQBPlugin"));
    setWindowTitle(tr("Export Transactions To QuickBooks"));
}
