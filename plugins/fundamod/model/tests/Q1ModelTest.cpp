// The derived values of the first generation's configuration model, worked
// by hand, and the factory settings.
#include "kvQ1Configurations.h"
#include "kvError.h"
#include "kvQ1Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Q1Model, ThermalPrintSpeedsInSquareInchesAMinute)
{
    struct Case
    {
        double Speed;
        const char* Units;
        qint32 SqInPerMinute;
    };
    // One case for each branch of SqInPerMinute. 236.9 must give 236, where rounding would give
    // 237, and the 10 of the unknown unit has no effect on the result.
    const Case cases[] = {
        {30, "Sq. Ft. / Hour", 72},     // 30 x 144 / 60
        {1.5, "Sq. In. / Second", 90},  // 1.5 x 60
        {236.9, "Sq. In. / Minute", 236}, // truncated
        {10, "Sq. M. / Hour", 1},       // outside the vocabulary
    };
    for (const Case& c : cases) {
        TqTPMachineDPI dpi;
        dpi.SetPrintSpeed(c.Speed);
        dpi.SetPrintSpeedUnits(QString::fromLatin1(c.Units));
        EXPECT_EQ(dpi.SqInPerMinute(), c.SqInPerMinute) << c.Units;
    }
    TqTPMachineDPI defaults;
    // These values come from the member initializers alone; the speed is always shown with two
    // decimals.
    EXPECT_EQ(defaults.PrettyDescription(), QStringLiteral("300 DPI - 236.00 Sq. In. / Minute"));
}

TEST(Q1Model, AThermalPrintSpeedNoWholeNumberHoldsIsRefused)
{
    // -1e300 x 60 is still finite and fails at the lower limit, and 3e9 lies above 2,147,483,647.
    // Infinity and NaN are caught by the test for a finite number.
    const struct
    {
        double Speed;
        const char* Units;
    } cases[] = {
        {1e300, "Sq. In. / Minute"},
        {-1e300, "Sq. In. / Second"},
        {std::numeric_limits<double>::infinity(), "Sq. Ft. / Hour"},
        {std::nan(""), "Sq. In. / Minute"},
        {3e9, "Sq. In. / Minute"},
    };
    for (const auto& c : cases) {
        TqTPMachineDPI dpi;
        dpi.SetPrintSpeed(c.Speed);
        dpi.SetPrintSpeedUnits(QString::fromLatin1(c.Units));
        // The setters take any value, so the refusal has to come from the conversion itself.
        EXPECT_THROW(dpi.SqInPerMinute(), EkvError) << c.Speed << " " << c.Units;
    }
}

TEST(Q1Model, ProductionHoursPerSquareInch)
{
    TqProductionDefaults production;
    // The two shares add up to 100: 60 for cutting, weeding and masking leaves 40 to apply, and
    // setting the latter to 25 moves the former to 75.
    production.CutWeedMaskPercent = 60;
    production.ProductionSpeedString = QStringLiteral("2.5 Hours");
    EXPECT_EQ(production.SeedHours(), 2.5);
    EXPECT_DOUBLE_EQ(production.HoursPerInch(), 2.5 / 4608);
    EXPECT_DOUBLE_EQ(production.CWMHoursPerInch(), 0.6 * 2.5 / 4608);
    EXPECT_EQ(production.ApplyPercent(), 40);
    production.SetApplyPercent(25);
    EXPECT_EQ(production.CutWeedMaskPercent, 75);
    production.ProductionSpeedString = QStringLiteral("4 Hours");
    // The text starts with a readable number and still gives 0, so SeedHours goes by the texts it
    // knows and does not parse just any number of hours.
    EXPECT_EQ(production.SeedHours(), 0);
}

TEST(Q1Model, InkAndLaminateQuantities)
{
    TqInkjetInk ink;
    ink.ContainerSize = 8;
    ink.ContainerUnits = QStringLiteral("oz");
    ink.Cost = 47.315;
    EXPECT_DOUBLE_EQ(ink.InkML(), 236.575); // 8 x 29.571875
    EXPECT_DOUBLE_EQ(ink.CostPerML(), 0.2);
    // A new ink holds 220 ml, which InkML returns unchanged.
    EXPECT_EQ(TqInkjetInk().InkML(), 220);

    TqLaminate laminate;
    laminate.Width = 54;
    laminate.W_Units = QStringLiteral("in");
    laminate.Length = 50;
    laminate.L_Units = QStringLiteral("yds");
    EXPECT_DOUBLE_EQ(laminate.SquareInches(), 97200); // 54 x 1,800
    laminate.L_Units = QStringLiteral("M");           // not in the vocabulary: inches
    EXPECT_DOUBLE_EQ(laminate.SquareInches(), 2700);

    TqInkjetPrintMode mode; // 81 ft² an hour, 720 x 360
    EXPECT_EQ(mode.LargestDPI(), 720);
    // The 81.0 keeps this in floating point; with whole numbers only, 1 / (81 x 144) would be 0.
    EXPECT_DOUBLE_EQ(mode.HoursPerSqIn(), 1 / (81.0 * 144));
    // The text must match the one in HoursPerSqIn character by character, or the speed would be
    // read as square feet.
    mode.SetPrintSpeedUnits(QStringLiteral("m \u00b2 / hr."));
    EXPECT_DOUBLE_EQ(mode.HoursPerSqIn(), 1 / (81.0 * 10.7639 * 144));
}

TEST(Q1Model, TransferTapeCostWithAndWithoutMillimetres)
{
    TkvIntfPtr<TqVSPluginConfiguration> vs(new TqVSPluginConfiguration);
    vs->ResetDefaults(false);
    // 48 x 3,600 = 172,800 square inches; 110 / 172,800 = 0.000637 -> 0.0006.
    EXPECT_EQ(vs->TransferTapeInchCost(false), Currency::Parse(QStringLiteral("0.0006")));
    // The markup applies to the rounded cost: 0.0006 x 2 = 0.0012. Doubling the unrounded 0.000637
    // would give 0.0013.
    EXPECT_EQ(vs->TransferTapeInchPrice(false), Currency::Parse(QStringLiteral("0.0012"))); // markup 100 %
    vs->ResetDefaults(true);
    // The metric reset stores millimetres: 91,440 / 25.4 = 3,600 inches, and 1,219 / 25.4 is just
    // under 48.
    EXPECT_EQ(vs->TransferTapeHeightInches, 1219);
    EXPECT_EQ(vs->TransferTapeWidthInches, 91440);
    // 47.992... x 3,600 = 172,771.65 -> 172,772 square inches; 1,727.72 /
    // 172,772 = 0.01. Read as inches the roll would be 1219 x 91440.
    vs->TransferTapeCost = 1727.72;
    EXPECT_EQ(vs->TransferTapeInchCost(true), Currency::Parse(QStringLiteral("0.01")));
    // Read as inches the area is 111,465,360, and 1,727.72 divided by it is about 0.0000155, which
    // rounds to zero at four decimals.
    EXPECT_EQ(vs->TransferTapeInchCost(false), Currency());
    // Resetting the vinyl part also fills its nested production part.
    EXPECT_EQ(vs->ProductionDefaults->ProductionSpeedString, QStringLiteral("1.5 Hours"));

    TkvIntfPtr<TqWGPluginConfiguration> wg(new TqWGPluginConfiguration);
    wg->ResetDefaults(true);
    EXPECT_EQ(wg->TripChargeMethod, QStringLiteral("By Kilometer"));
}

TEST(Q1Model, NewConfigurationsAreEmptyUntilReset)
{
    TkvIntfPtr<TqEMBPluginConfiguration> emb(new TqEMBPluginConfiguration);
    // The constructor applies no factory settings, which lets an import tell an absent row from a
    // default one.
    EXPECT_EQ(emb->GetNumHeads(), 0);
    EXPECT_TRUE(emb->GetPluginName().isEmpty());
    emb->ResetDefaults();
    EXPECT_EQ(emb->GetNumHeads(), 4);
    EXPECT_EQ(emb->GetStitchesPerMinute(), 700);
    EXPECT_EQ(emb->GetMarketLevel(), 50);
    EXPECT_EQ(emb->GetDefaultArtComplexity(), 3);
    // 5 minutes as a part of an hour; the 5.0 avoids a whole-number division, which would give 0.
    EXPECT_EQ(emb->BaseProductionHours(), 5.0 / 60);

    TkvIntfPtr<TqSPGPluginConfiguration> spg(new TqSPGPluginConfiguration);
    spg->ResetDefaults();
    EXPECT_EQ(spg->GetPluginName(), QStringLiteral("Screen Printed Garments"));
    EXPECT_EQ(spg->GetDefaultFlashCureSeconds(), 15);
    EXPECT_EQ(spg->GetScreenSetupCharge(), 25);
    EXPECT_TRUE(spg->GetChargeSalesTax());
}

} // namespace
