#include "qlboThreeDimensionalItem.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

TQLboThreeDimensionalItem::TQLboThreeDimensionalItem(const TClassMetadata* aClass)
    : TQLboDimensionalItemIntf(aClass)
{
}

TQLboDistanceMeasure* TQLboThreeDimensionalItem::Height() const { return Distance(QStringLiteral("Height")); }
TQLboDistanceMeasure* TQLboThreeDimensionalItem::Width() const { return Distance(QStringLiteral("Width")); }
TQLboDistanceMeasure* TQLboThreeDimensionalItem::Depth() const { return Distance(QStringLiteral("Depth")); }
void TQLboThreeDimensionalItem::SetHeight(TQLboDistanceMeasure* aValue)
{
    Attribute(QStringLiteral("Height"))->SetValueObject(aValue);
}
void TQLboThreeDimensionalItem::SetWidth(TQLboDistanceMeasure* aValue)
{
    Attribute(QStringLiteral("Width"))->SetValueObject(aValue);
}
void TQLboThreeDimensionalItem::SetDepth(TQLboDistanceMeasure* aValue)
{
    Attribute(QStringLiteral("Depth"))->SetValueObject(aValue);
}

TkvUnits TQLboThreeDimensionalItem::ValidUnits()
{
    return UnitsOfSides(Height()->ValidUnits(), QLGetCubicUnitFor);
}

double TQLboThreeDimensionalItem::CubicVolume(TQLUnit aUnit)
{
    kvAssert(ValidUnits().Contains(aUnit), "Invalid unit passed to ThreeDimensionalItem.Volume");
    const double cubicInches =
        Height()->ValueAsUnit(euInches) * Width()->ValueAsUnit(euInches) * Depth()->ValueAsUnit(euInches);
    return QLConvertCubic(cubicInches, euCubicInches, aUnit);
}

double TQLboThreeDimensionalItem::CostPer(TQLUnit aUnit)
{
    CheckUnit(aUnit);
    return QLConvertCubic(CostFor(CubicVolume(euCubicInches)), aUnit, euCubicInches);
}

void qlboThreeDimensionalItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboThreeDimensionalItem"),
                                      MakeObjectFactory<TQLboThreeDimensionalItem>());
}
