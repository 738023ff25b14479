/*
 * Declares a small hierarchy of options dialogs for sortable reports. A shared base adds the
 * dollar figures check box, and the dialogs derived from it override hooks that create the report
 * data module, create a matching settings object and copy the widgets into it. The data module,
 * the settings class and the copy step therefore have to change together.
 */
#pragma once

// The options dialogs of the reports that list documents: "Open Estimates
// Report", "Transactions By Date Report", "Work In Progress Report" and
// its summary.

#include "frmBaseSortableReport.h"

class QCheckBox;
class QRadioButton;
class TDateRangePickerFrame;

// The sort choice and "Include dollar figures on report".
class TDollarFiguresReportForm : public TBaseSortableReportForm
{
    Q_OBJECT
public:
    explicit TDollarFiguresReportForm(QWidget* aParent = nullptr);

    QCheckBox* cbIncludeDollarFigures = nullptr;
};

class TOpenEstimatesReportForm : public TDollarFiguresReportForm
{
    Q_OBJECT
public:
    explicit TOpenEstimatesReportForm(QWidget* aParent = nullptr);

protected:
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

class TTransactionsByDateReportForm : public TDollarFiguresReportForm
{
    Q_OBJECT
public:
    explicit TTransactionsByDateReportForm(QWidget* aParent = nullptr);

    QRadioButton* rbEstimatesAndJobs = nullptr;
    QRadioButton* rbEstimatesOnly = nullptr;
    QRadioButton* rbJobsOnly = nullptr;
    QCheckBox* cbCompletedOnly = nullptr;
    QCheckBox* cbShowArchives = nullptr;
    TDateRangePickerFrame* DateRange = nullptr;

protected:
    // Overridden here because this dialog has choices beyond the inherited ones, including a date
    // range that needs a starting value.
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

class TWIPReportForm : public TDollarFiguresReportForm
{
    Q_OBJECT
public:
    explicit TWIPReportForm(QWidget* aParent = nullptr);

protected:
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

// ApplyUIToSettings is inherited from TWIPReportForm, so CreateSettings has to return an object
// that the parent's copy step accepts.
class TWIPSummaryReportForm : public TWIPReportForm
{
    Q_OBJECT
public:
    explicit TWIPSummaryReportForm(QWidget* aParent = nullptr);

protected:
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
};
