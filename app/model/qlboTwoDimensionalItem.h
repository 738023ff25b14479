#pragma once

// A material sold by area: the sheet (width x height) that its cost buys.

#include "qlboDimensionalItem.h"

class TQLboTwoDimensionalItem : public TQLboDimensionalItemIntf<TQLboDimensionalItem, IkvTwoDimensionalItem>
{
public:
    explicit TQLboTwoDimensionalItem(const TClassMetadata* aClass);

    virtual TQLboDistanceMeasure* GetWidth() const;
    virtual void SetWidth(TQLboDistanceMeasure* aValue);
    TQLboDistanceMeasure* Height() const;
    void SetHeight(TQLboDistanceMeasure* aValue);

    // Width x height in aUnit, a square unit of ValidUnits (assertion
    // "Invalid unit passed to TwoDimensionalItem.Area" otherwise).
    double Area(TQLUnit aUnit);
    double TotalSquareUnits(TQLUnit aUnit) { return Area(aUnit); }
    // Sets the width in AWidthUnit and the height in ALengthUnit; each unit
    // must be valid for its measure ("Assertion failure").
    void SetDimensions(double AWidth, double ALength, TQLUnit AWidthUnit, TQLUnit ALengthUnit);

    // The square units of the height's allowed sides.
    TkvUnits ValidUnits() override;
    // The price per square inch taken to aUnit: for square feet, 144 times
    // the price per square inch.
    double CostPer(TQLUnit aUnit) override;

    TkvIntfPtr<IkvMeasure> GetHeight_() override { return Height(); }
    TkvIntfPtr<IkvMeasure> GetWidth_() override { return GetWidth(); }

protected:
    void InitializeDefaults() override;

private:
    TAttribute* const fWidth;
    TAttribute* const fHeight;
};

void qlboTwoDimensionalItemRegister();
