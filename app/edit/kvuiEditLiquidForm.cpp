#include "kvuiEditLiquidForm.h"

#include "kvUnits.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboListMember.h"
#include "qlboMeasure.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

TEditLiquidForm::TEditLiquidForm(QWidget* aParent)
    : TBasicEditMaterialItemForm(QStringLiteral("TQLboLiquidItem"), aParent)
{
    cbVolume = AddMeasureRow(tr("Container Size"), QStringLiteral("Volume"), "edVolume", "cbVolume");
    cbCoverage = AddMeasureRow(tr("Container Coverage"), QStringLiteral("Coverage"), "edCoverage", "cbCoverage");
    edCoverage = findChild<QLineEdit*>(QStringLiteral("edCoverage"));
    // The measure rows react to their own unit lists first (the volume's
    // unit is set, keeping the number); then the coverage follows.
    connect(findChild<QLineEdit*>(QStringLiteral("edVolume")), &QLineEdit::editingFinished, this,
            kvGuarded([this] { RecalculateCoverage(); }));
    connect(cbVolume, &QComboBox::currentIndexChanged, this, kvGuarded([this] { RecalculateCoverage(); }));
    // Another coverage unit converts the coverage instead.
    disconnect(cbCoverage, &QComboBox::currentIndexChanged, this, nullptr);
    connect(cbCoverage, &QComboBox::currentIndexChanged, this, kvGuarded([this] {
                if (Filling())
                    return;
                if (TQLboMeasure* coverage = Measure(QStringLiteral("Coverage")))
                    coverage->ConvertToUnit(QLGetQLUnitFromName(cbCoverage->currentText()));
            }));
}

void TEditLiquidForm::RecalculateCoverage()
{
    if (Filling())
        return;
    TQLboMeasure* volume = Measure(QStringLiteral("Volume"));
    TQLboMeasure* coverage = Measure(QStringLiteral("Coverage"));
    if (!volume || !coverage)
        return;
    const double squareFeet = volume->ValueAsUnit(euQuarts) * 100.0;
    coverage->SetValue(QLConvertArea(squareFeet, euSqFeet, coverage->GetUnitType()));
}

void TEditLiquidForm::InitializeDefaults()
{
    TBasicEditMaterialItemForm::InitializeDefaults();
    BasePageControl()->setTabText(BasePageControl()->indexOf(BaseInfoPage()), tr("Item Properties"));
    TQLboMeasure* volume = Measure(QStringLiteral("Volume"));
    TQLboMeasure* coverage = Measure(QStringLiteral("Coverage"));
    FillUnitList(cbVolume, volume, volume);
    FillUnitList(cbCoverage, coverage, coverage);
    const auto* member = ListMember();
    const bool inks = member && member->ListID() == QLatin1String("InkjetInks");
    ItemLayout()->setRowVisible(ItemLayout()->rowCount() - 3, !inks);
}

void kvuiEditLiquidFormRegister()
{
    kvRegisterEditForm<TEditLiquidForm>(QStringLiteral("TQLboLiquidItem"));
}
