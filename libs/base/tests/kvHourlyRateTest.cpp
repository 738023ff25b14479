// The worksheet arithmetic both worksheets share, worked by hand.
#include "kvHourlyRate.h"

#include <gtest/gtest.h>

namespace {

Currency M(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

TEST(HourlyRate, StepsOfTheRate)
{
    struct Case
    {
        const char* Name;
        const char* ItemsSum;
        TQLHRWFrequency Frequency;
        TQLHRWProfitModel Model;
        double Profit;
        TQLHRWFrequency ProfitFrequency;
        TkvHRWPercentageRule Rule;
        double Tax;
        const char* Overhead;
        const char* AnnualProfit;
        const char* PreTax;
        const char* Rate; // at 1,440 hours
    };
    using R = TkvHRWPercentageRule;
    const Case cases[] = {
        // 10,000.00 a month = 120,000.00; 500.00 a week = 26,000.00;
        // / 0.75 = 34,666.6667; 154,666.6667 / 1,440 = 107.40740...
        {"wizard defaults", "10000", ifMonthly, pmFixedAmount, 500, ifWeekly, R::ShareOfTotal, 25, "120000", "26000",
         "34666.6667", "107.4074"},
        // 80,000.00 / 0.80 - 80,000.00 = 20,000.00; / 0.75 = 26,666.6667;
        // 106,666.6667 / 1,440 = 74.07407...
        {"20 % share of the total", "80000", ifAnnually, pmPercentage, 20, ifWeekly, R::ShareOfTotal, 25, "80000",
         "20000", "26666.6667", "74.0741"},
        // 12,000.00 x 10 % = 1,200.00; / 0.75 = 1,600.00; 13,600 / 1,440.
        {"10 % markup on the overhead", "1000", ifMonthly, pmPercentage, 10, ifWeekly, R::MarkupOnOverhead, 25,
         "12000", "1200", "1600", "9.4444"},
        // No profit, the frequency of the profit ignored; 1,300 x 52.
        {"0 %", "1300", ifWeekly, pmPercentage, 0, ifMonthly, R::ShareOfTotal, 25, "67600", "0", "0", "46.9444"},
        // No tax: the pre-tax profit is the profit; 250 x 12 = 3,000.00.
        {"tax 0", "0", ifAnnually, pmFixedAmount, 250, ifMonthly, R::ShareOfTotal, 0, "0", "3000", "3000", "2.0833"},
        // A share of 100 % or more and a tax of 100 % or more have no result.
        {"100 % share", "1000", ifAnnually, pmPercentage, 100, ifWeekly, R::ShareOfTotal, 25, "1000", "0", "0",
         "0.6944"},
        {"100 % tax", "0", ifAnnually, pmFixedAmount, 100, ifAnnually, R::ShareOfTotal, 100, "0", "100", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Currency overhead = kvHRWAnnualOverhead(M(c.ItemsSum), c.Frequency);
        const Currency profit = kvHRWAnnualProfit(c.Model, c.Profit, c.ProfitFrequency, overhead, c.Rule);
        const Currency preTax = kvHRWPreTaxProfit(profit, c.Tax);
        EXPECT_EQ(overhead, M(c.Overhead));
        EXPECT_EQ(profit, M(c.AnnualProfit));
        EXPECT_EQ(preTax, M(c.PreTax));
        EXPECT_EQ(kvHRWHourlyRate(overhead, preTax, 1440), M(c.Rate));
    }
}

TEST(HourlyRate, BillableHoursRoundHalvesToEven)
{
    struct Case
    {
        double Hours;
        qint32 Days;
        qint32 Weeks;
        qint32 Billable;
    };
    const Case cases[] = {
        {6, 5, 48, 1440},
        {7.5 + 0.5, 5, 52, 2080},
        {7.2125, 5, 40, 1442}, // 1,442.5: the even neighbour below
        {7.2175, 5, 40, 1444}, // 1,443.5: the even neighbour above
        {0.0025, 5, 48, 1},    // 0.6
        {0, 5, 48, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvHRWBillableHoursPerYear(c.Hours, c.Days, c.Weeks), c.Billable) << c.Hours;
    EXPECT_FALSE(kvHRWBillableHoursPerYear(1e9, 7, 52).has_value());
}

TEST(HourlyRate, NoBillableHoursGiveZeroNotADivision)
{
    EXPECT_EQ(kvHRWHourlyRate(M("120000"), M("34666.6667"), 0), Currency());
    EXPECT_EQ(kvHRWOverheadPerHour(M("120000"), 0), Currency());
    EXPECT_EQ(kvHRWProfitLaborPercentage(M("107.4074"), M("120000"), 0), 0);
    EXPECT_EQ(kvHRWProfitLaborPercentage(Currency(), M("120000"), 1440), 0);
}

TEST(HourlyRate, ProfitLaborPercentage)
{
    // 120,000 / 1,440 = 83.3333; (107.4074 - 83.3333) / 107.4074 = 22.4138 %.
    EXPECT_EQ(kvHRWOverheadPerHour(M("120000"), 1440), M("83.3333"));
    EXPECT_DOUBLE_EQ(kvHRWProfitLaborPercentage(M("107.4074"), M("120000"), 1440), 22.41);
}

} // namespace
