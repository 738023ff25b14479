#pragma once

// A discount: its description is its name, and its percentage (-100 to 100).

#include "kvuiBasicEditListEditors.h"

class TEditDiscountForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditDiscountForm(QWidget* aParent = nullptr);
};

void kvuiEditDiscountFormRegister();
