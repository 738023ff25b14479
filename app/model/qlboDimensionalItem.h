#pragma once

// A material sold by a dimension (length, area or volume): the units it may
// be priced in and its cost and price per unit.

#include "qlboMaterialItem.h"
#include "qlboMeasure.h"

class TQLboDimensionalItem : public TQLboMaterialItem
{
public:
    explicit TQLboDimensionalItem(const TClassMetadata* aClass);

    virtual bool GetAutoEnterSize();
    virtual void SetAutoEnterSize(bool aValue);
    // The units the item may be priced in, from the English and metric
    // flags of one of its measures.
    virtual TkvUnits ValidUnits() = 0;
    // The cost of one aUnit; a unit outside ValidUnits raises "Invalid unit
    // of measure passed to TQLboDimensionalItem.CostPer". An item whose
    // measure is 0 costs 0 per unit.
    virtual double CostPer(TQLUnit aUnit);
    // CostPer(aUnit) x the markup factor.
    virtual double TotalPer(TQLUnit aUnit);

protected:
    // Raises for a unit outside ValidUnits.
    void CheckUnit(TQLUnit aUnit);
    // The distance measure held by that part attribute of the item.
    static TQLboDistanceMeasure* Distance(const TAttribute* aPart);
    // The square or cubic units (aUnitFor) of the distance units in aSides.
    static TkvUnits UnitsOfSides(TkvUnits aSides, TQLUnit (*aUnitFor)(TQLUnit));
};

// Joins a dimensional class to its contract interface. Each kind overrides
// ValidUnits and CostPer; what it overrides answers the interface as well.
template <class TBase, class TIntf>
class TQLboDimensionalItemIntf : public TQLboMaterialItemIntf<TBase, TIntf>
{
public:
    using TQLboMaterialItemIntf<TBase, TIntf>::TQLboMaterialItemIntf;

    bool GetAutoEnterSize() override { return TBase::GetAutoEnterSize(); }
    void SetAutoEnterSize(bool aValue) override { TBase::SetAutoEnterSize(aValue); }
    double CostPer(TQLUnit aUnit) override { return TBase::CostPer(aUnit); }
    double TotalPer(TQLUnit aUnit) override { return TBase::TotalPer(aUnit); }
};
