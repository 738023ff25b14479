// The program's hourly-rate worksheet and the hourly-rate wizard's start
// alike and compute the same figures from the same entries: one table of
// cases, worked by hand, runs over both.
#include "NewObject.h"
#include "TestSupport.h"
#include "kvHRWModel.h"
#include "qlboHRW.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each side names its worksheet and employee types and the class names under which NewObject
// creates them. The fixture reaches all four through TSide, so both structs must keep the same
// member names, and the tests below can use only calls that both sheets offer.
struct THostSheet
{
    using TSheet = TQLboHRW;
    using TEmployee = TQLboHRWEmployee;
    static constexpr const char* SheetClass = "TQLboHRW";
    static constexpr const char* EmployeeClass = "TQLboHRWEmployee";
};

struct TPluginSheet
{
    using TSheet = TkvpboHRW;
    using TEmployee = TkvpboHRWEmployee;
    static constexpr const char* SheetClass = "TkvpboHRW";
    static constexpr const char* EmployeeClass = "TkvpboHRWEmployee";
};

// TSide is THostSheet or TPluginSheet. The helpers sit in a base class that depends on the
// template parameter, so the test bodies must reach them through this->.
template <class TSide>
class SharedHourlyRate : public ::testing::Test
{
protected:
    using TSheet = typename TSide::TSheet;
    using TEmployee = typename TSide::TEmployee;

    static TObjectRef<TSheet> NewSheet() { return NewObject<TSheet>(TSide::SheetClass); }
    // The employee belongs to no sheet yet and already has its hours, so list calls such as
    // AddEmployee and SetEmployees have to count the hours a person brings along.
    static TObjectRef<TEmployee> NewEmployee(double aHours)
    {
        auto employee = NewObject<TEmployee>(TSide::EmployeeClass);
        employee->SetHours(aHours);
        return employee;
    }
    // A worksheet with no amounts and no people.
    static TObjectRef<TSheet> EmptySheet()
    {
        // A new sheet already holds the Owner with 6 hours. Without ClearEmployees those hours
        // would enter each expected figure: 5 hours entered would give 11 x 5 x 48 = 2,640 instead
        // of 1,200. Item numbers start at 1, hence the loop bounds.
        auto sheet = NewSheet();
        for (int n = 1; n <= TSheet::ItemCount; ++n)
            sheet->HRWItem(n)->SetAmount(Currency());
        sheet->ClearEmployees();
        return sheet;
    }
};

using TSheets = ::testing::Types<THostSheet, TPluginSheet>;
// Instantiates each TYPED_TEST below once for each side, so a failure names the side that departs
// from the table.
TYPED_TEST_SUITE(SharedHourlyRate, TSheets);

TYPED_TEST(SharedHourlyRate, NewWorksheetsShareTheirDefaults)
{
    // Position n - 1 holds the description of item n. The named items end with Workshops at 33,
    // and 34 to 40 all read Other; a changed order here would shift the numbers the cases below
    // enter by.
    const char* const descriptions[] = {
        "Accountant",  "Advertising", "Alarm Service", "Books",         "Clerical",     "Comp. Upgrades",
        "Dues",        "Emp. Benefits", "Equip. Rent", "Fees",          "Insurance",    "Janitorial",
        "Lawyer",      "Lease Pmts",  "Licenses",      "Loan Pmts",     "Maintenance",  "Ofc. Supp.",
        "Payroll",     "Postage",     "Printing",      "Prof. Svcs.",   "Rent",         "Subscriptions",
        "Supplies",    "Taxes",       "Tools",         "Trash",         "Travel",       "Uniforms",
        "Utilities",   "Vehicle Exp.", "Workshops",    "Other",         "Other",        "Other",
        "Other",       "Other",       "Other",         "Other"};
    static_assert(std::size(descriptions) == 40);
    auto sheet = this->NewSheet();
    for (int n = 1; n <= 40; ++n)
        EXPECT_EQ(sheet->HRWItem(n)->Description(), QString::fromLatin1(descriptions[n - 1])) << n;
    // The loop ends at 39, so the starting amount of item 40 is not pinned here. EmptySheet clears
    // that item too, which keeps the other tests independent of it.
    for (int n = 1; n <= 39; ++n)
        EXPECT_EQ(sheet->HRWItem(n)->Amount(), Currency()) << n;
    EXPECT_EQ(sheet->DaysInAWeek(), 5);
    EXPECT_EQ(sheet->WeeksInAYear(), 48);
    EXPECT_EQ(sheet->HRWItemsFrequency(), ifMonthly);
    EXPECT_EQ(sheet->ProfitFrequency(), ifWeekly);
    EXPECT_EQ(sheet->ProfitModel(), pmFixedAmount);
    EXPECT_EQ(sheet->ProfitAmount(), 500);
    EXPECT_EQ(sheet->IncomeTax(), 25);
    ASSERT_GE(sheet->EmployeeCount(), 1);
    EXPECT_EQ(sheet->Employees(0)->Name(), QStringLiteral("Owner"));
    EXPECT_EQ(sheet->Employees(0)->Hours(), 6);
    // 6 hours x 5 days x 48 weeks = 1,440, so nobody besides the Owner may add hours by default.
    EXPECT_EQ(sheet->BillableHoursPerYear(), 1440);
    // 40 is the last valid item number; the next one raises an assertion instead of returning an
    // empty item.
    EXPECT_THROW(sheet->HRWItem(41), EkvAssertionFailed);
}

TYPED_TEST(SharedHourlyRate, StepsOfTheRate)
{
    // Inputs come first, then the figures in the order they build on each other: overhead, profit
    // for the year, profit before tax, billable hours, rate. Items pairs an item number with its
    // amount; items not listed stay at zero.
    struct Case
    {
        const char* Name;
        std::vector<std::pair<int, const char*>> Items;
        TQLHRWFrequency Frequency;
        TQLHRWProfitModel Model;
        double Profit;
        TQLHRWFrequency ProfitFrequency;
        double Tax;
        std::vector<double> Hours;
        qint32 Days, Weeks;
        const char* Overhead;
        const char* AnnualProfit;
        const char* PreTax;
        qint32 Billable;
        const char* Rate;
    };
    // The rate is (overhead + pre-tax profit) / billable hours, and pre-tax profit is the annual
    // profit / (1 - tax / 100). Expected amounts carry four decimals. In the half-hour case,
    // rounding 1,442.5 up to 1,443 would give a rate of 0.9993 instead of 1.
    const Case cases[] = {
        // 10,000 x 12; 500 x 52 = 26,000 / 0.75 = 34,666.6667;
        // 154,666.6667 / 1,440 = 107.40740...
        {"monthly items, weekly profit", {{40, "10000"}}, ifMonthly, pmFixedAmount, 500, ifWeekly, 25, {6}, 5, 48,
         "120000", "26000", "34666.6667", 1440, "107.4074"},
        // 350.50 x 52 = 18,226; no tax; (7.5 + 0.5) x 5 x 52 = 2,080;
        // 21,226 / 2,080 = 10.20480...
        {"weekly items, annual profit, no tax", {{1, "100"}, {2, "250.50"}}, ifWeekly, pmFixedAmount, 3000,
         ifAnnually, 0, {7.5, 0.5}, 5, 52, "18226", "3000", "3000", 2080, "10.2048"},
        // 0 % is no profit, its period ignored; 2.5 x 5 x 48 = 600.
        {"0 %", {{33, "60000"}}, ifAnnually, pmPercentage, 0, ifMonthly, 30, {2.5}, 5, 48, "60000", "0", "0", 600,
         "100"},
        // 1,234.5678 x 12 = 14,814.8136; 250.25 x 12 = 3,003 / 0.6 = 5,005;
        // 0.0025 x 5 x 48 = 0.6, one hour.
        {"a fraction of an hour", {{5, "1234.5678"}}, ifMonthly, pmFixedAmount, 250.25, ifMonthly, 40, {0.0025}, 5,
         48, "14814.8136", "3003", "5005", 1, "19819.8136"},
        // 7.2125 x 5 x 40 = 1,442.5: the even neighbour below.
        {"half an hour rounds to even", {{7, "1442"}}, ifAnnually, pmFixedAmount, 0, ifWeekly, 25, {7.2125}, 5, 40,
         "1442", "0", "0", 1442, "1"},
        // A tax of 100 % leaves nothing to keep, and nobody bills: no rate,
        // no division.
        {"no hours, full tax", {{3, "1000"}}, ifMonthly, pmFixedAmount, 100, ifWeekly, 100, {0, 0}, 5, 48, "12000",
         "5200", "0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh sheet for each case keeps items and people of the previous one out of the sums.
        auto sheet = this->EmptySheet();
        for (const auto& [number, amount] : c.Items)
            sheet->HRWItem(number)->SetAmount(C(amount));
        sheet->SetHRWItemsFrequency(c.Frequency);
        sheet->SetProfitModel(c.Model);
        sheet->SetProfitAmount(c.Profit);
        sheet->SetProfitFrequency(c.ProfitFrequency);
        sheet->SetIncomeTax(c.Tax);
        sheet->SetDaysInAWeek(c.Days);
        sheet->SetWeeksInAYear(c.Weeks);
        // The hours are set after the person has joined the sheet, so a change on the employee has
        // to reach the sheet's own figures.
        for (double hours : c.Hours)
            sheet->AppendNewEmployee()->SetHours(hours);
        // The intermediate figures are checked before the rate, so a failure shows the first step
        // that went wrong.
        EXPECT_EQ(sheet->AnnualOverhead(), C(c.Overhead));
        EXPECT_EQ(sheet->AnnualProfit(), C(c.AnnualProfit));
        EXPECT_EQ(sheet->PreTaxProfit(), C(c.PreTax));
        EXPECT_EQ(sheet->BillableHoursPerYear(), c.Billable);
        // The last change recalculated the rate.
        EXPECT_EQ(sheet->HourlyRate(), C(c.Rate));
    }
}

// The list of people: every change of it counts at once.
TYPED_TEST(SharedHourlyRate, EmployeesList)
{
    auto sheet = this->EmptySheet();
    sheet->AppendNewEmployee()->SetHours(2);
    // The test keeps its own reference, because this same object leaves the sheet and is put back
    // further down.
    auto second = this->NewEmployee(3);
    EXPECT_EQ(sheet->AddEmployee(second.Get()), 1);
    EXPECT_EQ(sheet->BillableHoursPerYear(), 1200); // 5 h x 5 x 48

    auto third = this->NewEmployee(5);
    // Replaces the person at index 1 instead of inserting: the 3 hours go and 5 come, so 2 + 5 = 7
    // hours x 240 = 1,680.
    sheet->SetEmployees(1, third.Get());
    EXPECT_EQ(sheet->IndexOfEmployee(second.Get()), -1);
    EXPECT_EQ(sheet->Employees(1), third.Get());
    EXPECT_EQ(sheet->BillableHoursPerYear(), 1680); // 7 h
    sheet->SetEmployees(1, third.Get()); // the same one: nothing changes
    EXPECT_EQ(sheet->EmployeeCount(), 2);

    // Removal returns the index the person had. A second removal finds nobody and reports -1
    // without an error.
    EXPECT_EQ(sheet->RemoveEmployee(third.Get()), 1);
    EXPECT_EQ(sheet->RemoveEmployee(third.Get()), -1);
    // Inserting at 0 moves the first person to index 1; 3 + 2 hours bring the count back to 1,200.
    sheet->InsertEmployee(0, second.Get());
    EXPECT_EQ(sheet->IndexOfEmployee(second.Get()), 0);
    EXPECT_EQ(sheet->BillableHoursPerYear(), 1200);
    // Index 0 is now the person with 3 hours, so the one with 2 remains: 2 x 240 = 480.
    sheet->DeleteEmployee(0);
    EXPECT_EQ(sheet->EmployeeCount(), 1);
    EXPECT_EQ(sheet->BillableHoursPerYear(), 480);
}

// Hours, days or weeks so large that the yearly count leaves the whole
// numbers are refused with a clear error as they are entered, never counted
// as 0 or as a wrapped number.
TYPED_TEST(SharedHourlyRate, AbsurdHoursAreAnError)
{
    // The limit is the largest 32-bit value, 2,147,483,647. At 240 days a year, 8,947,849 hours
    // give 2,147,483,760, which is 113 too many. The case with huge days and weeks comes to about
    // 2.8e19, beyond even 64 bits. NaN compares false with any bound, so a plain check for too
    // large or too small would let it pass.
    const struct
    {
        double Hours;
        qint32 Days, Weeks;
        qint64 PerYear; // -1: refused
    } cases[] = {
        {8947848.5, 5, 48, 2147483640}, // the largest that fits, halves to even
        {8947849, 5, 48, -1},
        {1e300, 5, 48, -1},
        {6, 2147483647, 2147483647, -1},
        {-8947849, 5, 48, -1},
        {std::numeric_limits<double>::quiet_NaN(), 5, 48, -1},
        {std::numeric_limits<double>::infinity(), 5, 48, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hours);
        // NewSheet and not EmptySheet: the hours are entered on the default Owner at index 0.
        auto sheet = this->NewSheet();
        // Any of the three setters may be the one that refuses. With huge days, the Owner's 6
        // hours already put the count out of range before the weeks are entered.
        const auto enter = [&] {
            sheet->SetDaysInAWeek(c.Days);
            sheet->SetWeeksInAYear(c.Weeks);
            sheet->Employees(0)->SetHours(c.Hours);
        };
        if (c.PerYear >= 0) {
            enter();
            EXPECT_EQ(sheet->BillableHoursPerYear(), c.PerYear);
            continue;
        }
        // A try block instead of EXPECT_THROW, because the message is checked as well. FAIL()
        // returns from the test body, so an accepted value also skips the remaining cases.
        try {
            enter();
            FAIL() << "accepted";
        } catch (const EkvHRWRangeError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("billable hours per year"))) << e.what();
        }
        // The refused entry stays in the sheet: reading the count raises the error again. Had the
        // old value been restored, this would return 1,440.
        EXPECT_THROW(sheet->BillableHoursPerYear(), EkvHRWRangeError);
    }
}

} // namespace
