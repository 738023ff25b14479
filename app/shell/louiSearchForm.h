#pragma once

// "Find Transactions": the user looks for estimates, jobs and purchase
// orders by name, description, amount, number, customer PO and date, and
// opens what was found. The search itself is the transaction search
// controller's; the window builds the request and shows the results.

#include "kvuiBasicChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDateRangePickerFrame;
class TkvMemTableModel;

class TSearchForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* aParent = nullptr);

    void FindNow();
    void Reset();
    void OpenTransaction();
    // The rows found.
    int ResultCount() const;
    TkvMemTableModel* Results() const { return mtblResults; }

    QLineEdit* edNameContains;
    QLineEdit* edDescriptionContains;
    QComboBox* cbAmount;
    QLineEdit* edAmount1;
    QLabel* lblAmountAnd;
    QLineEdit* edAmount2;
    QLineEdit* edNumberContains;
    QLineEdit* edCustomerPO;
    TDateRangePickerFrame* DateRangePickerFrame1;
    QCheckBox* cbIncludeArchives;
    QPushButton* btnFindNow;
    QPushButton* btnReset;
    QTableView* ResultsView;
    QAction* acOpenTransaction;

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void UpdateFormState() override;

private:
    void OperatorChanged();
    void Amount1Changed();
    void DateRangeChanged();
    void NewResultsTable();
    int DontSearchOnDateIndex() const;

    TkvMemTableModel* mtblResults;
};
