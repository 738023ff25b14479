#pragma once

// The transaction export wizard of the QuickBooks link: after the
// connection test the user chooses an action per estimate or job (or one
// for every row shown), associates the documents' customers with
// QuickBooks customers, reviews the rows and exports them; the last page
// shows the log, which can be saved. The wizard cannot go past its first
// page while the link has no item for the default association.

#include "kvBaseQBWizardForm.h"
#include "kvHelpContextIDs.h"
#include "kvLedgerbridgeModel.h"
#include "kvQBTransactionExport.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QStandardItemModel;
class QTreeView;

class TExportTransactionsToQBPlugin : public TBaseQBWizardForm
{
    Q_OBJECT
public:
    explicit TExportTransactionsToQBPlugin(QWidget* aParent = nullptr);
    ~TExportTransactionsToQBPlugin() override;

    QString GetPluginID() override { return ExportTransactionsToQBPluginID; }
    qint32 WizardHelpContext() const override { return kvHelpContextIDs::HC_ACCOUNTING_EXPORT; }
    bool CanGoNext() override;

    bool NotConfigured() const { return fNotConfigured; }
    // The rows with their actions, in the host's order.
    const QList<TkvQBExportRow>& Rows() const { return fRows; }

protected:
    void FirstShown() override;
    void NextBtnClick() override;

private:
    QWidget* BuildSelectTransactionsPage();
    QWidget* BuildCustomerPage();
    QWidget* BuildReviewPage();
    QWidget* BuildExportPage();
    void LoadTransactions();
    void ApplyFilter();
    void ExportAllAs(TkvQBExportAction aAction);
    void ActionEdited(int aRow);
    void PrepareCustomerMappings();
    void FillReview();
    void ExportTransactions();
    void Log(const QString& aText);
    void SaveLog();
    void RememberChoices() const;

    std::unique_ptr<TkvQBTransactionExporter> fExporter;
    TObjectRef<TkvpboQBSettings> fQBSettings;
    QList<TkvQBExportRow> fRows;
    bool fNotConfigured = false;
    bool fFilling = false;

    QWidget* tsSelectTransactions = nullptr;
    QWidget* tsCust = nullptr;
    QWidget* tsReview = nullptr;
    QWidget* tsExport = nullptr;
    QCheckBox* cbIncludeExported = nullptr;
    QComboBox* cbShow = nullptr;
    QCheckBox* cbTodaysDate = nullptr;
    QTreeView* grdTransactions = nullptr;
    QTreeView* grdCustomers = nullptr;
    QTreeView* grdReview = nullptr;
    QStandardItemModel* fTransactionModel = nullptr;
    QStandardItemModel* fCustomerModel = nullptr;
    QStandardItemModel* fReviewModel = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    QPushButton* btnSaveLog = nullptr;
};
