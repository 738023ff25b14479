#pragma once

// The editor of a material priced by area: height and width with their
// units, and (for substrates) whether plug-ins take the size over.

#include "louiBasicEditMaterialItemForm.h"

class QCheckBox;

class TEditTwoDimItemForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditTwoDimItemForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;

private:
    QComboBox* cbHUnits;
    QComboBox* cbWUnits;
    QCheckBox* cbAutoEnterSize;
};

void kvuiEditTwoDimItemFormRegister();
