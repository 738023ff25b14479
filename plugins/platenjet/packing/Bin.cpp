#include "Bin.h"

#include <algorithm>

TBin::TBin(double aHeight, double aWidth)
{
    if (aHeight > aWidth) {
        SetLongDim(aHeight);
        SetShortDim(aWidth);
    } else {
        SetLongDim(aWidth);
        SetShortDim(aHeight);
    }
}

// std::max(c, NaN) keeps c, so a missing size also becomes the minimum.
void TBin::SetShortDim(double aValue)
{
    FShortDim = std::max(cMinimumDim, aValue);
}

void TBin::SetLongDim(double aValue)
{
    FLongDim = std::max(cMinimumDim, aValue);
}
