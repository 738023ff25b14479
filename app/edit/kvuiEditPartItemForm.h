#pragma once

// The editor of a part: the material fields on the page "Item Properties".

#include "louiBasicEditMaterialItemForm.h"

class TEditPartItemForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditPartItemForm(QWidget* aParent = nullptr);

protected:
    void InitializeDefaults() override;
};

void kvuiEditPartItemFormRegister();
