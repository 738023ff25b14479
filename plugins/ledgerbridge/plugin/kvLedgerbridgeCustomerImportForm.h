#pragma once

// The customer synchronisation wizard of the QuickBooks link: after the
// connection test (with the conflict mode and the name check chosen on the
// introduction page) the active QuickBooks customers are listed for the
// user to tick; leaving that page synchronises the ticked customers and the
// last page shows a line per customer.

#include "kvBaseQBWizardForm.h"
#include "kvHelpContextIDs.h"
#include "kvLedgerbridgeModel.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QStandardItemModel;
class QTreeView;
class TkvQBCustomerSynchronizer;

class TLedgerbridgeCustomerImportPlugin : public TBaseQBWizardForm
{
    Q_OBJECT
public:
    explicit TLedgerbridgeCustomerImportPlugin(QWidget* aParent = nullptr);
    ~TLedgerbridgeCustomerImportPlugin() override;

    QString GetPluginID() override { return LedgerbridgeCustomerImportPluginID; }
    qint32 WizardHelpContext() const override { return kvHelpContextIDs::HC_ACCOUNTING_CUSTOMERS; }
    bool CanGoNext() override;

protected:
    void NextBtnClick() override;

private:
    QWidget* BuildSelectContactsPage();
    QWidget* BuildResultsPage();
    void RetrieveQuickBooksCustomers();
    void FillContactTable();
    // Every row ticked, unticked or inverted; the current row stays.
    void SetChecks(int aHow);
    void SynchronizeContacts();
    void ShowResults();

    std::unique_ptr<TkvQBCustomerSynchronizer> fSync;
    QStringList fResults;

    QComboBox* cbConflicts = nullptr;
    QCheckBox* cbCheckNames = nullptr;
    QWidget* tsSelectContacts = nullptr;
    QWidget* tsResults = nullptr;
    QTreeView* grdContacts = nullptr;
    QStandardItemModel* fContactModel = nullptr;
    QPlainTextEdit* mmResults = nullptr;
};
