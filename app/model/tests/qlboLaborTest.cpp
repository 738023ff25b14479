// Labour rates per hour and per minute, labour items and their time,
// production speeds.
#include "ItemsTestSupport.h"
#include "qlboErrors.h"
#include "qlboLaborItem.h"
#include "qlboProductionSpeed.h"

#include <limits>
#include <tuple>

TEST(QLboLaborRate, HourAndMinuteViews)
{
    struct Case
    {
        const char* BaseRate;
        TQLBaseRateInterval Interval;
        const char* PerHour;
        const char* PerMinute;
    };
    const Case cases[] = {
        {"45", briHour, "45", "0.75"},
        {"0.75", briMinute, "45", "0.75"},
        {"50", briHour, "50", "0.83"},        // 0.8333... to cents
        {"0.8333", briMinute, "50", "0.8333"}, // 49.998 to cents
        {"40.01", briHour, "40.01", "0.67"},  // 0.66683...
        {"0.0125", briMinute, "0.75", "0.0125"},
        {"0.3", briHour, "0.3", "0.01"},      // 0.005: half a cent goes up, not to the even 0.00
    };
    auto rate = NewObject<TQLboLaborRate>("TQLboLaborRate");
    for (const Case& c : cases) {
        rate->SetBaseRate(Money(c.BaseRate));
        rate->SetBaseRateInterval(c.Interval);
        EXPECT_EQ(rate->RatePerHour(), Money(c.PerHour)) << c.BaseRate;
        EXPECT_EQ(rate->RatePerMinute(), Money(c.PerMinute)) << c.BaseRate;
    }
    // Writing per hour keeps the interval.
    rate->SetBaseRateInterval(briMinute);
    rate->SetRatePerHour(Money("50"));
    EXPECT_EQ(rate->BaseRate(), Money("0.8333"));
    rate->SetBaseRateInterval(briHour);
    rate->SetRatePerHour(Money("52.5"));
    EXPECT_EQ(rate->BaseRate(), Money("52.5"));

    rate->SetRate(12.34567, briMinute);
    EXPECT_EQ(rate->BaseRate(), Money("12.3457"));
    EXPECT_EQ(rate->BaseRateInterval(), briMinute);

    auto fresh = NewObject<TQLboLaborRate>("TQLboLaborRate");
    EXPECT_EQ(fresh->BaseRateInterval(), briHour);
    EXPECT_EQ(fresh->ListID(), QStringLiteral("LaborRates_AcctLink"));
    EXPECT_FALSE(fresh->IsDesignRate());
}

TEST(QLboLaborItem, TimeInSecondsHoursAndMinutes)
{
    auto item = NewObject<TQLboLaborItem>("TQLboLaborItem");
    EXPECT_EQ(item->Seconds(), 3600);
    EXPECT_EQ(item->GetHours(), 1.0);
    EXPECT_TRUE(item->UseCustomRate());
    EXPECT_EQ(item->ListID(), QStringLiteral("LaborItems_AcctLink"));

    // Seconds read as hours and minutes, cut to four decimals.
    const std::tuple<qint32, double, double> reads[] = {
        {1000, 0.2777, 16.6666}, {3600, 1, 60}, {5400, 1.5, 90}, {59, 0.0163, 0.9833}, {-1000, -0.2777, -16.6666}};
    for (const auto& [seconds, hours, minutes] : reads) {
        item->SetSeconds(seconds);
        EXPECT_EQ(item->GetHours(), hours) << seconds;
        EXPECT_EQ(item->GetMinutes(), minutes) << seconds;
    }
    // Hours and minutes written, cut to a whole second; a product a hair
    // below a whole second in binary is that second.
    const std::tuple<double, bool, qint32> writes[] = {
        {1.9999, true, 7199}, {0.29, true, 1044}, {2.01, true, 7236}, {0.1, true, 360},
        {1.15, false, 69},    {0.7, false, 42},   {16.6666, false, 999}};
    for (const auto& [value, inHours, seconds] : writes) {
        if (inHours)
            item->SetHours(value);
        else
            item->SetMinutes(value);
        EXPECT_EQ(item->Seconds(), seconds) << value;
    }
    // A time the seconds cannot hold is refused and changes nothing.
    for (const double hours : {1e6, -1e6, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(item->SetHours(hours), EQLboError) << hours;
        EXPECT_EQ(item->Seconds(), 999) << hours;
    }
}

TEST(QLboLaborItem, OwnOrListedRate)
{
    auto item = NewObject<TQLboLaborItem>("TQLboLaborItem");
    EXPECT_EQ(item->LaborRate(), item->GetCustomLaborRate());
    auto listed = NewObject<TQLboLaborRate>("TQLboLaborRate");
    listed->SetBaseRate(Money("60"));
    item->SetLaborRate(listed.Get());
    EXPECT_FALSE(item->UseCustomRate());
    EXPECT_EQ(item->LaborRate(), listed.Get());
    auto intf = qlQueryBo<IkvLaborItem>(item.Get());
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->_GetLaborRate()->GetBaseRate(), Money("60"));
    // An empty rate switches the item to its own rate.
    intf->_SetLaborRate(nullptr);
    EXPECT_TRUE(item->UseCustomRate());
    EXPECT_EQ(item->GetReferencedLaborRate(), nullptr);
    EXPECT_EQ(intf->_GetLaborRate().Get(), static_cast<IkvLaborRate*>(item->GetCustomLaborRate()));
    auto listedIntf = qlQueryBo<IkvLaborRate>(listed.Get());
    intf->_SetLaborRate(listedIntf.Get());
    EXPECT_EQ(item->LaborRate(), listed.Get());
    // The item's own rate is embedded: it needs no list of its own.
    EXPECT_TRUE(item->GetCustomLaborRate()->IsValid());
}

TEST(QLboProductionSpeed, DefaultsAndTimeUnits)
{
    auto speed = NewObject<TQLboProductionSpeed>("TQLboProductionSpeed");
    EXPECT_EQ(speed->GetUnitOfMeasure(), euUnknown);
    EXPECT_EQ(speed->GetTime(), 0);
    EXPECT_EQ(speed->GetTimeUnit(), euSeconds);
    EXPECT_TRUE(speed->GetPluginID().isEmpty());
    EXPECT_TRUE(speed->UseIDForUniqueListName());
    for (TkvTimeUnit unit : {euHours, euMinutes, euSeconds}) {
        speed->SetTimeUnit(unit);
        EXPECT_EQ(speed->GetTimeUnit(), unit);
    }
    EXPECT_EQ(AssertionMessage([&] { speed->SetTimeUnit(euUnknownTime); }), QStringLiteral("Assertion failure"));
    EXPECT_EQ(AssertionMessage([&] { speed->SetTimeUnit(TkvTimeUnit(7)); }), QStringLiteral("Assertion failure"));
    EXPECT_EQ(speed->GetTimeUnit(), euSeconds);
    // What users see is the name; the description is the speed's text.
    speed->SetUniqueListName(QStringLiteral("Fast"));
    EXPECT_EQ(speed->Name(), QStringLiteral("Fast"));
    auto intf = qlQueryBo<IkvProductionSpeed>(speed.Get());
    ASSERT_TRUE(intf);
    intf->SetDescription(QStringLiteral("Eight passes"));
    EXPECT_EQ(speed->Description(), QStringLiteral("Eight passes"));
}
