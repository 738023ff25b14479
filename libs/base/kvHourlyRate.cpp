#include "kvHourlyRate.h"

#include "DecimalRounding.h"
#include "kvUtils.h"

#include <cmath>
#include <limits>

qint64 kvHRWPeriodsPerYear(TQLHRWFrequency aFrequency)
{
    switch (aFrequency) {
    case ifWeekly: return 52;
    case ifMonthly: return 12;
    default: return 1;
    }
}

Currency kvHRWAnnualOverhead(Currency aItemsSum, TQLHRWFrequency aFrequency)
{
    return aItemsSum * kvHRWPeriodsPerYear(aFrequency);
}

Currency kvHRWAnnualProfit(TQLHRWProfitModel aModel, double aProfitAmount, TQLHRWFrequency aProfitFrequency,
                           Currency aAnnualOverhead, TkvHRWPercentageRule aRule)
{
    if (aModel == pmFixedAmount)
        return Currency::FromDouble(aProfitAmount) * kvHRWPeriodsPerYear(aProfitFrequency);
    const long double percent = aProfitAmount;
    if (aRule == TkvHRWPercentageRule::MarkupOnOverhead)
        return aAnnualOverhead * (percent / 100);
    if (percent >= 100)
        return {};
    // overhead / ((100 - p) / 100) - overhead, rounded once.
    return Currency::FromDouble(aAnnualOverhead.ToLongDouble() / ((100 - percent) / 100) -
                                aAnnualOverhead.ToLongDouble());
}

Currency kvHRWPreTaxProfit(Currency aAnnualProfit, double aIncomeTax)
{
    const long double keep = 1 - static_cast<long double>(aIncomeTax) / 100;
    if (keep <= 0)
        return {};
    return aAnnualProfit / keep;
}

std::optional<qint32> kvHRWBillableHoursPerYear(double aDailyHours, qint32 aDaysInAWeek, qint32 aWeeksInAYear)
{
    const double product = aDailyHours * aDaysInAWeek * aWeeksInAYear;
    if (!std::isfinite(product))
        return std::nullopt;
    const long double perYear = DecimalRoundDbl(product, 0, drHalfEven);
    if (!(std::abs(perYear) <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(perYear);
}

qint32 kvHRWBillableHours(double aDailyHours, qint32 aDaysInAWeek, qint32 aWeeksInAYear)
{
    const std::optional<qint32> perYear = kvHRWBillableHoursPerYear(aDailyHours, aDaysInAWeek, aWeeksInAYear);
    if (!perYear)
        throw EkvHRWRangeError(QStringLiteral("The billable hours per year (the employees' hours per day x %1 days x "
                                              "%2 weeks) are beyond the %3 hours a worksheet can count: check the "
                                              "hours entered.")
                                   .arg(aDaysInAWeek)
                                   .arg(aWeeksInAYear)
                                   .arg(std::numeric_limits<qint32>::max()));
    return *perYear;
}

Currency kvHRWHourlyRate(Currency aAnnualOverhead, Currency aPreTaxProfit, qint32 aBillableHours)
{
    if (aBillableHours == 0)
        return {};
    return (aAnnualOverhead + aPreTaxProfit) / static_cast<long double>(aBillableHours);
}

Currency kvHRWOverheadPerHour(Currency aAnnualOverhead, qint32 aBillableHours)
{
    if (aBillableHours == 0)
        return {};
    return aAnnualOverhead / static_cast<long double>(aBillableHours);
}

double kvHRWProfitLaborPercentage(Currency aHourlyRate, Currency aAnnualOverhead, qint32 aBillableHours)
{
    if (aBillableHours == 0 || aHourlyRate == Currency())
        return 0;
    const Currency overheadPerHour = kvHRWOverheadPerHour(aAnnualOverhead, aBillableHours);
    return double(kvRoundTo2((aHourlyRate - overheadPerHour).ToLongDouble() / aHourlyRate.ToLongDouble() * 100));
}
