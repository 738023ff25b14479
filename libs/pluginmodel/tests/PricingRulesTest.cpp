// The labour, upcharge, adjustment and quantity-discount rules and the
// breakdown figures.
#include "TestSupport.h"

namespace {

// A bare line without hard numbers, and a host without labour rates or discounts: each test adds
// what its rule needs. Host is declared first because the line is created by its initializer when
// the host scope already exists.
class PricingRulesTest : public ::testing::Test
{
protected:
    THostScope Host;
    TObjectRef<TTestLineItem> Line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
};

TEST_F(PricingRulesTest, DesignMinutesTakeUpchargesPercentAndArtworkComplexity)
{
    Line->RecalculateOff();
    Line->SetDesignMinutes(30);
    Line->AddUpcharge(NewUpcharge(utDesignMin, 15, 1).Get());
    Line->AddUpcharge(NewUpcharge(utDesignPercent, 10, 1).Get());
    Line->AddUpcharge(NewUpcharge(utProductionMin, 99, 1).Get()); // not design time
    Line->Subjectives()->SetArtworkComplexity(5);
    EXPECT_DOUBLE_EQ(Line->DesignTimeMinutes(), 79.5); // (30 + 15) x 1.1 + 30
    EXPECT_EQ(Line->DesignTimeDisplay(), QStringLiteral("1:20")); // 19.5 to the even 20
}

// Difficulty 5 adds half again to whatever the upcharges have made of the time: 60 becomes 90, and
// with 10 minutes x 2 and 25 % the 100 minutes become 150.
TEST_F(PricingRulesTest, ProductionMinutesTakeUpchargesAndDifficulty)
{
    Line->RecalculateOff();
    Line->SetProductionMinutes(60);
    EXPECT_EQ(Line->ProductionTimeDisplay(), QStringLiteral("1:00"));
    Line->Subjectives()->SetGeneralDifficultyLevel(5);
    EXPECT_DOUBLE_EQ(Line->ProductionTimeMinutes(), 90);
    EXPECT_EQ(Line->ProductionTimeDisplay(), QStringLiteral("1:30"));
    // (60 + 20) x 1.25, then 50 % for the difficulty.
    Line->AddUpcharge(NewUpcharge(utProductionMin, 10, 2).Get());
    Line->AddUpcharge(NewUpcharge(utProductionPercent, 25, 1).Get());
    EXPECT_DOUBLE_EQ(Line->ProductionTimeMinutes(), 150);
    Line->SetInitializing(true);
    // While the line is initializing the production text is blank, but the design text still shows
    // its zero minutes.
    EXPECT_EQ(Line->ProductionTimeDisplay(), QString());
    EXPECT_EQ(Line->DesignTimeDisplay(), QStringLiteral("0:00"));
    Line->SetInitializing(false);
}

TEST(TimeDisplayTest, HoursAndRoundedMinutes)
{
    // The minutes are rounded to a whole number, halves to the even one, before they are split
    // into hours: 119.6 becomes 120 and shows 2:00, not 1:60. The sign follows the rounded value,
    // so -0.4 shows no minus.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},   {45, "0:45"},  {65, "1:05"},    {150, "2:30"}, {79.5, "1:20"},
        {78.5, "1:18"}, {119.6, "2:00"}, {59.5, "1:00"}, {600, "10:00"},
        // A negative time shows its sign once.
        {-5, "-0:05"}, {-65, "-1:05"}, {-119.6, "-2:00"}, {-0.4, "0:00"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(kvMinutesToTimeDisplay(minutes), QLatin1String(text)) << minutes;
}

TEST_F(PricingRulesTest, LaborAtTheBuiltInRatesAndDollarUpcharges)
{
    Host->AddLaborRates(C("1.50"), C("0.3333"));
    Line->RecalculateOff();
    Line->SetDesignMinutes(10);
    Line->SetProductionMinutes(7);
    Line->AddUpcharge(NewUpcharge(utDollarAmount, 1.255, 3).Get());
    Line->AddUpcharge(NewUpcharge(utDollarAmount, 2, 1).Get());
    // 10 x 1.50 is 15, 7 x 0.3333 is 2.3331, and 1.255 x 3 plus 2 is 5.765: the single figures
    // keep their four decimals.
    EXPECT_EQ(Line->Calc_DesignLabor(), C("15"));
    EXPECT_EQ(Line->Calc_ProductionLabor(), C("2.3331"));
    EXPECT_EQ(Line->Calc_DollarAmountUpcharges(), C("5.765"));
    Line->RecalculateOn();
    Line->Recalculate();
    // Labour to cents, dollar upcharges not.
    EXPECT_EQ(Line->Total(), C("23.10")); // 15 + 2.33 + 5.765 -> each 23.095, total rounded up
}

// A failed fetch is not remembered: once the host has the rates, the same line works without being
// made anew. The amount is zero because no minutes are set.
TEST_F(PricingRulesTest, LaborRatesAreFetchedOnceAndAMissingOneRaises)
{
    EXPECT_THROW(Line->Calc_DesignLabor(), EkvAssertionFailed);
    Host->AddLaborRates(C("1"), C("1"));
    EXPECT_EQ(Line->Calc_DesignLabor(), Currency());
    const int calls = Host->RetrieveItemCalls;
    Line->Calc_DesignLabor();
    Line->Calc_ProductionLabor();
    Line->Calc_ProductionLabor();
    // The design rate was kept by the successful call above, so the three calls here cost one
    // fetch, for the production rate.
    EXPECT_EQ(Host->RetrieveItemCalls, calls + 1);
}

// Workload 50 is neutral and each point away from it is worth half a percent, up to 25 % either
// way. For 113.87 at 70 that is 20 points or 10 %, 11.387, rounded to 11.39.
TEST_F(PricingRulesTest, ShopWorkloadAdjustment)
{
    struct Case
    {
        const char* Amount;
        int Workload;
        const char* Expected;
    };
    const Case cases[] = {
        {"100", 50, "0"},  {"100", 100, "25"}, {"100", 0, "-25"}, {"113.87", 70, "11.39"},
        // Exactly half a cent goes to the even cent.
        {"1", 51, "0"},    {"3", 51, "0.02"},  {"-3", 51, "-0.02"},
        // One expression, one rounding: 0.00504 is a cent, not 0.0050 and
        // then the even 0.00.
        {"1.0080", 51, "0.01"}, {"-1.0080", 51, "-0.01"}, {"0.9920", 49, "0.00"},
    };
    for (const Case& c : cases) {
        Line->Subjectives()->SetShopWorkload(c.Workload);
        EXPECT_EQ(Line->ShopWorkloadAdjustment(C(c.Amount)), C(c.Expected)) << c.Amount << " at " << c.Workload;
    }
}

// Below 50 a point takes off 2 %. Above 50 it adds 6 % in the newer range, so 61 gives 66, and 2 %
// in the V1 range, so 75 gives 50. V1 treats level 0 like level 1 and stops at -98 %.
TEST(MarketLevelTest, BothRanges)
{
    struct Case
    {
        int Level;
        bool V1;
        const char* Expected;
    };
    const Case cases[] = {
        {50, false, "0"},   {50, true, "0"},    {0, false, "-100"}, {0, true, "-98"},  {1, true, "-98"},
        {25, false, "-50"}, {60, false, "60"},  {100, false, "300"}, {100, true, "100"}, {75, true, "50"},
        {61, false, "66"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvCalcMarketLevelAdjustment(c.Level, C("100"), c.V1), C(c.Expected)) << c.Level << " " << c.V1;
    // Not rounded to cents.
    EXPECT_EQ(kvCalcMarketLevelAdjustment(60, C("125.26"), false), C("75.156"));
}

TEST_F(PricingRulesTest, MarginAdjustment)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"100", 100, "0"}, {"100", 50, "100"}, {"100", 0, "200"}, {"100", 150, "-100"}, {"200.416", 80, "80.17"},
        {"0.252", 99, "0.01"}, // exactly 0.00504, rounded once
    };
    for (const auto& [amount, margin, expected] : cases) {
        Line->Subjectives()->SetMargin(margin);
        EXPECT_EQ(Line->MarginAdjustment(C(amount)), C(expected)) << amount << " at " << margin;
    }
}

// Only full steps count: with 5 % per 4 pieces, 3 pieces get nothing and 8 get 10 %. Twenty pieces
// would reach 25 % but stop at the maximum of 12.
TEST_F(PricingRulesTest, QuantityDiscountPercent)
{
    Host->AddQuantityDiscount(QStringLiteral("QD"), 5, 4, 12);
    Host->AddQuantityDiscount(QStringLiteral("NoPieces"), 5, 0, 12);
    auto discount = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
    discount->SetListMemberID(QStringLiteral("QD"));
    EXPECT_EQ(discount->DiscountPercentForQuantity(3), 0);
    EXPECT_EQ(discount->DiscountPercentForQuantity(8), 10);
    EXPECT_EQ(discount->DiscountPercentForQuantity(20), 12);
    EXPECT_EQ(discount->DiscountPercentForQuantity(0.6 * 10), 5); // 6 pieces: one step
    discount->SetListMemberID(QStringLiteral("NoPieces"));
    // A list entry with zero pieces per step gives no discount rather than a division by zero.
    EXPECT_EQ(discount->DiscountPercentForQuantity(100), 0);
}

// The result is 0 for values closer than the delta, otherwise 1 or -1 by which side is greater.
// 0.00005 apart is equal here, 0.0002 apart is not.
TEST(FloatCompareTest, WithinTheDeltaIsEqual)
{
    EXPECT_EQ(kvFloatCompare(1.00005, 1, 0.0001), 0);
    EXPECT_EQ(kvFloatCompare(1.0002, 1, 0.0001), 1);
    EXPECT_EQ(kvFloatCompare(0.9998, 1, 0.0001), -1);
}

// Labour is split 40 to 60 between profit and overhead. Expenses are 60 + 30 of overhead and 30 of
// material, 120. Profit is 40 + 20 of labour and 20 of markup less the discount of 5, 75.
TEST_F(PricingRulesTest, HardNumbersFigures)
{
    Host->SystemSettings->ProfitLaborPercentage = 40;
    auto h = NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers"));
    h->SetDesignLabor(C("100"));
    h->SetProductionLabor(C("50"));
    h->SetMaterialCost(C("30"));
    h->SetMaterialMarkup(C("20"));
    h->SetQuantityDiscount(C("-5"));
    h->SetMiscAdjustments(C("1000")); // not part of the profit
    EXPECT_EQ(h->ProfitDesignLabor(), C("40"));
    EXPECT_EQ(h->ProfitProductionLabor(), C("20"));
    EXPECT_EQ(h->OverheadDesignLabor(), C("60"));
    EXPECT_EQ(h->OverheadProductionLabor(), C("30"));
    EXPECT_EQ(h->ExpenseAmount(), C("120"));
    EXPECT_EQ(h->ProfitAmount(), C("75"));
    EXPECT_EQ(h->ProfitPercentage(), 38); // 75 / 195 = 38.46 %
    EXPECT_EQ(h->ExpensePercentage(), 62);
    EXPECT_TRUE(h->IsProfitable());

    // Halves go to the even percent: 1 of 8 is 12.5 %.
    auto half = NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers"));
    half->SetMaterialCost(C("7"));
    half->SetMaterialMarkup(C("1"));
    EXPECT_EQ(half->ProfitPercentage(), 12);

    // Nothing spent and nothing earned gives 0 %; a loss is at least 0 %.
    auto empty = NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers"));
    EXPECT_EQ(empty->ProfitPercentage(), 0);
    EXPECT_EQ(empty->ExpensePercentage(), 100);
    EXPECT_FALSE(empty->IsProfitable());
    empty->SetMaterialCost(C("10"));
    empty->SetMarginAdjustment(C("-4"));
    // The loss of 4 would give a negative percentage; the figure stops at zero.
    EXPECT_EQ(empty->ProfitPercentage(), 0);

    // Without system settings labour is all overhead.
    Host->SystemSettings = nullptr;
    // The same object answers differently now, so the split is worked out on each call and not
    // stored. All 150 of labour joins the 30 of material.
    EXPECT_EQ(h->ProfitDesignLabor(), Currency());
    EXPECT_EQ(h->ExpenseAmount(), C("180"));
}

TEST_F(PricingRulesTest, HardNumbersAnswerTheirInterfaceAndShareTheObjectsCount)
{
    auto h = NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers"));
    const int before = h->RefCount();
    {
        // The inner scope ends the queried reference. The count goes up by one and back, which
        // shows that the interface has no count of its own.
        auto asInterface = kvQuery<IkvHardNumbers>(static_cast<IkvHardNumbers*>(h.Get()));
        ASSERT_TRUE(asInterface);
        EXPECT_EQ(h->RefCount(), before + 1);
    }
    EXPECT_EQ(h->RefCount(), before);
}

// The custom percentage of 35 stays on the line throughout, but it takes effect just under the
// custom method.
TEST_F(PricingRulesTest, WasteMarkupPercentageFollowsTheMethod)
{
    Line->SetCustomWasteMarkupPercentage(35);
    Line->SetWasteMaterialMarkupMethod(wmSameAsMedia);
    EXPECT_EQ(Line->WasteMarkupPercentage(), 0);
    Line->SetWasteMaterialMarkupMethod(wmCustomMarkup);
    EXPECT_EQ(Line->WasteMarkupPercentage(), 35);
    Line->SetWasteMaterialMarkupMethod(wmDoNotCharge);
    EXPECT_EQ(Line->WasteMarkupPercentage(), 0);
}

} // namespace
