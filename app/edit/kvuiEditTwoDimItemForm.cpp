#include "kvuiEditTwoDimItemForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"
#include "qlboListMember.h"

#include <QCheckBox>
#include <QFormLayout>

TEditTwoDimItemForm::TEditTwoDimItemForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboTwoDimensionalItem"), aParent)
{
    cbHUnits = AddMeasureRow(tr("Height"), QStringLiteral("Height"), "edHeight", "cbHUnits");
    cbWUnits = AddMeasureRow(tr("X Width"), QStringLiteral("Width"), "edWidth", "cbWUnits");
    cbAutoEnterSize = new QCheckBox(tr("Automatically enter dimensions into plugins where appropriate"), BaseInfoPage());
    cbAutoEnterSize->setObjectName(QStringLiteral("cbAutoEnterSize"));
    ItemLayout()->insertRow(ItemLayout()->rowCount() - 2, QString(), cbAutoEnterSize);
    Exposer()->Bind(cbAutoEnterSize, QStringLiteral("AutoEnterSize"));
}

void TEditTwoDimItemForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    TQLboMeasure* height = Measure(QStringLiteral("Height"));
    FillUnitList(cbHUnits, height, height);
    FillUnitList(cbWUnits, height, Measure(QStringLiteral("Width")));
    // Only substrates hand their size to the plug-ins.
    const auto* member = ListMember();
    ItemLayout()->setRowVisible(cbAutoEnterSize,
                                member && member->ListID() == QLatin1String("Substrates_AcctLink"));
}

void kvuiEditTwoDimItemFormRegister()
{
    kvRegisterEditForm<TEditTwoDimItemForm>(QStringLiteral("TQLboTwoDimensionalItem"));
}
