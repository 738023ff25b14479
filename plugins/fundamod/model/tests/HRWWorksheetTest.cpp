// The hourly-rate wizard's worksheet: its defaults and rate, recalculation
// on every change, the conversion of the expense period, and the clean-up
// of trailing empty employees.
#include "NewObject.h"
#include "kvHRWModel.h"

#include <gtest/gtest.h>

namespace {

Currency M(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

TObjectRef<TkvpboHRW> NewWorksheet()
{
    return NewObject<TkvpboHRW>("TkvpboHRW");
}

TEST(HRWWorksheet, DefaultsGiveTheRate)
{
    auto hrw = NewWorksheet();
    hrw->Recalculate();
    // 10,000.00 a month; 500.00 a week after 25 % tax; 6 h x 5 d x 48 w.
    EXPECT_EQ(hrw->AnnualOverhead(), M("120000"));
    EXPECT_EQ(hrw->AnnualProfit(), M("26000"));
    EXPECT_EQ(hrw->PreTaxProfit(), M("34666.6667"));
    EXPECT_EQ(hrw->BillableHoursPerYear(), 1440);
    EXPECT_EQ(hrw->HourlyRate(), M("107.4074"));

    EXPECT_EQ(hrw->HRWItem(1)->Description(), QStringLiteral("Accountant"));
    EXPECT_EQ(hrw->HRWItem(33)->Description(), QStringLiteral("Workshops"));
    EXPECT_EQ(hrw->HRWItem(34)->Description(), QStringLiteral("Other"));
    EXPECT_EQ(hrw->HRWItem(40)->Amount(), M("10000"));
    EXPECT_EQ(hrw->HRWItem(39)->Amount(), Currency());
    ASSERT_EQ(hrw->EmployeeCount(), 1);
    EXPECT_EQ(hrw->Employees(0)->Name(), QStringLiteral("Owner"));
    EXPECT_EQ(hrw->Employees(0)->Hours(), 6);
    EXPECT_EQ(hrw->ProfitModel(), pmFixedAmount);
    EXPECT_EQ(hrw->ProfitFrequency(), ifWeekly);
    EXPECT_EQ(hrw->HRWItemsFrequency(), ifMonthly);
}

TEST(HRWWorksheet, EveryChangeRecalculates)
{
    auto hrw = NewWorksheet();
    // An item: 11,000.00 x 12 = 132,000.00; + 34,666.6667 over 1,440 hours.
    hrw->HRWItem(3)->SetAmount(M("1000"));
    EXPECT_EQ(hrw->HourlyRate(), M("115.7407")); // 166,666.6667 / 1,440 = 115.74074...
    hrw->HRWItem(3)->SetAmount(Currency());

    // An employee added, then given 2 hours: 8 h x 5 x 48 = 1,920 hours.
    hrw->AppendNewEmployee()->SetHours(7.5);
    EXPECT_EQ(hrw->BillableHoursPerYear(), 3240);
    hrw->Employees(1)->SetHours(2);
    EXPECT_EQ(hrw->BillableHoursPerYear(), 1920);
    EXPECT_EQ(hrw->HourlyRate(), M("80.5556")); // 154,666.6667 / 1,920 = 80.55555...
    // An employee at 0 hours stays listed and counts for nothing.
    hrw->AppendNewEmployee();
    EXPECT_EQ(hrw->EmployeeCount(), 3);
    EXPECT_EQ(hrw->BillableHoursPerYear(), 1920);

    // A share of the total: 120,000 / 0.8 - 120,000 = 30,000; / 0.75 = 40,000.
    hrw->SetProfitModel(pmPercentage);
    hrw->SetProfitAmount(20);
    EXPECT_EQ(hrw->AnnualProfit(), M("30000"));
    EXPECT_EQ(hrw->HourlyRate(), M("83.3333")); // 160,000 / 1,920
    // No tax: the pre-tax profit is the profit.
    hrw->SetIncomeTax(0);
    EXPECT_EQ(hrw->PreTaxProfit(), M("30000"));
    EXPECT_EQ(hrw->HourlyRate(), M("78.125")); // 150,000 / 1,920

    // No billable hours: a rate of 0, no division.
    hrw->ClearEmployees();
    EXPECT_EQ(hrw->BillableHoursPerYear(), 0);
    EXPECT_EQ(hrw->HourlyRate(), Currency());
}

TEST(HRWWorksheet, ChangingThePeriodConvertsOrReinterpretsTheAmounts)
{
    struct Case
    {
        TQLHRWFrequency From;
        TQLHRWFrequency To;
        bool Adjust;
        const char* Before;
        const char* After;
        const char* Overhead;
    };
    const Case cases[] = {
        // 1,300 x 0.230769230769231 = 300.0000000000003; 300 x 52.
        {ifMonthly, ifWeekly, true, "1300", "300", "15600"},
        // Kept and read as weekly: 1,300 x 52.
        {ifMonthly, ifWeekly, false, "1300", "1300", "67600"},
        // 100 x 4.333333333333333 = 433.3333; x 12 = 5,199.9996.
        {ifWeekly, ifMonthly, true, "100", "433.3333", "5199.9996"},
        // Reinterpreted as annual: the overhead is a twelfth.
        {ifMonthly, ifAnnually, false, "1000", "1000", "1000"},
        // 1,200 x 0.083333333333333 = 99.9999999999996.
        {ifAnnually, ifMonthly, true, "1200", "100", "1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Before);
        auto hrw = NewWorksheet();
        hrw->HRWItem(40)->SetAmount(Currency());
        hrw->SetHRWItemsFrequency(c.From);
        hrw->HRWItem(7)->SetAmount(M(c.Before));
        hrw->ChangeItemsFrequency(c.To, c.Adjust);
        EXPECT_EQ(hrw->HRWItemsFrequency(), c.To);
        EXPECT_EQ(hrw->HRWItem(7)->Amount(), M(c.After));
        EXPECT_EQ(hrw->AnnualOverhead(), M(c.Overhead));
    }
}

TEST(HRWWorksheet, TrailingEmptyEmployeesAreDropped)
{
    auto hrw = NewWorksheet();
    hrw->AppendNewEmployee()->SetHours(4); // unnamed, with hours: stays
    hrw->AppendNewEmployee()->SetName(QStringLiteral("Helper")); // named, 0 hours: stays
    for (int i = 0; i < 3; ++i)
        hrw->AppendNewEmployee()->SetHours(0.00005); // within 0.0001 of 0: empty
    ASSERT_EQ(hrw->EmployeeCount(), 6);
    hrw->DropTrailingEmptyEmployees();
    ASSERT_EQ(hrw->EmployeeCount(), 3);
    EXPECT_EQ(hrw->Employees(2)->Name(), QStringLiteral("Helper"));
    EXPECT_EQ(hrw->Employees(1)->Hours(), 4);
}

} // namespace
