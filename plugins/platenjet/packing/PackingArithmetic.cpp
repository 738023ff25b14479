#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace PackingArithmetic {

double TruncTolerant(double aValue)
{
    if (!std::isfinite(aValue))
        return aValue;
    const double magnitude = std::fabs(aValue);
    const double whole = std::trunc(magnitude + cRelativeSlack * std::max(1.0, magnitude));
    return aValue < 0 ? -whole : whole;
}

int CountFits(double aNumerator, double aDenominator)
{
    if (!(aDenominator > 0) || !(aNumerator > 0))
        return 0;
    const double count = TruncTolerant(aNumerator / aDenominator);
    if (!(count < double(INT_MAX)))
        return INT_MAX;
    return int(count);
}

bool AtLeast(double a, double b)
{
    return a >= b - cRelativeSlack * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool Exceeds(double a, double b)
{
    return !AtLeast(b, a);
}

double EfficiencyPercent(double aCovered, double aTotal)
{
    if (!(aTotal > 0) || !std::isfinite(aTotal) || !std::isfinite(aCovered))
        return 0;
    return TruncTolerant(aCovered / aTotal * 10000.0) / 100.0;
}

void CheckPieceBox(const IPiece* aPiece)
{
    if (!aPiece)
        throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
    const double longMargin = aPiece->GetLongMargin();
    const double shortMargin = aPiece->GetShortMargin();
    if (!(longMargin > 0) || !(shortMargin > 0) || !std::isfinite(longMargin) || !std::isfinite(shortMargin))
        throw EPackingError(QCoreApplication::translate("Packing",
            "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
            .arg(aPiece->GetLongMargin()).arg(aPiece->GetShortMargin()));
}

} // namespace PackingArithmetic
