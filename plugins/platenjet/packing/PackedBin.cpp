#include "PackedBin.h"

TPackedBin::TPackedBin(double aHeight, double aWidth)
    : TBin(aHeight, aWidth)
{
}
