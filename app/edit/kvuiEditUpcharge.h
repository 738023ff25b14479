#pragma once

// An upcharge: minutes or a percentage of design or production time, or a
// money amount. The two lists set the type; a money amount shows only the
// amount field.

#include "kvuiBasicEditListEditors.h"

class QComboBox;

class TEditUpchargeForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditUpchargeForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;

private:
    void ShowType();
    void TypeChosen();

    QComboBox* cbTask;
    QComboBox* cbUnit;
    QLineEdit* edValue;
    QLineEdit* edAmount;
    bool fShowing = false;
};

void kvuiEditUpchargeRegister();
