#pragma once

// The arithmetic of the hourly-rate worksheet, which the program's own
// worksheet (part of the system settings) and the hourly-rate wizard's
// worksheet both apply: the overhead, profit, pre-tax profit, billable hours
// and rate steps live here once (the worksheet itself is kvHRWSheet.h).
// Every amount is brought to four decimals, halves to even, where a step
// produces it.

#include "kvCurrency.h"
#include "kvError.h"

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

// A count of billable hours that no Integer holds: the hours, days or weeks
// entered are absurd. Never a count of 0 or a wrapped one, which would give
// a wrong rate without a word.
class EkvHRWRangeError : public EkvError
{
public:
    using EkvError::EkvError;
};

// The count of kvHRWBillableHoursPerYear; EkvHRWRangeError where it has none.
qint32 kvHRWBillableHours(double aDailyHours, qint32 aDaysInAWeek, qint32 aWeeksInAYear);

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
