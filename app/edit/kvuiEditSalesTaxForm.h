#pragma once

// A sales tax: a rate with its percentage, or a group of rates whose
// percentage is their sum. The type of a stored tax is fixed; a group never
// lists itself; switching a group back to a rate keeps the summed
// percentage and drops the member taxes.

#include "kvuiBasicEditListEditors.h"

class QComboBox;
class QLabel;
class QListWidget;

class TEditSalesTaxForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditSalesTaxForm(QWidget* aParent = nullptr);

    // The names of the rates a group may include, in the list's order.
    QStringList RateNames() const;

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;

private:
    void LoadRateList();
    void GroupMode();
    void RateMode();
    void TypeChosen();
    void ApplyTicks();

    QComboBox* RateTypeCombo;
    QLineEdit* edPercentage;
    QLabel* lblRates;
    QListWidget* clbRates;
    bool fSwitching = false;
};

void kvuiEditSalesTaxFormRegister();
