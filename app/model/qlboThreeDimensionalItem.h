#pragma once

// A material sold by volume: the block (height x width x depth) that its
// cost buys.

#include "qlboDimensionalItem.h"

class TQLboThreeDimensionalItem
    : public TQLboDimensionalItemIntf<TQLboDimensionalItem, IkvThreeDimensionalItem>
{
public:
    explicit TQLboThreeDimensionalItem(const TClassMetadata* aClass);

    TQLboDistanceMeasure* Height() const;
    void SetHeight(TQLboDistanceMeasure* aValue);
    TQLboDistanceMeasure* Width() const;
    void SetWidth(TQLboDistanceMeasure* aValue);
    TQLboDistanceMeasure* Depth() const;
    void SetDepth(TQLboDistanceMeasure* aValue);

    // Height x width x depth in aUnit, a cubic unit of ValidUnits
    // (assertion "Invalid unit passed to ThreeDimensionalItem.Volume"
    // otherwise).
    double CubicVolume(TQLUnit aUnit);

    // The cubic units of the height's allowed sides.
    TkvUnits ValidUnits() override;
    // The price per cubic inch taken to aUnit.
    double CostPer(TQLUnit aUnit) override;

    TkvIntfPtr<IkvMeasure> GetDepth_() override { return Depth(); }
    TkvIntfPtr<IkvMeasure> GetHeight_() override { return Height(); }
    TkvIntfPtr<IkvMeasure> GetWidth_() override { return Width(); }

private:
    TAttribute* const fHeight;
    TAttribute* const fWidth;
    TAttribute* const fDepth;
};

void qlboThreeDimensionalItemRegister();
