#pragma once

// A salesperson: name and address; the description holds notes.

#include "kvuiBasicEditListEditors.h"

class TEditSalespersonForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditSalespersonForm(QWidget* aParent = nullptr);
};

void kvuiEditSalespersonFormRegister();
