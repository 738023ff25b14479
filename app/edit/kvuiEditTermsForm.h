#pragma once

// Terms: the description holds the terms as printed.

#include "kvuiBasicEditListEditors.h"

class TEditTermsForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditTermsForm(QWidget* aParent = nullptr);
};

void kvuiEditTermsFormRegister();
