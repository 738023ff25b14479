#include "kvPluginUtils.h"

#include <cmath>

namespace {

// Rounds the exact quotient aNum / aDen (aDen > 0) to the nearest whole
// number, halves to even.
qint64 DivHalfEven(__int128 aNum, __int128 aDen)
{
    __int128 q = aNum / aDen;
    __int128 r = aNum % aDen;
    if (r < 0) {
        r += aDen;
        --q;
    }
    const __int128 twice = 2 * r;
    if (twice > aDen || (twice == aDen && (q % 2) != 0))
        ++q;
    return static_cast<qint64>(q);
}

} // namespace

Currency kvRoundToCentsHalfEven(Currency aValue)
{
    return aValue.RoundedToCentsHalfEven();
}

Currency kvRoundToCentsHalfEven(long double aValue)
{
    return Currency::FromDouble(aValue).RoundedToCentsHalfEven();
}

Currency kvCurrencyMulDiv(Currency aValue, qint64 aNumerator, qint64 aDenominator)
{
    return Currency::FromRaw(DivHalfEven(static_cast<__int128>(aValue.Raw()) * aNumerator, aDenominator));
}

Currency kvCalcMarketLevelAdjustment(qint32 aMarketLevel, Currency aTotal, bool aUseV1Range)
{
    if (aUseV1Range) {
        // max(L, 1) / 100 x 2 x A - A
        return kvCurrencyMulDiv(aTotal, qMax(aMarketLevel, 1), 50) - aTotal;
    }
    if (aMarketLevel == 50)
        return Currency();
    if (aMarketLevel < 50)
        return kvCurrencyMulDiv(aTotal, 2LL * aMarketLevel - 100, 100);
    return kvCurrencyMulDiv(aTotal, 6LL * aMarketLevel - 300, 100);
}

QString kvMinutesToTimeDisplay(double aMinutes)
{
    qint64 hours = static_cast<qint64>(std::trunc(aMinutes / 60.0));
    // nearbyint rounds halves to even in the default rounding mode.
    qint64 minutes = static_cast<qint64>(std::nearbyint(aMinutes - 60.0 * static_cast<double>(hours)));
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    QString text = QString::number(hours);
    text += minutes < 10 && minutes >= 0 ? QStringLiteral(":0") : QStringLiteral(":");
    text += QString::number(minutes);
    return text;
}
