#pragma once

// A labour rate: the amount per hour or per minute, and whether it is a
// design rate (fixed for the two built-in rates). OK questions an hourly
// rate below 20.00 and a per-minute rate above 10.00, as such rates are
// usually entered in the wrong interval.

#include "kvuiBasicEditListEditors.h"

class QCheckBox;
class QComboBox;

class TEditLaborRateForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditLaborRateForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

protected:
    void InitializeDefaults() override;

private:
    QLineEdit* edBaseRate;
    QComboBox* cbPer;
    QCheckBox* cbIsDesignRate;
};

void kvuiEditLaborRateFormRegister();
