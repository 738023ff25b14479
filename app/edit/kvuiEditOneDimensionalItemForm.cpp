#include "kvuiEditOneDimensionalItemForm.h"

#include "kvuiEditFormFactory.h"

TEditOneDimensionalItemForm::TEditOneDimensionalItemForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboOneDimensionalItem"), aParent)
{
    cbUnits = AddMeasureRow(tr("Length"), QStringLiteral("Length"), "edLength", "cbUnits");
}

void TEditOneDimensionalItemForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    FillUnitList(cbUnits, Measure(QStringLiteral("Length")), Measure(QStringLiteral("Length")));
}

void kvuiEditOneDimensionalItemFormRegister()
{
    kvRegisterEditForm<TEditOneDimensionalItemForm>(QStringLiteral("TQLboOneDimensionalItem"));
}
