#pragma once

// A labour item: how long it usually takes (hours or minutes) and the rate
// it is charged at, one of the labour-rate list or a custom one of its own.

#include "kvuiBasicEditListEditors.h"

class QComboBox;
class QRadioButton;
class TkvLookupCombo;

class TEditLaborItemForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditLaborItemForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

protected:
    void InitializeDefaults() override;

private:
    void UpdateRateControls();
    // The intervals from the two lists, and the time in the chosen unit.
    void ApplyIntervals();
    void ShowTime();
    // The typed time into the item, in the unit the field shows.
    void ApplyTypedTime();

    QLineEdit* edTime;
    QComboBox* cbTimeUnit;
    QRadioButton* rbExistingRate;
    QRadioButton* rbCustomRate;
    TkvLookupCombo* cbLaborRate;
    QLineEdit* edCustomRate;
    QComboBox* cbCustomPer;
    bool fFilling = false;
    bool fShowsMinutes = false;
};

void kvuiEditLaborItemFormRegister();
