#pragma once

// A liquid material such as paint or ink: the volume that its cost buys and
// the area that this volume covers.

#include "qlboMaterialItem.h"
#include "qlboMeasure.h"

class TQLboLiquidItem : public TQLboMaterialItemIntf<TQLboMaterialItem, IkvLiquidItem>
{
public:
    explicit TQLboLiquidItem(const TClassMetadata* aClass);

    virtual TQLboVolumeMeasure* GetVolume() const;
    virtual void SetVolume(TQLboVolumeMeasure* aValue);
    TQLboAreaMeasure* Coverage() const;
    void SetCoverage(TQLboAreaMeasure* aValue);

    // The cost of one aUnit of volume, or of covered area; aUnit must be a
    // valid unit of the volume or of the coverage (assertion "Invalid Unit
    // Type in TQLboLiquidItem.CostPer" otherwise). 0 for a volume or
    // coverage of 0.
    double CostPer(TQLUnit aUnit) override;
    // CostPer(aUnit) x the markup factor.
    double TotalPer(TQLUnit aUnit) override;
    // The ounces needed to cover aSqIn square inches; 0 without coverage.
    double OzForSqIn(double aSqIn) override;

    TkvIntfPtr<IkvMeasure> GetCoverage_() override { return Coverage(); }
    TkvIntfPtr<IkvMeasure> GetVolume_() override { return GetVolume(); }

private:
    TAttribute* const fVolume;
    TAttribute* const fCoverage;
};

void qlboLiquidItemRegister();
