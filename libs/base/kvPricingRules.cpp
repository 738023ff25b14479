#include "kvPricingRules.h"

#include "kvUtils.h"

#include <cmath>
#include <limits>

namespace {

// Relative distance below a whole number within which a quantity counts as
// that number.
constexpr long double kWholePieceTolerance = 1e-9L;

// The whole pieces in a quantity of at least 0.
long double WholePieces(long double aQuantity)
{
    const long double nearest = roundl(aQuantity);
    if (nearest > aQuantity && nearest - aQuantity <= nearest * kWholePieceTolerance)
        return nearest;
    return truncl(aQuantity);
}

} // namespace

Currency kvLaborProfitShare(Currency aLabor, double aProfitLaborPercent)
{
    return aLabor.Percent(aProfitLaborPercent);
}

Currency kvLaborOverhead(Currency aLabor, double aProfitLaborPercent)
{
    return aLabor - kvLaborProfitShare(aLabor, aProfitLaborPercent);
}

qint32 kvProfitPercentage(Currency aProfit, Currency aExpense)
{
    // In 128 bits: the sum of two amounts may lie beyond the amounts' range.
    const __int128 price = static_cast<__int128>(aProfit.Raw()) + aExpense.Raw();
    if (price == 0)
        return 0;
    const long double percent = static_cast<long double>(aProfit.Raw()) * 100 / static_cast<long double>(price);
    const long double rounded = std::nearbyintl(percent);
    constexpr qint32 largest = std::numeric_limits<qint32>::max();
    if (!(rounded >= 0))
        return 0;
    return rounded > largest ? largest : static_cast<qint32>(rounded);
}

double kvQuantityDiscountPercent(double aQuantity, qint32 aNumPieces, double aDiscountPerNumPieces,
                                 double aMaxDiscount)
{
    const long double magnitude = fabsl(aQuantity);
    if (aNumPieces <= 0 || !std::isfinite(aQuantity) || kvFloatCompare(magnitude, 1, 0.0001L) == 0)
        return 0;
    // Whole numbers in extended precision: below 2^53 pieces the quotient
    // never rounds up onto the next whole step.
    const long double steps = truncl(WholePieces(magnitude) / aNumPieces);
    const double percent = static_cast<double>(aDiscountPerNumPieces * steps);
    return aMaxDiscount < percent ? aMaxDiscount : percent;
}
