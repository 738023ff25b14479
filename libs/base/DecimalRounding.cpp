#include "DecimalRounding.h"

#include "kvAssert.h"

#include <algorithm>
#include <cmath>

const TDecimalRoundingCtrlStr DecimalRoundingCtrlStrs[DecimalRoundingCtrlCount] = {
    {"None", "No rounding."},
    {"HalfEven", "Round to nearest or to even whole number (a.k.a Bankers) "},
    {"HalfPos", "Round to nearest or toward positive"},
    {"HalfNeg", "Round to nearest or toward negative"},
    {"HalfDown", "Round to nearest or toward zero"},
    {"HalfUp", "Round to nearest or away from zero"},
    {"RndNeg", "Round toward negative. (a.k.a. Floor) "},
    {"RndPos", "Round toward positive. (a.k.a. Ceil ) "},
    {"RndDown", "Round toward zero. (a.k.a. Trunc) "},
    {"RndUp", "Round away from zero."},
};

namespace {

// Nearest whole number, ties to even, in the current (round-to-nearest)
// mode. rintl is a single frndint, unlike nearbyintl which saves and
// restores the floating-point environment.
inline long double RoundNearestEven(long double aValue)
{
    return rintl(aValue);
}

// Whether a whole number is odd: half of it is then not whole. Halving is
// exact, and cheaper than fmodl's partial-remainder loop.
inline bool IsOdd(long double aWhole)
{
    const long double half = aWhole * 0.5L;
    return half != rintl(half);
}

// 10 raised to aPower by repeated multiplication in extended precision
// (exact up to 10^27).
inline long double PowerOfTen(int aPower)
{
    long double m = 1.0L;
    for (int i = 0; i < aPower; ++i)
        m *= 10.0L;
    return m;
}

} // namespace

long double DecimalRound(long double aValue, int aNDFD, double aMaxRelErr, tDecimalRoundingCtrl aCtrl)
{
    if (aCtrl == drNone || IsNAN(aValue))
        return aValue;
    kvAssert(aMaxRelErr > 0, "MaxRelErr param in call to DecimalRound() must be greater than zero.");

    const bool negativePlaces = aNDFD < 0;
    // From 2^53 up every double is a whole number: there is no fraction to
    // round, and scaling by a power of ten and back could move the value by
    // a unit of extended precision. The same holds for any whole value of
    // that size in extended precision.
    if (!negativePlaces && fabsl(aValue) >= 0x1p53L && aValue == truncl(aValue))
        return aValue;
    const long double m = PowerOfTen(negativePlaces ? -aNDFD : aNDFD);
    long double tol = fabsl(aValue * static_cast<long double>(aMaxRelErr));
    long double x;
    if (!negativePlaces) {
        x = aValue * m;
        tol = tol * m;
    } else {
        x = aValue / m;
        tol = tol / m;
    }
    // The tolerance stands for the representation error of the value; it
    // grows with the value, and for amounts of trillions it would reach half
    // a unit and move values that are nowhere near a tie. A tenth of a unit
    // still covers every tie a double can hold.
    tol = std::min(tol, 0.1L);

    long double i = 0;
    bool onMagnitude = false;
    switch (aCtrl) {
    case drHalfEven:
        i = RoundNearestEven(x - tol);
        if (IsOdd(i))
            i = RoundNearestEven(x + tol);
        break;
    case drHalfPos:
        i = RoundNearestEven(x + tol);
        break;
    case drHalfNeg:
        i = RoundNearestEven(x - tol);
        break;
    case drHalfDown:
        i = RoundNearestEven(fabsl(x) - tol);
        onMagnitude = true;
        break;
    case drHalfUp:
        i = RoundNearestEven(fabsl(x) + tol);
        onMagnitude = true;
        break;
    case drRndNeg:
        i = RoundNearestEven(x + (tol - 0.5L));
        break;
    case drRndPos:
        i = RoundNearestEven(x - (tol - 0.5L));
        break;
    case drRndDown:
        i = RoundNearestEven(fabsl(x) + (tol - 0.5L));
        onMagnitude = true;
        break;
    case drRndUp:
        i = RoundNearestEven(fabsl(x) - (tol - 0.5L));
        onMagnitude = true;
        break;
    case drNone:
        return aValue;
    }

    // A value rounded to nothing keeps its own sign: rounding a small
    // positive amount down must not give -0.
    if (i == 0)
        return copysignl(0.0L, aValue);
    long double result = negativePlaces ? i * m : i / m;
    if (onMagnitude && aValue < 0)
        result = -result;
    return result;
}

long double DecimalRoundSgl(float aValue, int aNDFD, tDecimalRoundingCtrl aCtrl)
{
    return DecimalRound(aValue, aNDFD, DecimalRoundingSglMaxRelErr, aCtrl);
}

long double DecimalRoundDbl(double aValue, int aNDFD, tDecimalRoundingCtrl aCtrl)
{
    return DecimalRound(aValue, aNDFD, DecimalRoundingDblMaxRelErr, aCtrl);
}

long double DecimalRoundExt(long double aValue, int aNDFD, tDecimalRoundingCtrl aCtrl)
{
    return DecimalRound(aValue, aNDFD, DecimalRoundingExtMaxRelErr, aCtrl);
}

bool IsNAN(float aValue)
{
    return !std::isfinite(aValue);
}

bool IsNAN(double aValue)
{
    return !std::isfinite(aValue);
}

bool IsNAN(long double aValue)
{
    return !std::isfinite(aValue);
}

namespace {

template <typename T>
double MachineEpsilon()
{
    // volatile keeps every sum rounded to T instead of a wider register.
    volatile T one = 1;
    volatile T eps = 1;
    for (;;) {
        volatile T half = eps / 2;
        volatile T sum = one + half;
        if (sum == one)
            break;
        eps = half;
    }
    return static_cast<double>(eps);
}

} // namespace

void CalcEpsValues(double& aSglEps, double& aDblEps, double& aExtEps)
{
    aSglEps = MachineEpsilon<float>();
    aDblEps = MachineEpsilon<double>();
    aExtEps = MachineEpsilon<long double>();
}

quint16 GetX87CW()
{
#if defined(__x86_64__) || defined(__i386__)
    quint16 cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
#else
    return 0;
#endif
}

bool IsFpuCwOkForRounding()
{
    return (GetX87CW() & 0x0F20) == 0x0320;
}

void LoadDecimalRoundingCtrlAbbrs(QList<std::pair<QString, int>>* aList)
{
    kvAssert(aList != nullptr, "LoadDecimalRoundingCtrlAbbrs needs a list to fill.");
    aList->clear();
    for (int i = 0; i < DecimalRoundingCtrlCount; ++i)
        aList->append({QString::fromLatin1(DecimalRoundingCtrlStrs[i].Abbr), i});
}
