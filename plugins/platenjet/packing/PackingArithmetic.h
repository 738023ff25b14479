#pragma once

// Quotients and comparisons of lengths that are exact in decimal must not
// lose a unit to binary floating point: 1.2 / 0.4 is 2.9999999999999996 in
// doubles, yet a 1.2 m side holds three 0.4 m pieces. These helpers allow a
// relative slack of one part in a billion, far below any real measurement.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Bin.h"
#include "Piece.h"

namespace PackingArithmetic {

constexpr double cRelativeSlack = 1e-9;

// trunc(aValue), counting a value within the slack below a whole number as
// that whole number. Negative values truncate towards zero.
inline double TruncTolerant(double aValue)
{
    const double magnitude = std::fabs(aValue);
    const double nudged = magnitude + cRelativeSlack * std::max(1.0, magnitude);
    // A cast truncates fast where it is exact; beyond 2^62 (or NaN, infinity)
    // the value is whole already or meaningless.
    const double whole = nudged < 4.6e18 ? double(std::int64_t(nudged)) : std::trunc(nudged);
    return aValue < 0 ? -whole : whole;
}

// TruncTolerant of a positive quotient as a count, clamped to INT_MAX (also
// for infinity and NaN); straight from the nudged value to the count.
inline int TruncTolerantCount(double aPositive)
{
    const double nudged = aPositive + cRelativeSlack * std::max(1.0, aPositive);
    return nudged < double(INT_MAX) ? int(nudged) : INT_MAX;
}

// trunc(aNumerator / aDenominator) as a count, clamped to [0, INT_MAX];
// 0 unless both are positive.
inline int CountFits(double aNumerator, double aDenominator)
{
    if (!(aDenominator > 0) || !(aNumerator > 0))
        return 0;
    return TruncTolerantCount(aNumerator / aDenominator);
}

// CountFits with the reciprocal of the denominator given (aPerDenominator =
// 1 / denominator), for layouts that divide by the same sizes again and again.
inline int CountFitsTimes(double aNumerator, double aPerDenominator)
{
    if (!(aPerDenominator > 0) || !(aNumerator > 0))
        return 0;
    return TruncTolerantCount(aNumerator * aPerDenominator);
}

// How a count that comparisons cannot decide is worked out: as the quotient
// (CountFits) or as the product with the reciprocal (CountFitsTimes), the
// way the full layout that the count must agree with works it out.
enum class TExactCount { ByQuotient, ByReciprocal };

// CountFits(aNumerator, aDenominator) (or CountFitsTimes with the
// reciprocal, by aExact) taken up to aCap, decided by comparing products
// instead of dividing. aDenominator must be positive and finite. Outside a
// band of one part in ten million around each multiple, the rounding of the
// quotient and the slack (far smaller) cannot change the count; a numerator
// inside that band (an exact fit, as a rule) is counted the exact way.
inline int CountFitsUpTo(double aNumerator, double aDenominator, int aCap,
                         TExactCount aExact = TExactCount::ByQuotient)
{
    if (!(aNumerator > 0))
        return 0;
    // The commonest exact fit, a side that takes the piece once, needs no
    // division: its quotient is 1 either way, up to one unit in the last
    // place, which the slack absorbs.
    if (aNumerator == aDenominator)
        return std::min(1, aCap);
    constexpr double cBand = 1e-7;
    const auto reaches = [aNumerator, aDenominator](int aCount) {
        const double multiple = aCount * aDenominator;
        return aNumerator >= multiple * (1 + cBand) ? 1 : aNumerator <= multiple * (1 - cBand) ? 0 : -1;
    };
    const auto exact = [=] {
        const int count = aExact == TExactCount::ByReciprocal ? CountFitsTimes(aNumerator, 1 / aDenominator)
                                                              : CountFits(aNumerator, aDenominator);
        return std::min(count, aCap);
    };
    const int all = reaches(aCap);
    if (all != 0)
        return all > 0 ? aCap : exact();
    int count = 0;
    for (int next; count + 1 < aCap && (next = reaches(count + 1)) != 0; ++count)
        if (next < 0)
            return exact();
    return count;
}

// a >= b and a > b with the slack.
inline bool AtLeast(double a, double b)
{
    return a >= b - cRelativeSlack * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}
inline bool Exceeds(double a, double b)
{
    return !AtLeast(b, a);
}

// trunc(aCovered / aTotal * 10000) / 100: a percentage truncated to two
// decimals; 0 when aTotal is not positive.
inline double EfficiencyPercent(double aCovered, double aTotal)
{
    if (!(aTotal > 0) || !std::isfinite(aTotal) || !std::isfinite(aCovered))
        return 0;
    return TruncTolerant(aCovered / aTotal * 10000.0) / 100.0;
}

// The most prints one packing lays out. A larger quantity is refused with
// EPackingError rather than left to run the program out of memory.
constexpr int cMaxQuantity = 1000000;

// Throw EPackingError, each for one kind of input a packing refuses.
[[noreturn]] void ThrowNoPiece();
[[noreturn]] void ThrowPieceNotFinite(double aLongDim, double aShortDim, double aMargin);
[[noreturn]] void ThrowNegativeMargin(double aMargin);
[[noreturn]] void ThrowNoPieceBox(double aLongMargin, double aShortMargin);
[[noreturn]] void ThrowNoSheet();
[[noreturn]] void ThrowSheetNotFinite(double aLongDim, double aShortDim);
[[noreturn]] void ThrowRollNotFinite(double aRollHeight);
[[noreturn]] void ThrowTooManyPieces(int aQuantity);

// The piece's sizes; throws EPackingError unless its sides and margin are
// finite, the margin is not negative and the margin box has a positive,
// finite size in both directions.
inline TPieceSizes CheckedSizes(const IPiece* aPiece)
{
    if (!aPiece)
        ThrowNoPiece();
    const TPiece* const plain = ExactlyOf<TPiece>(aPiece);
    const TPieceSizes sizes = plain ? plain->OwnSizes() : TPieceSizes(*aPiece);
    if (!std::isfinite(sizes.LongDim) || !std::isfinite(sizes.ShortDim) || !std::isfinite(sizes.Margin))
        ThrowPieceNotFinite(sizes.LongDim, sizes.ShortDim, sizes.Margin);
    if (sizes.Margin < 0)
        ThrowNegativeMargin(sizes.Margin);
    if (!(sizes.LongMargin > 0) || !(sizes.ShortMargin > 0) || !std::isfinite(sizes.LongMargin)
        || !std::isfinite(sizes.ShortMargin))
        ThrowNoPieceBox(sizes.LongMargin, sizes.ShortMargin);
    return sizes;
}

// The sheet's sides, long side first; throws EPackingError unless both are
// finite.
struct TSheetSides
{
    double LongDim = 0, ShortDim = 0;
};
inline TSheetSides CheckedSides(const IBin* aSheet)
{
    if (!aSheet)
        ThrowNoSheet();
    TSheetSides sides;
    if (const TBin* const plain = ExactlyOf<TBin>(aSheet)) {
        sides.LongDim = plain->OwnLongDim();
        sides.ShortDim = plain->OwnShortDim();
    } else {
        sides.LongDim = aSheet->GetLongDim();
        sides.ShortDim = aSheet->GetShortDim();
    }
    if (!std::isfinite(sides.LongDim) || !std::isfinite(sides.ShortDim))
        ThrowSheetNotFinite(sides.LongDim, sides.ShortDim);
    return sides;
}

// Throws EPackingError for a roll width that is no finite number.
inline void CheckRollHeight(double aRollHeight)
{
    if (!std::isfinite(aRollHeight))
        ThrowRollNotFinite(aRollHeight);
}

// Throws EPackingError for more than cMaxQuantity pieces.
inline void CheckQuantity(int aQuantity)
{
    if (aQuantity > cMaxQuantity)
        ThrowTooManyPieces(aQuantity);
}

} // namespace PackingArithmetic
