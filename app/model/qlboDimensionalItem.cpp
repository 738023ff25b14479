/*
 * Gives items priced by a dimension their shared unit check and price. TotalPer multiplies the
 * virtual CostPer by the markup factor, so a class that overrides CostPer changes the price too.
 */
#include "qlboDimensionalItem.h"

#include "Attribute.h"
#include "qlboErrors.h"

TQLboDimensionalItem::TQLboDimensionalItem(const TClassMetadata* aClass) : TQLboMaterialItem(aClass)
{
}

bool TQLboDimensionalItem::GetAutoEnterSize() { return BoolValue(QStringLiteral("AutoEnterSize")); }
void TQLboDimensionalItem::SetAutoEnterSize(bool aValue) { SetBoolValue(QStringLiteral("AutoEnterSize"), aValue); }

void TQLboDimensionalItem::CheckUnit(TQLUnit aUnit)
{
    if (!ValidUnits().Contains(aUnit))
        throw EQLboError(QStringLiteral("Invalid unit of measure passed to TQLboDimensionalItem.CostPer"));
}

double TQLboDimensionalItem::CostPer(TQLUnit aUnit)
{
    CheckUnit(aUnit);
    return 0;
}

double TQLboDimensionalItem::TotalPer(TQLUnit aUnit)
{
    return CostPer(aUnit) * Markup()->Factor();
}

// The cast is unchecked: aPart must not be null and must hold a distance measure.
TQLboDistanceMeasure* TQLboDimensionalItem::Distance(const TAttribute* aPart)
{
    return static_cast<TQLboDistanceMeasure*>(aPart->ValueObject());
}


TkvUnits TQLboDimensionalItem::UnitsOfSides(TkvUnits aSides, TQLUnit (*aUnitFor)(TQLUnit))
{
    TkvUnits units;
    // Relies on the distance units lying between euInches and euMeters in the enumeration; one
    // outside that range would be left out.
    for (int u = euInches; u <= euMeters; ++u)
        if (aSides.Contains(TQLUnit(u)))
            units.Include(aUnitFor(TQLUnit(u)));
    return units;
}
