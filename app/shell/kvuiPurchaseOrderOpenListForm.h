#pragma once

// "Purchase Orders": the purchase-order open list with its task bar; the
// list is read when the window first shows.

#include "kvuiNewFinDocOpenListForm.h"

class TPurchaseOrderOpenListFrame;

class TPurchaseOrderOpenListForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TPurchaseOrderOpenListForm(QWidget* aParent = nullptr);

    TPurchaseOrderOpenListFrame* PurchaseOrderOpenListFrame1;
    TkvOpenListTaskBar* TaskBar;

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
};
