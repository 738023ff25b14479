/*
 * Prices a liquid by dividing its cost by the quantity that cost buys, read as volume or as
 * covered area, and works out the ounces an area needs. Both measures are value objects of
 * attributes looked up once in the constructor, and unit conversion is left to them.
 */
#include "qlboLiquidItem.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

TQLboLiquidItem::TQLboLiquidItem(const TClassMetadata* aClass)
    : TQLboMaterialItemIntf(aClass),
      fVolume(Attribute(QStringLiteral("Volume"))),
      fCoverage(Attribute(QStringLiteral("Coverage")))
{
}

TQLboVolumeMeasure* TQLboLiquidItem::GetVolume() const { return static_cast<TQLboVolumeMeasure*>(fVolume->ValueObject()); }
void TQLboLiquidItem::SetVolume(TQLboVolumeMeasure* aValue) { fVolume->SetValueObject(aValue); }
TQLboAreaMeasure* TQLboLiquidItem::Coverage() const { return static_cast<TQLboAreaMeasure*>(fCoverage->ValueObject()); }
void TQLboLiquidItem::SetCoverage(TQLboAreaMeasure* aValue) { fCoverage->SetValueObject(aValue); }

double TQLboLiquidItem::CostPer(TQLUnit aUnit)
{
    TQLboMeasure* volume = GetVolume();
    TQLboMeasure* coverage = Coverage();
    // Volume is tried first; a unit it rejects must be one of coverage. A cost of 20.00 with a
    // coverage of 400 square feet gives 20 / 400 = 0.05 per square foot.
    const bool isVolume = volume->ValidUnits().Contains(aUnit);
    kvAssert(isVolume || coverage->ValidUnits().Contains(aUnit), "Invalid Unit Type in TQLboLiquidItem.CostPer");
    return CostFor((isVolume ? volume : coverage)->ValueAsUnit(aUnit));
}

double TQLboLiquidItem::TotalPer(TQLUnit aUnit)
{
    return CostPer(aUnit) * Markup()->Factor();
}

double TQLboLiquidItem::OzForSqIn(double aSqIn)
{
    const double squareInches = Coverage()->ValueAsUnit(euSqInches);
    // 32 ounces covering 1000 square inches give 32 * 250 / 1000 = 8 ounces for 250 square inches.
    return squareInches == 0 ? 0 : GetVolume()->ValueAsUnit(euOunces) * aSqIn / squareInches;
}

void qlboLiquidItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboLiquidItem"), MakeObjectFactory<TQLboLiquidItem>());
}
