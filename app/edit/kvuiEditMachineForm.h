#pragma once

// A machine and the production labour rate its time is charged at.

#include "kvuiBasicEditListEditors.h"

class TkvLookupCombo;

class TEditMachineForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditMachineForm(QWidget* aParent = nullptr);

private:
    TkvLookupCombo* cbLaborRate;
};

void kvuiEditMachineFormRegister();
