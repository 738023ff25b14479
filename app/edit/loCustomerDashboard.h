#pragma once

// The customer dashboard: the customers on the left (active ones, or all);
// for the one chosen, its contact data, its documents, notes and file
// attachments, and its business figures (totals, averages and average
// profit of its estimates and jobs). The figures are computed once the
// focus has rested on a customer for half a second, so that moving quickly
// through the list computes them only for the customer it stops at. The
// window also carries the customer commands of the list browser.

#include "kvuiBasicDashboardForm.h"

#include "PersistentObject.h"
#include "kvCurrency.h"

#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class TCompanyInformationGroup;
class TContactPages;
class TCustomerMetrics;
class IkvDocumentListPane;
class TQLboCustomer;

class TCustomerDashboard : public TBasicDashboardForm
{
    Q_OBJECT
public:
    static constexpr int MetricsDelayMS = 500;

    explicit TCustomerDashboard(QWidget* aParent = nullptr);
    ~TCustomerDashboard() override;

    // The customer of the focused row, read from the database; null when
    // none.
    TObjectRef<TQLboCustomer> SelectedCustomer() const;
    QString SelectedCustomerName() const;
    // Focuses the row of that unique name; false when it is not shown.
    bool LocateCustomer(const QString& aName);

    bool CanDeleteCustomer(TQLboCustomer* aCustomer, QString& aMessage) const;
    bool CanToggleStatus(TQLboCustomer* aCustomer, QString& aMessage) const;

    // The figures of the focused customer, computed now and shown.
    void ComputeMetrics();
    // How many times the figures were computed (for tests).
    int MetricsComputations() const { return fComputations; }
    // The figures last computed; null before the first.
    const TCustomerMetrics* CurrentCustomerMetrics() const { return fMetrics.get(); }
    QTimer* MetricsTimer() { return &fMetricsTimer; }
    bool MetricsShown() const;

    QTableView* CustomerGrid() const { return CustGridDBTableView1; }
    QTabWidget* Pages() const;
    // The customer's documents; null when the program has no open list.
    IkvDocumentListPane* DocumentList() const { return fDocumentList; }
    QWidget* DocumentListPane() const { return FinDocOpenListFrame1; }
    // The follow-up navigator of the open estimates under the customers;
    // null when the program has none.
    QWidget* FollowUpPane = nullptr;

    // The commands.
    void NewCustomer();
    void CopyCustomer();
    void EditCustomer();
    void DeleteCustomer();
    void ToggleStatus();
    void NewDocument(const QString& aClassName);
    void UpdateTabCaptions();

protected:
    void InitializeDefaults() override;
    void UpdateFormState() override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;

private:
    void CustomerChanged();
    void ShowMetrics();
    void ShowCustomer(TQLboCustomer* aCustomer);
    static QString CheckedOutStatusMessage();

    int fComputations = 0;
    TObjectRef<TQLboCustomer> fCustomer;
    std::unique_ptr<TCustomerMetrics> fMetrics;
    QTimer fMetricsTimer;

    QTableView* CustGridDBTableView1;
    TCompanyInformationGroup* fInformation;
    QPushButton* btnEditCustomer;
    TContactPages* fPages;
    // The open list of the customer's documents (a plain widget when the
    // program has none).
    QWidget* FinDocOpenListFrame1;
    IkvDocumentListPane* fDocumentList = nullptr;
    QWidget* fMetricsPane;
    QLabel* lblCustMetrics;
    QStackedWidget* fMetricsPages;
    QLabel* lblTotalEstimates;
    QLabel* lblTotalJobs;
    QLabel* lblAverageEstimate;
    QLabel* lblAverageJob;
    QLabel* lblAverageEstimateProfit;
    QLabel* lblAverageJobProfit;

    QAction* actNewCustomer;
    QAction* actCopyCustomer;
    QAction* actEditCustomer;
    QAction* actDeleteCustomer;
    QAction* actMergeCustomers;
};
