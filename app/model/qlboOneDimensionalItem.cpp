#include "qlboOneDimensionalItem.h"

#include "Attribute.h"
#include "PersistentModel.h"

TQLboOneDimensionalItem::TQLboOneDimensionalItem(const TClassMetadata* aClass) : TQLboDimensionalItemIntf(aClass)
{
}

TQLboDistanceMeasure* TQLboOneDimensionalItem::Length() const { return Distance(QStringLiteral("Length")); }
void TQLboOneDimensionalItem::SetLength(TQLboDistanceMeasure* aValue)
{
    Attribute(QStringLiteral("Length"))->SetValueObject(aValue);
}
TQLboDistanceMeasure* TQLboOneDimensionalItem::GetWidth() const { return Length(); }
void TQLboOneDimensionalItem::SetWidth(TQLboDistanceMeasure* aValue) { SetLength(aValue); }

void TQLboOneDimensionalItem::InitializeDefaults()
{
    TQLboDimensionalItem::InitializeDefaults();
    SetListID(QStringLiteral("OneDimensionalItems_AcctLink"));
}

TkvUnits TQLboOneDimensionalItem::ValidUnits()
{
    return Length()->ValidUnits();
}

double TQLboOneDimensionalItem::CostPer(TQLUnit aUnit)
{
    CheckUnit(aUnit);
    return CostFor(Length()->ValueAsUnit(aUnit));
}

void qlboOneDimensionalItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboOneDimensionalItem"),
                                      MakeObjectFactory<TQLboOneDimensionalItem>());
}
