#pragma once

#include "PackingSides.h"

// A sheet size; the larger side is always LongDim. No side is smaller than
// cMinimumDim.
class TBin : public TPackingSides<IBin>
{
public:
    TBin(double aHeight, double aWidth) : TPackingSides(aHeight, aWidth) {}
};
