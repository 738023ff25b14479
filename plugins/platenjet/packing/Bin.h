#pragma once

#include "BinPacking_Intf.h"

// A sheet size; the larger side is always LongDim. No side is smaller than
// cMinimumDim.
class TBin : public virtual IBin
{
public:
    static constexpr double cMinimumDim = 0.1;

    TBin(double aHeight, double aWidth);

    double GetShortDim() const override { return FShortDim; }
    double GetLongDim() const override { return FLongDim; }
    void SetShortDim(double aValue) override;
    void SetLongDim(double aValue) override;

private:
    double FLongDim = cMinimumDim;
    double FShortDim = cMinimumDim;
};
