#pragma once

// The editor of a material priced by volume: height, width and depth with
// their units, and whether plug-ins take the size over.

#include "louiBasicEditMaterialItemForm.h"

class QCheckBox;

class TEditThreeDimItemForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditThreeDimItemForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;

private:
    QComboBox* cbHUnits;
    QComboBox* cbWUnits;
    QComboBox* cbDUnits;
    QCheckBox* cbAutoEnterSize;
};

void kvuiEditThreeDimItemFormRegister();
