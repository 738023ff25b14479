#include "louiBasicEditMaterialItemForm.h"

#include "kvUnits.h"
#include "kvuiAttributeText.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboMaterialItem.h"
#include "qlboMeasure.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {
const QString cAmountFormat = QStringLiteral("0.00##");
}

TBasicEditMaterialItemForm::TBasicEditMaterialItemForm(const QString& aClassName, QWidget* aParent)
    : TBasicEditListObjectForm(aParent)
{
    Exposer()->SetSubjectClass(aClassName);
    const auto line = [this](const char* aName) {
        auto* edit = new QLineEdit(BaseInfoPage());
        edit->setObjectName(QString::fromLatin1(aName));
        return edit;
    };
    edPartNumber = line("edPartNumber");
    edCost = line("edCost");
    edMarkup = line("edMarkup");
    edTotal = line("edTotal");
    cbVendor = new TkvLookupCombo(BaseInfoPage());
    cbVendor->setObjectName(QStringLiteral("cbVendor"));
    // After name and category, before the description.
    int row = 2;
    ItemLayout()->insertRow(row++, tr("Part #"), edPartNumber);
    ItemLayout()->insertRow(row++, tr("Cost"), edCost);
    ItemLayout()->insertRow(row++, tr("Markup %"), edMarkup);
    ItemLayout()->insertRow(row++, tr("Selling Price"), edTotal);
    ItemLayout()->insertRow(row++, tr("Supplier"), cbVendor);
    Exposer()->Bind(edPartNumber, QStringLiteral("PartNumber"));
    // Each is worked out from the others as soon as it is typed.
    Exposer()->Bind(edCost, QStringLiteral("Cost"), TkvPostMode::AtOnce, cAmountFormat);
    Exposer()->Bind(edMarkup, QStringLiteral("Markup.Percentage"), TkvPostMode::AtOnce,
                    QString::fromLatin1(kvTwoDecimalsDisplayFormat));
    Exposer()->Bind(edTotal, QStringLiteral("Total"), TkvPostMode::AtOnce, cAmountFormat);
    new TkvListLookup(this, cbVendor, QStringLiteral("Vendors"), true);
    Exposer()->Bind(cbVendor, QStringLiteral("Vendor"), TkvPostMode::AtOnce);
    SetDesignSize(420, 420);
}

TQLboMaterialItem* TBasicEditMaterialItemForm::MaterialItem() const
{
    return dynamic_cast<TQLboMaterialItem*>(eObject());
}

TQLboMeasure* TBasicEditMaterialItemForm::Measure(const QString& aPath) const
{
    TPersistentObject* object = eObject();
    const TAttribute* attribute = object ? kvResolveAttribute(object, aPath) : nullptr;
    return attribute ? dynamic_cast<TQLboMeasure*>(attribute->ValueObject()) : nullptr;
}

void TBasicEditMaterialItemForm::InitializeDefaults()
{
    const QScopedValueRollback<bool> filling(fFilling, true);
    TBasicEditListObjectForm::InitializeDefaults();
}

QComboBox* TBasicEditMaterialItemForm::AddMeasureRow(const QString& aCaption, const QString& aPath,
                                                     const char* aValueName, const char* aUnitsName)
{
    auto* value = new QLineEdit(BaseInfoPage());
    value->setObjectName(QString::fromLatin1(aValueName));
    auto* units = new QComboBox(BaseInfoPage());
    units->setObjectName(QString::fromLatin1(aUnitsName));
    units->setAccessibleName(aCaption + tr(" units"));
    kvFitComboToItems(units);
    auto* row = new QHBoxLayout;
    row->addWidget(value, 1);
    row->addWidget(units);
    ItemLayout()->insertRow(ItemLayout()->rowCount() - 2, aCaption, row);
    value->setAccessibleName(aCaption);
    Exposer()->Bind(value, aPath + QStringLiteral(".Value"), TkvPostMode::AtOnce,
                    QString::fromLatin1(kvTwoDecimalsDisplayFormat));
    connect(units, &QComboBox::currentIndexChanged, this, kvGuarded([this, units, aPath] {
                if (!fFilling)
                    UnitChosen(units, aPath);
            }));
    return units;
}

void TBasicEditMaterialItemForm::FillUnitList(QComboBox* aUnits, TQLboMeasure* aValidFrom, TQLboMeasure* aShown)
{
    const QScopedValueRollback<bool> filling(fFilling, true);
    aUnits->clear();
    if (!aValidFrom)
        return;
    const TkvUnits valid = aValidFrom->ValidUnits();
    for (int u = 0; u < QLUnitCount; ++u)
        if (valid.Contains(TQLUnit(u)))
            aUnits->addItem(QLGetQLUnitName(TQLUnit(u)), u);
    if (aShown)
        aUnits->setCurrentIndex(aUnits->findData(int(aShown->GetUnitType())));
}

void TBasicEditMaterialItemForm::UnitChosen(QComboBox* aUnits, const QString& aPath)
{
    if (TQLboMeasure* measure = Measure(aPath))
        measure->SetUnitType(QLGetQLUnitFromName(aUnits->currentText()));
}
