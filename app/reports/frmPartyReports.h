#pragma once

// The options dialogs of the reports chosen for one party or for all:
// "Customer History Report", "Conversion Report", "Sales By Salesperson"
// and "Materials By Vendor Report".

#include "frmBasePickListReport.h"
#include "frmBaseSortableReport.h"

class QCheckBox;
class QComboBox;
class TDateRangePickerFrame;

// The unique names of a named list's members in the cache's order, the
// cache refreshed first; with aAllEntry that entry leads unless the first
// member already has its name.
QStringList kvReportChoiceList(const QString& aListName, const QString& aAllEntry = QString());

class TCustomerHistoryReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TCustomerHistoryReportForm(QWidget* aParent = nullptr);

    QComboBox* cbCustomer = nullptr;
    TDateRangePickerFrame* DateRange = nullptr;

protected:
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

class TConversionReportForm : public TBaseSortableReportForm
{
    Q_OBJECT
public:
    explicit TConversionReportForm(QWidget* aParent = nullptr);

    QComboBox* cbCustomer = nullptr;
    TDateRangePickerFrame* DateRange = nullptr;

protected:
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

class TSalesBySalespersonReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TSalesBySalespersonReportForm(QWidget* aParent = nullptr);

    QComboBox* cbSalesperson = nullptr;
    QComboBox* cbStatus = nullptr;
    QCheckBox* cbDetailedReport = nullptr;
    QCheckBox* cbIncludeEstimates = nullptr;
    TDateRangePickerFrame* DateRange = nullptr;

protected:
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};

class TMaterialsByVendorReportForm : public TBasePickListReportForm
{
    Q_OBJECT
public:
    explicit TMaterialsByVendorReportForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;
    TBaseReportDM* CreateReportDM() override;
    TQLReportSettings* CreateSettings() override;
    void ApplyUIToSettings() override;
};
