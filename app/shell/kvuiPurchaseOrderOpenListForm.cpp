#include "kvuiPurchaseOrderOpenListForm.h"

#include "kvuiPurchaseOrderOpenListFrame.h"

#include <QFrame>

TPurchaseOrderOpenListForm::TPurchaseOrderOpenListForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("PurchaseOrderOpenListForm"));
    setMinimumSize(560, 360);
    PurchaseOrderOpenListFrame1 = new TPurchaseOrderOpenListFrame(MainPanel());
    PurchaseOrderOpenListFrame1->setObjectName(QStringLiteral("PurchaseOrderOpenListFrame1"));
    TaskBar = new TkvOpenListTaskBar(PurchaseOrderOpenListFrame1, MainPanel());
    TkvOpenListTaskBar::LayOut(MainPanel(), PurchaseOrderOpenListFrame1, TaskBar);
}

QString TPurchaseOrderOpenListForm::GetFormCaption()
{
    return tr("Purchase Orders");
}

void TPurchaseOrderOpenListForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    PurchaseOrderOpenListFrame1->Initialize();
    TaskBar->Connect();
}
