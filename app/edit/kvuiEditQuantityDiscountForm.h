#pragma once

// A quantity discount: a percentage off for every so many pieces, up to a maximum.

#include "kvuiBasicEditListEditors.h"

class TEditQuantityDiscountForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditQuantityDiscountForm(QWidget* aParent = nullptr);
};

void kvuiEditQuantityDiscountFormRegister();
