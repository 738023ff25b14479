#pragma once

// A report dialog whose report can be sorted: "Sort report by" with the
// data module's sort choices, the first chosen. The list is not editable,
// and the data module checks the chosen text against its list again.

#include "frmBaseReport.h"

class QComboBox;
class QFormLayout;
class QLabel;

class TBaseSortableReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TBaseSortableReportForm(QWidget* aParent = nullptr);

    QLabel* lblSortBy = nullptr;
    QComboBox* cbSortBy = nullptr;

protected:
    void InitializeDefaults() override;
    // The rows of the options, the sort choice first.
    QFormLayout* OptionsLayout() const { return fOptionsLayout; }

private:
    QFormLayout* fOptionsLayout = nullptr;
};
