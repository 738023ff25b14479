#pragma once

// stb_rect_pack (a skyline packer with integer coordinates, no turning),
// driven over as many bins as needed.

#include "PackingValidity.h"

#include <vector>

namespace StbPacking {

enum TOrientations { AllLying, AllStanding, Mixed };

struct TResult
{
    int Bins = 0;
    bool Fits = true;
    std::vector<TPlacedBox> Boxes; // in the caller's units
};

// aQuantity copies of a aWidth x aHeight rectangle (turned for AllStanding,
// every other one turned for Mixed) in bins of aBinWidth x aBinHeight;
// lengths are scaled by aScale to whole numbers (bins rounded down, pieces up).
TResult Pack(double aBinWidth, double aBinHeight, double aWidth, double aHeight, int aQuantity,
             TOrientations aOrientations, double aScale);

} // namespace StbPacking
