#pragma once

// The editor of a material priced by length: its length with the unit.

#include "louiBasicEditMaterialItemForm.h"

class TEditOneDimensionalItemForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditOneDimensionalItemForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;

private:
    QComboBox* cbUnits;
};

void kvuiEditOneDimensionalItemFormRegister();
