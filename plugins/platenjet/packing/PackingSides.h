#pragma once

#include "BinPacking_Intf.h"

#include <algorithm>
#include <typeinfo>

// aObject as a T when its class is T itself, no subclass; null otherwise.
// The packers read such an object's fields without virtual calls, since
// nothing overrides its reads.
template <class T, class TIntf>
const T* ExactlyOf(const TIntf* aObject)
{
    return aObject && typeid(*aObject) == typeid(T) ? static_cast<const T*>(dynamic_cast<const void*>(aObject))
                                                    : nullptr;
}

// The two sides of a sheet or a print as the packers keep them: the larger
// is the long side, and neither is below cMinimumDim (std::max(c, NaN) keeps
// c, so a missing size becomes the minimum too). TIntf is the interface
// whose side operations this implements.
template <class TIntf>
class TPackingSides : public virtual TIntf
{
public:
    static constexpr double cMinimumDim = 0.1;

    double GetLongDim() const override { return FLongDim; }
    double GetShortDim() const override { return FShortDim; }
    // The sides as the virtual reads of this very class give them, read
    // without virtual calls (for objects whose class does not override them).
    double OwnLongDim() const { return FLongDim; }
    double OwnShortDim() const { return FShortDim; }
    void SetLongDim(double aValue) override { FLongDim = std::max(cMinimumDim, aValue); }
    void SetShortDim(double aValue) override { FShortDim = std::max(cMinimumDim, aValue); }

protected:
    TPackingSides() = default;
    // The larger of aHeight and aWidth becomes the long side.
    TPackingSides(double aHeight, double aWidth)
    {
        if (aHeight > aWidth) {
            TPackingSides::SetLongDim(aHeight);
            TPackingSides::SetShortDim(aWidth);
        } else {
            TPackingSides::SetLongDim(aWidth);
            TPackingSides::SetShortDim(aHeight);
        }
    }
    struct TAsTheyAre {};
    // Takes the sides as they are.
    TPackingSides(TAsTheyAre, double aLongDim, double aShortDim)
        : FLongDim(aLongDim), FShortDim(aShortDim)
    {
    }

    double FLongDim = cMinimumDim;
    double FShortDim = cMinimumDim;
};
