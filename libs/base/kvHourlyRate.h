#pragma once

// The arithmetic of the hourly-rate worksheet, which the program's own
// worksheet (part of the system settings) and the hourly-rate wizard's
// worksheet both apply: the overhead, profit, pre-tax profit, billable hours
// and rate steps live here once. Every amount is brought to four decimals,
// halves to even, where a step produces it.

#include "kvCurrency.h"

#include <QtGlobal>

#include <optional>

// The period the amounts of a worksheet refer to. Stored as ordinals.
enum TQLHRWFrequency : int {
    ifWeekly = 0,   // 52 a year
    ifMonthly = 1,  // 12 a year
    ifAnnually = 2, // once a year
};

// How the profit is given. Stored as ordinals.
enum TQLHRWProfitModel : int {
    pmPercentage = 0,  // a percentage (read by the worksheet's percentage rule)
    pmFixedAmount = 1, // an amount per ProfitFrequency
};

// How a profit percentage is read. The program's worksheet takes it as a
// markup on the overhead (10 % of 12,000.00 is 1,200.00); the wizard's as
// the profit's share of everything the shop takes in (20 % gives 20,000.00
// on an overhead of 80,000.00, so that 80,000.00 + 20,000.00 has 20 % of
// profit in it).
enum class TkvHRWPercentageRule { MarkupOnOverhead, ShareOfTotal };

// How many periods of aFrequency make a year (52, 12, 1).
qint64 kvHRWPeriodsPerYear(TQLHRWFrequency aFrequency);

// The sum of the item amounts for a whole year.
Currency kvHRWAnnualOverhead(Currency aItemsSum, TQLHRWFrequency aFrequency);

// The profit to keep after tax, for a whole year. A share of the total of
// 100 % or more has no total to be a share of: 0.
Currency kvHRWAnnualProfit(TQLHRWProfitModel aModel, double aProfitAmount, TQLHRWFrequency aProfitFrequency,
                           Currency aAnnualOverhead, TkvHRWPercentageRule aRule);

// The profit before income tax that leaves aAnnualProfit after it; 0 at a
// tax of 100 % or more (nothing is left after such a tax).
Currency kvHRWPreTaxProfit(Currency aAnnualProfit, double aIncomeTax);

// The people's daily hours (summed in container order) x days x weeks, to
// the nearest whole hour, halves to even, a product within binary error of
// a half counting as the half (1,442.5 gives 1,442; 1,443.5 gives 1,444).
// No value when the count is beyond what an Integer holds.
std::optional<qint32> kvHRWBillableHoursPerYear(double aDailyHours, qint32 aDaysInAWeek, qint32 aWeeksInAYear);

// (overhead + pre-tax profit) per billable hour, to four decimals; 0 without
// billable hours.
Currency kvHRWHourlyRate(Currency aAnnualOverhead, Currency aPreTaxProfit, qint32 aBillableHours);

// The overhead per billable hour, to four decimals; 0 without billable
// hours.
Currency kvHRWOverheadPerHour(Currency aAnnualOverhead, qint32 aBillableHours);

// The share of profit in an hourly rate, in percent to two decimals (halves
// away from zero): (rate - overhead per hour) / rate x 100; 0 for a rate of
// 0 or no billable hours.
double kvHRWProfitLaborPercentage(Currency aHourlyRate, Currency aAnnualOverhead, qint32 aBillableHours);

// The walk of a worksheet that both worksheets share: TSheet has its items
// HRWItem(1 .. TSheet::ItemCount) with their Amount(), and the settings
// HRWItemsFrequency(), ProfitModel(), ProfitAmount(), ProfitFrequency() and
// IncomeTax().

// The items' amounts for a whole year.
template <class TSheet>
Currency kvHRWAnnualOverheadOf(const TSheet& aSheet)
{
    Currency sum;
    for (int n = 1; n <= TSheet::ItemCount; ++n)
        sum += aSheet.HRWItem(n)->Amount();
    return kvHRWAnnualOverhead(sum, aSheet.HRWItemsFrequency());
}

// The profit to keep after tax for a whole year, the percentage read by aRule.
template <class TSheet>
Currency kvHRWAnnualProfitOf(const TSheet& aSheet, TkvHRWPercentageRule aRule)
{
    return kvHRWAnnualProfit(aSheet.ProfitModel(), aSheet.ProfitAmount(), aSheet.ProfitFrequency(),
                             kvHRWAnnualOverheadOf(aSheet), aRule);
}

// The billable hours of the people aHours(0 .. aCount - 1) hold a day, with
// the sheet's DaysInAWeek() and WeeksInAYear().
template <class TSheet, class THours>
std::optional<qint32> kvHRWBillableHoursOf(const TSheet& aSheet, int aCount, THours aHours)
{
    double hours = 0;
    for (int i = 0; i < aCount; ++i)
        hours += aHours(i);
    return kvHRWBillableHoursPerYear(hours, aSheet.DaysInAWeek(), aSheet.WeeksInAYear());
}
