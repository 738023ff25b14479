/*
 * Works out area and price per square unit of a flat material from its width and height. Both
 * sides are read in inches before they are multiplied, so they may be entered in different units.
 */
#include "qlboTwoDimensionalItem.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

TQLboTwoDimensionalItem::TQLboTwoDimensionalItem(const TClassMetadata* aClass)
    : TQLboDimensionalItemIntf(aClass),
      fWidth(Attribute(QStringLiteral("Width"))),
      fHeight(Attribute(QStringLiteral("Height")))
{
}

TQLboDistanceMeasure* TQLboTwoDimensionalItem::GetWidth() const { return Distance(fWidth); }
void TQLboTwoDimensionalItem::SetWidth(TQLboDistanceMeasure* aValue) { fWidth->SetValueObject(aValue); }
TQLboDistanceMeasure* TQLboTwoDimensionalItem::Height() const { return Distance(fHeight); }
void TQLboTwoDimensionalItem::SetHeight(TQLboDistanceMeasure* aValue) { fHeight->SetValueObject(aValue); }

void TQLboTwoDimensionalItem::InitializeDefaults()
{
    TQLboDimensionalItem::InitializeDefaults();
    SetListID(QStringLiteral("TwoDimensionalItems_AcctLink"));
}

TkvUnits TQLboTwoDimensionalItem::ValidUnits()
{
    // Only the height's units are asked; the width's are taken to allow the same.
    return UnitsOfSides(Height()->ValidUnits(), QLGetSquareUnitFor);
}

double TQLboTwoDimensionalItem::Area(TQLUnit aUnit)
{
    kvAssert(ValidUnits().Contains(aUnit), "Invalid unit passed to TwoDimensionalItem.Area");
    // Sides of 24 and 36 inches give 864 square inches, which is 6 square feet.
    const double squareInches = GetWidth()->ValueAsUnit(euInches) * Height()->ValueAsUnit(euInches);
    return QLConvertArea(squareInches, euSqInches, aUnit);
}

// The length goes into the height attribute; each side may have its own unit.
void TQLboTwoDimensionalItem::SetDimensions(double AWidth, double ALength, TQLUnit AWidthUnit, TQLUnit ALengthUnit)
{
    kvAssert(GetWidth()->ValidUnits().Contains(AWidthUnit), "Assertion failure");
    GetWidth()->SetMeasurement(AWidth, AWidthUnit);
    kvAssert(Height()->ValidUnits().Contains(ALengthUnit), "Assertion failure");
    Height()->SetMeasurement(ALength, ALengthUnit);
}

double TQLboTwoDimensionalItem::CostPer(TQLUnit aUnit)
{
    CheckUnit(aUnit);
    // The units are passed in reverse since a price rises with the unit's size: 0.25 per square
    // inch is 36 per square foot (144 square inches).
    return QLConvertArea(CostFor(Area(euSqInches)), aUnit, euSqInches);
}

void qlboTwoDimensionalItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTwoDimensionalItem"),
                                      MakeObjectFactory<TQLboTwoDimensionalItem>());
}
