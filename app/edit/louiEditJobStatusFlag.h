#pragma once

// A job status flag and the kind of document it is for.

#include "kvuiBasicEditListEditors.h"

class TEditJobStatusFlagForm : public TBasicEditListEditor
{
    Q_OBJECT
public:
    explicit TEditJobStatusFlagForm(QWidget* aParent = nullptr);
};

void louiEditJobStatusFlagRegister();
