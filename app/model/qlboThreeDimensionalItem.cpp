/*
 * Works out volume and price per cubic unit from three distance measures. Each side is first read
 * in inches, so sides entered in different units can be multiplied, and the result is converted
 * last.
 */
#include "qlboThreeDimensionalItem.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

// The three attributes are looked up once and the pointers kept for the object's life.
TQLboThreeDimensionalItem::TQLboThreeDimensionalItem(const TClassMetadata* aClass)
    : TQLboDimensionalItemIntf(aClass),
      fHeight(Attribute(QStringLiteral("Height"))),
      fWidth(Attribute(QStringLiteral("Width"))),
      fDepth(Attribute(QStringLiteral("Depth")))
{
}

TQLboDistanceMeasure* TQLboThreeDimensionalItem::Height() const { return Distance(fHeight); }
TQLboDistanceMeasure* TQLboThreeDimensionalItem::Width() const { return Distance(fWidth); }
TQLboDistanceMeasure* TQLboThreeDimensionalItem::Depth() const { return Distance(fDepth); }
void TQLboThreeDimensionalItem::SetHeight(TQLboDistanceMeasure* aValue) { fHeight->SetValueObject(aValue); }
void TQLboThreeDimensionalItem::SetWidth(TQLboDistanceMeasure* aValue) { fWidth->SetValueObject(aValue); }
void TQLboThreeDimensionalItem::SetDepth(TQLboDistanceMeasure* aValue) { fDepth->SetValueObject(aValue); }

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

// The units are passed in reverse because a price grows with the size of the unit, where a
// volume's figure shrinks. At 0.01 per cubic inch, a cubic foot of 1728 cubic inches costs 17.28.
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
