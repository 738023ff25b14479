// The hourly-rate worksheet: its defaults, the steps of the rate, the
// recalculation on every change, and a worksheet stored inside its owner.
#include "Attribute.h"
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "PersistentModel.h"
#include "qlboHRW.h"

namespace {

TObjectRef<TQLboHRW> NewWorksheet()
{
    return NewObject<TQLboHRW>("TQLboHRW");
}

} // namespace

TEST(QLboHRW, DefaultsGiveTheShopRate)
{
    auto hrw = NewWorksheet();
    EXPECT_EQ(hrw->AnnualOverhead(), Currency());
    EXPECT_EQ(hrw->AnnualProfit(), Money("26000"));
    EXPECT_EQ(hrw->PreTaxProfit(), Money("34666.6667"));
    EXPECT_EQ(hrw->BillableHoursPerYear(), 1440);
    // The rate is worked out as soon as the worksheet exists.
    EXPECT_EQ(hrw->HourlyRate(), Money("24.0741"));

    EXPECT_EQ(hrw->DaysInAWeek(), 5);
    EXPECT_EQ(hrw->WeeksInAYear(), 48);
    EXPECT_EQ(hrw->HRWItemsFrequency(), ifMonthly);
    EXPECT_EQ(hrw->ProfitFrequency(), ifWeekly);
    EXPECT_EQ(hrw->ProfitModel(), pmFixedAmount);
    const std::pair<int, const char*> items[] = {
        {1, "Accountant"}, {6, "Comp. Upgrades"}, {18, "Ofc. Supp."}, {33, "Workshops"}, {34, "Other"}, {40, "Other"}};
    for (const auto& [number, description] : items) {
        EXPECT_EQ(hrw->HRWItem(number)->Description(), QString::fromLatin1(description)) << number;
        EXPECT_EQ(hrw->HRWItem(number)->Amount(), Currency()) << number;
    }
    ASSERT_EQ(hrw->EmployeeCount(), 100);
    EXPECT_EQ(hrw->GetEmployees(0)->Name(), QStringLiteral("Owner"));
    EXPECT_EQ(hrw->GetEmployees(0)->Hours(), 6);
    EXPECT_TRUE(hrw->GetEmployees(99)->Name().isEmpty());
    EXPECT_EQ(hrw->GetEmployees(99)->Hours(), 0);
}

TEST(QLboHRW, PercentageProfitOnMonthlyItems)
{
    auto hrw = NewWorksheet();
    hrw->HRWItem(1)->SetAmount(Money("400"));
    hrw->HRWItem(23)->SetAmount(Money("600"));
    hrw->SetProfitModel(pmPercentage);
    hrw->SetProfitAmount(10);
    EXPECT_EQ(hrw->AnnualOverhead(), Money("12000"));
    EXPECT_EQ(hrw->AnnualProfit(), Money("1200"));
    EXPECT_EQ(hrw->PreTaxProfit(), Money("1600"));
    EXPECT_EQ(hrw->HourlyRate(), Money("9.4444")); // 13600 / 1440

    // Weekly items and a fixed annual profit.
    hrw->SetHRWItemsFrequency(ifWeekly);
    hrw->SetProfitModel(pmFixedAmount);
    hrw->SetProfitFrequency(ifAnnually);
    hrw->SetProfitAmount(3000);
    EXPECT_EQ(hrw->AnnualOverhead(), Money("52000"));
    EXPECT_EQ(hrw->AnnualProfit(), Money("3000"));
    EXPECT_EQ(hrw->HourlyRate(), Money("38.8889")); // (52000 + 4000) / 1440
}

// Every change of a value, an item or an employee recalculates the rate;
// the billable hours are rounded to the nearest hour.
TEST(QLboHRW, EveryChangeRecalculates)
{
    auto hrw = NewWorksheet();
    struct Case
    {
        double Hours;
        qint32 Billable;
        const char* Rate;
    };
    const Case cases[] = {{2.5, 600, "57.7778"}, {0.0025, 1, "34666.6667"}, {0.00625, 2, "17333.3334"}};
    for (const Case& c : cases) {
        hrw->GetEmployees(0)->SetHours(c.Hours);
        EXPECT_EQ(hrw->BillableHoursPerYear(), c.Billable) << c.Hours;
        EXPECT_EQ(hrw->HourlyRate(), Money(c.Rate)) << c.Hours;
    }
    hrw->GetEmployees(0)->SetHours(6);
    hrw->SetWeeksInAYear(50); // 1500 hours
    EXPECT_EQ(hrw->HourlyRate(), Money("23.1111"));
    hrw->HRWItem(40)->SetAmount(Money("125")); // 1500 a year
    EXPECT_EQ(hrw->HourlyRate(), Money("24.1111"));

    auto helper = NewObject<TQLboHRWEmployee>("TQLboHRWEmployee");
    helper->SetHours(4);
    EXPECT_EQ(hrw->AddEmployee(helper.Get()), 100);
    EXPECT_EQ(hrw->HourlyRate(), Money("14.4667")); // 36166.6667 / 2500
    EXPECT_EQ(hrw->RemoveEmployee(helper.Get()), 100);
    EXPECT_EQ(hrw->IndexOfEmployee(helper.Get()), -1);
    EXPECT_EQ(hrw->HourlyRate(), Money("24.1111"));
}

// The divisions the formulas leave open give 0.
TEST(QLboHRW, NoHoursOrAFullTaxGiveNoRate)
{
    auto hrw = NewWorksheet();
    hrw->SetIncomeTax(100);
    EXPECT_EQ(hrw->PreTaxProfit(), Currency());
    EXPECT_EQ(hrw->HourlyRate(), Currency());
    hrw->SetIncomeTax(25);
    hrw->ClearEmployees();
    EXPECT_EQ(hrw->BillableHoursPerYear(), 0);
    EXPECT_EQ(hrw->HourlyRate(), Currency());
}

// A worksheet left with hours whose yearly count no Integer holds (the
// change itself is refused: see the shared worksheet tests) is not stored.
TEST(QLboHRW, AbsurdHoursAreNotStored)
{
    auto hrw = NewWorksheet();
    EXPECT_TRUE(hrw->IsValid());
    EXPECT_THROW(hrw->GetEmployees(0)->SetHours(8947849), EkvHRWRangeError); // x 5 x 48 = 2,147,483,760
    EXPECT_FALSE(hrw->IsValid());
    hrw->GetEmployees(0)->SetHours(8947848.5); // 2,147,483,640
    EXPECT_TRUE(hrw->IsValid());
}

namespace {

// A stored object holding a worksheet, as the system-settings record does.
class QLboHRWDb : public ModelDbTest
{
protected:
    static void SetUpTestSuite()
    {
        TPersistentModel::Live()->LoadFromXML(R"(<Model>
            <Class Name="TQLboTestHRWHolder" Parent="TQLboObject" Storage="Stored" Table="TestHRWHolders">
              <Attribute Name="HourlyRateWorksheet" Kind="Part" Class="TQLboHRW"/>
            </Class></Model>)");
    }
    static TQLboHRW* Worksheet(TPersistentObject* aHolder)
    {
        return dynamic_cast<TQLboHRW*>(aHolder->Attribute(QStringLiteral("HourlyRateWorksheet"))->ValueObject());
    }
};

} // namespace

TEST_P(QLboHRWDb, StoredAndReadBack)
{
    auto holder = TPersistentObject::Create(QStringLiteral("TQLboTestHRWHolder"));
    TQLboHRW* hrw = Worksheet(holder.Get());
    ASSERT_TRUE(hrw);
    hrw->HRWItem(3)->SetAmount(Money("1234.5678"));
    hrw->HRWItem(3)->SetDescription(QStringLiteral("Alarm"));
    hrw->GetEmployees(1)->SetName(QStringLiteral("Pat"));
    hrw->GetEmployees(1)->SetHours(2.5);
    hrw->DeleteEmployee(99);
    hrw->SetIncomeTax(30);
    const Currency rate = hrw->HourlyRate();
    holder->Store();

    const QString id = holder->Id();
    holder = {};
    auto loaded = TPersistentObject::Retrieve(QStringLiteral("TQLboTestHRWHolder"), id);
    ASSERT_TRUE(loaded);
    TQLboHRW* back = Worksheet(loaded.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->HRWItem(3)->Amount(), Money("1234.5678"));
    EXPECT_EQ(back->HRWItem(3)->Description(), QStringLiteral("Alarm"));
    EXPECT_EQ(back->HRWItem(4)->Description(), QStringLiteral("Books"));
    ASSERT_EQ(back->EmployeeCount(), 99);
    EXPECT_EQ(back->GetEmployees(1)->Name(), QStringLiteral("Pat"));
    EXPECT_EQ(back->GetEmployees(1)->Hours(), 2.5);
    EXPECT_EQ(back->IncomeTax(), 30);
    EXPECT_EQ(back->HourlyRate(), rate);
    // A loaded worksheet recalculates on a change as a new one does.
    back->GetEmployees(1)->SetHours(0);
    EXPECT_EQ(back->BillableHoursPerYear(), 1440);
    EXPECT_NE(back->HourlyRate(), rate);
}

INSTANTIATE_BOTH_ENGINES(QLboHRWDb);
