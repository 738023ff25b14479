#pragma once

// The editor of a liquid (paints, inks): its container size, and the area
// a container covers, worked out from the size at 100 square feet a quart.
// Inkjet inks show no coverage, though it is still worked out.

#include "louiBasicEditMaterialItemForm.h"

class TEditLiquidForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditLiquidForm(QWidget* aParent = nullptr);

    // Coverage := container volume in quarts x 100 square feet, in the
    // coverage's unit.
    void RecalculateCoverage();

protected:
    void InitializeDefaults() override;

private:
    QComboBox* cbVolume;
    QComboBox* cbCoverage;
    QLineEdit* edCoverage;
};

void kvuiEditLiquidFormRegister();
