#pragma once

// A material sold by length: the length that its cost buys.

#include "qlboDimensionalItem.h"

class TQLboOneDimensionalItem : public TQLboDimensionalItemIntf<TQLboDimensionalItem, IkvOneDimensionalItem>
{
public:
    explicit TQLboOneDimensionalItem(const TClassMetadata* aClass);

    TQLboDistanceMeasure* Length() const;
    void SetLength(TQLboDistanceMeasure* aValue);
    // The same measure as Length, under the name two-dimensional items use.
    virtual TQLboDistanceMeasure* GetWidth() const;
    virtual void SetWidth(TQLboDistanceMeasure* aValue);

    // The distance units of the length's allowed sides.
    TkvUnits ValidUnits() override;
    // Cost / the length in aUnit.
    double CostPer(TQLUnit aUnit) override;

    TkvIntfPtr<IkvMeasure> GetLength_() override { return Length(); }

protected:
    void InitializeDefaults() override;

private:
    TAttribute* const fLength;
};

void qlboOneDimensionalItemRegister();
