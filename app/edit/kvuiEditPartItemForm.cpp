#include "kvuiEditPartItemForm.h"

#include "kvuiEditFormFactory.h"

#include <QTabWidget>

TEditPartItemForm::TEditPartItemForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboPartItem"), aParent)
{
}

void TEditPartItemForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    BasePageControl()->setTabText(BasePageControl()->indexOf(BaseInfoPage()), tr("Item Properties"));
}

void kvuiEditPartItemFormRegister()
{
    kvRegisterEditForm<TEditPartItemForm>(QStringLiteral("TQLboPartItem"));
}
