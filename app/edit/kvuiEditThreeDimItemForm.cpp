#include "kvuiEditThreeDimItemForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include "kvuiGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

TEditThreeDimItemForm::TEditThreeDimItemForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboThreeDimensionalItem"), aParent)
{
    cbHUnits = AddMeasureRow(tr("Height"), QStringLiteral("Height"), "edHeight", "cbHUnits");
    cbWUnits = AddMeasureRow(tr("X Width"), QStringLiteral("Width"), "edWidth", "cbWUnits");
    cbDUnits = AddMeasureRow(tr("X Depth"), QStringLiteral("Depth"), "edDepth", "cbDUnits");
    cbAutoEnterSize = new QCheckBox(tr("Automatically enter dimensions into plugins where appropriate"), BaseInfoPage());
    cbAutoEnterSize->setObjectName(QStringLiteral("cbAutoEnterSize"));
    ItemLayout()->insertRow(ItemLayout()->rowCount() - 2, QString(), cbAutoEnterSize);
    Exposer()->Bind(cbAutoEnterSize, QStringLiteral("AutoEnterSize"));
    // A height typed in is in the unit its list shows (connected after the
    // binding, which has posted the number by then).
    connect(findChild<QLineEdit*>(QStringLiteral("edHeight")), &QLineEdit::editingFinished, this, kvGuarded([this] {
                if (!Filling())
                    UnitChosen(cbHUnits, QStringLiteral("Height"));
            }));
}

void TEditThreeDimItemForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    TQLboMeasure* height = Measure(QStringLiteral("Height"));
    FillUnitList(cbHUnits, height, height);
    FillUnitList(cbWUnits, height, Measure(QStringLiteral("Width")));
    FillUnitList(cbDUnits, height, Measure(QStringLiteral("Depth")));
}

void kvuiEditThreeDimItemFormRegister()
{
    kvRegisterEditForm<TEditThreeDimItemForm>(QStringLiteral("TQLboThreeDimensionalItem"));
}
