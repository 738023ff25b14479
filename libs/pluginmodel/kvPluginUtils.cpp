#include "kvPluginUtils.h"

#include <cmath>

Currency kvRoundToCentsHalfEven(Currency aValue)
{
    return aValue.RoundedToCentsHalfEven();
}

Currency kvCurrencyMulDiv(Currency aValue, qint64 aNumerator, qint64 aDenominator)
{
    return aValue.MulDiv(aNumerator, aDenominator);
}

Currency kvCalcMarketLevelAdjustment(qint32 aMarketLevel, Currency aTotal, bool aUseV1Range)
{
    if (aUseV1Range) {
        // max(L, 1) / 100 x 2 x A - A, that is A x (max(L, 1) - 50) / 50,
        // rounded once.
        return kvCurrencyMulDiv(aTotal, qint64(qMax(aMarketLevel, 1)) - 50, 50);
    }
    if (aMarketLevel == 50)
        return Currency();
    if (aMarketLevel < 50)
        return kvCurrencyMulDiv(aTotal, 2LL * aMarketLevel - 100, 100);
    return kvCurrencyMulDiv(aTotal, 6LL * aMarketLevel - 300, 100);
}

QString kvMinutesToTimeDisplay(double aMinutes)
{
    // A negative time shows its sign once, before the hours: -5 minutes is
    // "-0:05", not "0:-5".
    const double magnitude = std::fabs(aMinutes);
    qint64 hours = static_cast<qint64>(std::trunc(magnitude / 60.0));
    // nearbyint rounds halves to even in the default rounding mode.
    qint64 minutes = static_cast<qint64>(std::nearbyint(magnitude - 60.0 * static_cast<double>(hours)));
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    QString text = aMinutes < 0 && (hours != 0 || minutes != 0) ? QStringLiteral("-") : QString();
    text += QString::number(hours);
    text += minutes < 10 ? QStringLiteral(":0") : QStringLiteral(":");
    text += QString::number(minutes);
    return text;
}
