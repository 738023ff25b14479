#pragma once

#include "BinPacking_Intf.h"

#include <cmath>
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
// is the long side, and a smaller side than cMinimumDim is raised to it. A
// side that is no finite number (NaN, an infinity) is kept as it is, so that
// a packing refuses it rather than pack a made-up size. TIntf is the
// interface whose side operations this implements.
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
    void SetLongDim(double aValue) override { FLongDim = Raised(aValue); }
    void SetShortDim(double aValue) override { FShortDim = Raised(aValue); }

protected:
    static double Raised(double aValue) { return std::isfinite(aValue) && aValue < cMinimumDim ? cMinimumDim : aValue; }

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
