// The line item's price calculation through the test plug-in's line item.
#include "TestSupport.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

// Setters such as SetMatTotal and SetQuantity recalculate the line by themselves, so a test with
// one input reads the result straight after the setter. A test that needs several inputs together
// switches this off with RecalculateOff, sets them, switches it on again and calls Recalculate
// once.
class PriceCalculationTest : public ::testing::Test
{
protected:
    // Runs before each test on a fixture of its own. Labour costs 0.75 a minute for design and
    // production alike, and QD5per2 gives 5 % per 2 pieces up to 20 %. The line is made last, when
    // the host already has these lists.
    void SetUp() override
    {
        Host->AddLaborRates(C("0.75"), C("0.75"));
        Host->AddQuantityDiscount(QStringLiteral("QD5per2"), 5, 2, 20);
        Line = NewLine();
    }

    // The local references end with this method while the tests go on reading line->HardNumbers(),
    // so the line itself keeps the breakdown object alive. Tests that change the host's settings
    // or stored objects call this again for a line made after the change.
    TObjectRef<TTestLineItem> NewLine()
    {
        auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
        auto hardNumbers = NewObject<TkvpboHardNumbers>(QStringLiteral("TkvpboHardNumbers"));
        line->SetHardNumbers(hardNumbers.Get());
        return line;
    }

    // The inputs of the worked example: materials 12.3456 / 30.1234, 45 and
    // 60 minutes at 0.75 a minute, a dollar upcharge of 2.50 x 2, workload
    // 70, market level 60, margin 80, quantity 3, 5 % per 2 pieces.
    void ArrangeWorkedExample(TTestLineItem* aLine)
    {
        // With recalculation off the line is not priced from a half-filled set of inputs; the
        // single Recalculate at the end prices them all together.
        aLine->RecalculateOff();
        aLine->SetMatCost(C("12.3456"));
        aLine->SetMatTotal(C("30.1234"));
        aLine->SetDesignMinutes(45);
        aLine->SetProductionMinutes(60);
        aLine->AddUpcharge(NewUpcharge(utDollarAmount, 2.5, 2).Get());
        aLine->Subjectives()->SetShopWorkload(70);
        aLine->Subjectives()->SetMarketLevel(60);
        aLine->Subjectives()->SetMargin(80);
        aLine->SetQuantity(3);
        aLine->SetQDiscID(QStringLiteral("QD5per2"));
        aLine->RecalculateOn();
        aLine->Recalculate();
    }

    // Members are destroyed in reverse order, so the line goes before the host scope it was priced
    // with. Keep Host declared first.
    THostScope Host;
    TObjectRef<TTestLineItem> Line;
};

// The steps build on each other. Materials 30.12, labour 78.75 and upcharge 5.00 make 113.87.
// Workload 70 adds 10 % of that, 11.387 -> 11.39, giving 125.26. Market level 60 adds 60 %,
// 75.156, kept unrounded: 200.416. Margin 80 adds 40 %, 80.1664 -> 80.17: 280.586 in all. A third
// of it is 93.528667, and 5 % of it is the discount of 14.0293.
TEST_F(PriceCalculationTest, WorkedExampleLineByLine)
{
    ArrangeWorkedExample(Line.Get());
    auto h = Line->HardNumbers();
    EXPECT_EQ(h->GetMaterialCost(), C("12.35"));
    EXPECT_EQ(h->GetMaterialMarkup(), C("17.77"));
    EXPECT_EQ(h->GetDesignLabor(), C("33.75"));
    EXPECT_EQ(h->GetProductionLabor(), C("45.00"));
    EXPECT_EQ(h->GetMiscAdjustments(), C("5.00"));
    EXPECT_EQ(h->GetShopWorkloadAdjustment(), C("11.39"));
    EXPECT_EQ(h->GetMarketLevelAdjustment(), C("75.156"));
    EXPECT_EQ(h->GetMarginAdjustment(), C("80.17"));
    EXPECT_EQ(h->GetQuantityDiscount(), C("-14.0293"));
    EXPECT_NEAR(Line->NonDiscountedEachPrice(), 93.528667, 0.000001);
    // 280.586 less 14.0293 is 266.5567, or 88.8522 for one of three. The total in cents is 266.56,
    // and the missing 0.0033 is booked as the override adjustment so that the breakdown still adds
    // up.
    EXPECT_DOUBLE_EQ(Line->Each(), 88.8522);
    EXPECT_EQ(Line->Total(), C("266.56"));
    EXPECT_EQ(h->GetOverriddenPriceAdjustment(), C("0.0033"));
    EXPECT_EQ(BreakdownSum(h.Get()), Line->Total());
    EXPECT_EQ(Line->Description(), QStringLiteral("3 signs"));
}

TEST_F(PriceCalculationTest, RoundTo2PlacesRoundsTheEachPriceBeforeTheQuantityDiscount)
{
    Line->SetRoundTo2Places(true);
    ArrangeWorkedExample(Line.Get());
    auto h = Line->HardNumbers();
    // 93.528667 -> 93.53 each, 280.59 for three; 5 % of it is 14.0295 -> 14.03.
    EXPECT_EQ(h->GetQuantityDiscount(), C("-14.03"));
    // Rounding the price of one piece lifts the sum from 280.586 to 280.59; the 0.004 joins the
    // 5.00 upcharge here.
    EXPECT_EQ(h->GetMiscAdjustments(), C("5.004"));
    // 280.59 less 14.03 is 266.56, a third of which rounds to 88.85. Three times 88.85 is 266.55,
    // one cent less, and the override adjustment takes that cent.
    EXPECT_DOUBLE_EQ(Line->Each(), 88.85);
    EXPECT_EQ(Line->Total(), C("266.55"));
    EXPECT_EQ(h->GetOverriddenPriceAdjustment(), C("-0.01"));
    EXPECT_EQ(BreakdownSum(h.Get()), Line->Total());
}

TEST_F(PriceCalculationTest, OverriddenEachPriceKeepsThePriceAndBooksTheDifference)
{
    Line->RecalculateOff();
    Line->SetMatTotal(C("10"));
    Line->SetQuantity(3);
    Line->SetOverridden(true);
    // Three decimals are given on purpose: 3 x 1.333 is 3.999, so the total has to be rounded and
    // Each afterwards differs from the price that was set.
    Line->SetEach(1.333);
    Line->RecalculateOn();
    Line->Recalculate();
    EXPECT_DOUBLE_EQ(Line->NonDiscountedEachPrice(), 1.333);
    EXPECT_EQ(Line->Total(), C("4.00")); // 3.999 to cents
    EXPECT_NEAR(Line->Each(), 4.0 / 3.0, 1e-12);
    // The computed price was materials 10 plus no labour: the override
    // took 6.00 off.
    EXPECT_EQ(Line->HardNumbers()->GetOverriddenPriceAdjustment(), C("-6.00"));
    EXPECT_EQ(BreakdownSum(Line->HardNumbers().Get()), Line->Total());
    // Another pass keeps the price.
    Line->Recalculate();
    // Each now reads 4/3 instead of 1.333, but three times either value is 4.00 in cents, so
    // repeated passes do not drift.
    EXPECT_EQ(Line->Total(), C("4.00"));
}

// Calc_DesignLabor called directly raises when its rate is missing, as PricingRulesTest shows. A
// whole recalculation has to get past that and still give a price.
TEST_F(PriceCalculationTest, MissingLaborRatePricesTheLineWithoutLabor)
{
    // Only the production rate is left: both labour amounts become 0.
    Host->Lists[QStringLiteral("LaborRates_AcctLink")].remove(QStringLiteral("qSystem - Design Labor Rate"));
    auto line = NewLine();
    line->RecalculateOff();
    line->SetMatTotal(C("20"));
    line->SetDesignMinutes(30);
    line->SetProductionMinutes(30);
    line->RecalculateOn();
    line->Recalculate();
    EXPECT_EQ(line->HardNumbers()->GetDesignLabor(), Currency());
    // Production still has its rate, and 30 minutes at 0.75 would be 22.50. The zero shows that
    // one missing rate drops both labour amounts.
    EXPECT_EQ(line->HardNumbers()->GetProductionLabor(), Currency());
    EXPECT_EQ(line->Total(), C("20.00"));
}

TEST_F(PriceCalculationTest, ExactHalvesGoToTheEvenNeighbour)
{
    // 0.25 minutes at 1.5798 a minute is exactly 0.39495: labour 0.3950,
    // which is 0.40 in cents.
    Host->Lists[QStringLiteral("LaborRates_AcctLink")].clear();
    Host->AddLaborRates(C("0"), C("1.5798"));
    auto labour = NewLine();
    // A quarter of a minute has an exact binary value, so the product is a true half and the test
    // does not hang on a floating-point error. The same holds for the quantity 2.125 below.
    labour->SetProductionMinutes(0.25);
    EXPECT_EQ(labour->Calc_ProductionLabor(), C("0.3950"));
    EXPECT_EQ(labour->HardNumbers()->GetProductionLabor(), C("0.40"));
    EXPECT_EQ(labour->Total(), C("0.40"));

    // Rounded to two places: 2.125 at 37.65 each is exactly 80.00625, the
    // amount 80.0062; the breakdown books the 0.0038 to the total of 80.01.
    Line->RecalculateOff();
    Line->SetRoundTo2Places(true);
    Line->SetMatCost(C("80.01"));
    Line->SetMatTotal(C("80.01"));
    Line->SetQuantity(2.125);
    Line->RecalculateOn();
    Line->Recalculate();
    auto h = Line->HardNumbers();
    // 80.01 / 2.125 is 37.6518, which rounds to 37.65 before it is multiplied back by the
    // quantity.
    EXPECT_DOUBLE_EQ(Line->Each(), 37.65);
    EXPECT_EQ(Line->Total(), C("80.01"));
    EXPECT_EQ(h->GetMiscAdjustments(), C("-0.0038"));
    EXPECT_EQ(h->GetOverriddenPriceAdjustment(), C("0.0038"));
    EXPECT_EQ(BreakdownSum(h.Get()), Line->Total());
}

// NaN and the two infinities cannot become an amount, so the setter's own recalculation throws.
// The total from before must survive, and the line must not stay marked as recalculating after the
// exception.
TEST_F(PriceCalculationTest, AQuantityNoAmountCanHoldIsRefusedAndTheTotalStaysSound)
{
    Line->SetMatTotal(C("12.5"));
    for (double quantity : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_THROW(Line->SetQuantity(quantity), EkvCurrencyError) << quantity;
        EXPECT_FALSE(Line->Recalculating());
        EXPECT_EQ(Line->Total(), C("12.50")) << quantity;
        // The text is compared as well as the value: an amount prints with four decimals.
        EXPECT_EQ(Line->Total().ToString(), QStringLiteral("12.5000"));
    }
}

// The line was made while the host was still there; without services it has no labour rates to ask
// for, and the price is the materials alone.
TEST_F(PriceCalculationTest, NoHostServicesStillPricesMaterials)
{
    HostServices = nullptr;
    Line->SetMatTotal(C("12.5"));
    EXPECT_EQ(Line->Total(), C("12.50"));
}

// The hard numbers only receive the breakdown. Taking them away must leave the worked example's
// total at 266.56.
TEST_F(PriceCalculationTest, WithoutHardNumbersTheLineIsStillPriced)
{
    Line->SetHardNumbers(nullptr);
    ArrangeWorkedExample(Line.Get());
    EXPECT_EQ(Line->Total(), C("266.56"));
}

TEST_F(PriceCalculationTest, QuantityNeverReadsAsZero)
{
    Line->SetQuantity(0);
    EXPECT_EQ(Line->Quantity(), 1);
    // The correction hook changes the quantity as it is read. A result as small as 0.00005 counts
    // as zero too and reads as 1, so a division by the quantity stays possible.
    Line->QuantityCorrection = [](double& q) { q = 0.00005; };
    EXPECT_EQ(Line->Quantity(), 1);
}

// The material total covers the whole line, not one piece, so it stays 100 at any quantity: 2
// pieces make one step of 5 % and take off 5.00, 4 pieces make two steps and take off 10.00. A
// quantity of 1.00005 still counts as one piece.
TEST_F(PriceCalculationTest, QuantityDiscountStartsAboveOnePiece)
{
    Line->RecalculateOff();
    Line->SetMatTotal(C("100"));
    Line->SetQDiscID(QStringLiteral("QD5per2"));
    Line->RecalculateOn();
    struct Case
    {
        double Quantity;
        const char* Discount;
    };
    for (const Case& c : {Case{1.00005, "0"}, Case{2, "-5.00"}, Case{4, "-10.00"}}) {
        Line->SetQuantity(c.Quantity);
        EXPECT_EQ(Line->HardNumbers()->GetQuantityDiscount(), C(c.Discount)) << c.Quantity;
    }
    Line->SetApplyQuantityDiscount(false);
    EXPECT_EQ(Line->HardNumbers()->GetQuantityDiscount(), Currency());
}

TEST_F(PriceCalculationTest, SettingsAreFetchedOnceAndMadeNewWhenTheHostHasNone)
{
    Line->SetMatTotal(C("1"));
    Line->SetMatTotal(C("2"));
    // Both setters recalculate, yet the host is asked once: the line keeps its settings after the
    // first pass, including those it had to make itself.
    EXPECT_EQ(Host->RetrievePluginObjectCalls, 1);
    EXPECT_EQ(Line->Settings()->ClassName(), QStringLiteral("TTestPluginSettings"));
    EXPECT_EQ(Line->Settings()->DefQDiscID(), QStringLiteral("qSystem - Default QuanDisc"));
    EXPECT_TRUE(Host->PluginObjects.isEmpty()); // the line does not store them
}

TEST_F(PriceCalculationTest, StoredSettingsUnderPluginSettingsAreUsed)
{
    // The object is a plain TkvpboPluginSettings under the test plug-in's class name; the line
    // finds it by that name and the unique ID.
    auto settings = NewObject<TkvpboPluginSettings>(QStringLiteral("TTestPluginSettings"));
    settings->SetBaseDesignTimeMin(20);
    settings->SetBaseProductionTimeMin(40);
    HostServices->StorePluginObject(settings->ClassName(), QLatin1String(kvPluginSettingsUniqueID), settings.Get());
    // Checks the key as literal text, so a changed kvPluginSettingsUniqueID fails here instead of
    // silently leaving stored settings unfound.
    ASSERT_TRUE(Host->PluginObjects.contains({QStringLiteral("TTestPluginSettings"), QStringLiteral("Plugin Settings")}));

    auto line = NewLine();
    line->Recalculate();
    EXPECT_EQ(line->DesignTimeMinutes(), 20);
    // The line has no minutes of its own set, so the base times are priced: 20 x 0.75 is 15.00 and
    // 40 x 0.75 is 30.00.
    EXPECT_EQ(line->HardNumbers()->GetDesignLabor(), C("15.00"));
    EXPECT_EQ(line->HardNumbers()->GetProductionLabor(), C("30.00"));
}

TEST_F(PriceCalculationTest, StoredSettingsOfAnotherClassAreAClearError)
{
    auto wrong = NewObject<TkvpboResolution>(QStringLiteral("TkvpboResolution"));
    HostServices->StorePluginObject(QStringLiteral("TTestPluginSettings"), QLatin1String(kvPluginSettingsUniqueID),
                                    wrong.Get());
    auto line = NewLine();
    EXPECT_THROW(line->Recalculate(), EkvAssertionFailed);
    // The exception leaves from the middle of a recalculation; were the mark not cleared, the line
    // would look busy from then on.
    EXPECT_FALSE(line->Recalculating());
}

TEST_F(PriceCalculationTest, LineWithoutSettingsClassCannotBePriced)
{
    // No settings class at all, and one that names no class of the model.
    auto unknown = NewLine();
    unknown->SettingsClass = QStringLiteral("TNoSuchSettings");
    const TObjectRef<TkvpboPluginLineItem> lines[] = {
        NewObject<TkvpboPluginLineItem>(QStringLiteral("TkvpboPluginLineItem")), unknown};
    for (const auto& line : lines) {
        try {
            line->Recalculate();
            // Reached when Recalculate returns normally. It records a failure without ending the
            // loop, so the second line is still tried.
            ADD_FAILURE() << "priced without settings";
        } catch (const EkvAssertionFailed& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Assertion failure"))) << e.Message().toStdString();
            EXPECT_EQ(e.SourceFile(), QStringLiteral("kvPluginModel"));
        }
        EXPECT_FALSE(line->Recalculating());
    }
}

TEST_F(PriceCalculationTest, AutoDescriptionReplacesTypedTextUnlessTheCalculationChangesIt)
{
    Line->SetQuantity(2);
    EXPECT_EQ(Line->Description(), QStringLiteral("2 signs"));
    // Typing recalculates, and the automatic text comes back.
    Line->SetDescription(QStringLiteral("typed"));
    EXPECT_EQ(Line->Description(), QStringLiteral("2 signs"));
    EXPECT_TRUE(Line->AutoDescription());
    // A description changed during the calculation switches it off.
    Line->DescriptionDuringCalc = QStringLiteral("from the plug-in");
    // DescriptionDuringCalc stands for plug-in code that writes the description while the line is
    // being priced. Such a text wins over the automatic one, unlike a text typed from outside.
    Line->Recalculate();
    EXPECT_FALSE(Line->AutoDescription());
    EXPECT_EQ(Line->Description(), QStringLiteral("from the plug-in"));
}

TEST_F(PriceCalculationTest, V1MarketLevelRangeIsReadWhenTheLineIsMade)
{
    Host->Settings[QStringLiteral("UseV1MarketLevelRange")] = QStringLiteral("1");
    // The setting is read at creation: the new line sees it, while the fixture's line, made in
    // SetUp, keeps the other range. At level 100 the V1 range adds 100 %, so 10 gives 10; the
    // newer range would add 300 %.
    auto line = NewLine();
    EXPECT_TRUE(line->UseV1MarketLevelRange());
    EXPECT_FALSE(Line->UseV1MarketLevelRange());
    line->Subjectives()->SetMarketLevel(100);
    line->SetMatTotal(C("10"));
    EXPECT_EQ(line->HardNumbers()->GetMarketLevelAdjustment(), C("10"));
}

// The breakdown adds up to the total for any input.
TEST_F(PriceCalculationTest, BreakdownAddsUpToTheTotalForGeneratedInputs)
{
    // The fixed seed gives the same inputs on another run of the same build, so a round number in
    // a failure message is enough to find the case again.
    QRandomGenerator random(20240611);
    const double quantities[] = {0.5, 1, 1.00005, 2, 3, 7, 7.5, 12, 13, 100, 1.0 / 3.0, 999};
    Host->AddQuantityDiscount(QStringLiteral("QDodd"), 2.5, 3, 17.5);
    Host->Lists[QStringLiteral("LaborRates_AcctLink")].clear();
    // Rates with four decimals make the labour amounts need rounding in many rounds, which round
    // rates would hide.
    Host->AddLaborRates(C("1.2345"), C("0.8333"));
    for (int round = 0; round < 1500; ++round) {
        // Has to come before NewLine, because the range is read when the line is made.
        Host->Settings[QStringLiteral("UseV1MarketLevelRange")] = random.bounded(2) ? QStringLiteral("1") : QStringLiteral("0");
        auto line = NewLine();
        line->RecalculateOff();
        const qint64 cost = random.bounded(10000000);
        line->SetMatCost(Currency::FromRaw(cost));
        // The total is built on top of the cost, so the markup is never negative.
        line->SetMatTotal(Currency::FromRaw(cost + random.bounded(10000000)));
        line->SetDesignMinutes(random.bounded(50000) / 100.0);
        line->SetProductionMinutes(random.bounded(50000) / 100.0);
        for (int u = random.bounded(4); u > 0; --u)
            line->AddUpcharge(NewUpcharge(TkvUpchargeType(random.bounded(5)), random.bounded(10000) / 100.0,
                                          random.bounded(1, 5)).Get());
        auto* s = line->Subjectives();
        s->SetArtworkComplexity(random.bounded(11));
        s->SetGeneralDifficultyLevel(random.bounded(11));
        s->SetShopWorkload(random.bounded(101));
        s->SetMarketLevel(random.bounded(101));
        // Margins above 100 are included; they make the margin adjustment negative.
        s->SetMargin(random.bounded(151));
        line->SetQuantity(quantities[random.bounded(int(std::size(quantities)))]);
        line->SetQDiscID(random.bounded(3) == 0 ? QString() : (random.bounded(2) ? QStringLiteral("QD5per2") : QStringLiteral("QDodd")));
        line->SetRoundTo2Places(random.bounded(2));
        if (random.bounded(4) == 0) {
            line->SetOverridden(true);
            line->SetEach(random.bounded(1000000) / 1000.0);
        }
        line->RecalculateOn();
        line->Recalculate();
        // Ends the test at the first round that does not add up, since one round is enough to
        // study.
        ASSERT_EQ(BreakdownSum(line->HardNumbers().Get()), line->Total()) << "round " << round;
    }
}

} // namespace
