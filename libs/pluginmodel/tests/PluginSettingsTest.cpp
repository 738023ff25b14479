// Plug-in settings, vinyl times and print-speed units.
#include "TestSupport.h"

namespace {

// Besides the defaults, this shows how the market level is made up: the mean of 50 and 61 is 55.5,
// and the result is cut to 55, not rounded up.
TEST(PluginSettingsTest, DefaultsAndMarketLevel)
{
    auto settings = NewObject<TkvpboVinylPluginSettings>(QStringLiteral("TkvpboVinylPluginSettings"));
    EXPECT_TRUE(settings->ApplyQuantityDiscount());
    EXPECT_TRUE(settings->ChargeSalesTax());
    EXPECT_EQ(settings->DefSalesTaxID(), QStringLiteral("Default Sales Tax"));
    EXPECT_EQ(settings->DefWasteMaterialMarkupPercentage(), 100);
    EXPECT_EQ(settings->DefTransferTapeID(), QStringLiteral("Default Transfer Tape"));
    EXPECT_EQ(settings->MarketLevel(), 50);
    settings->SetMarketLevel2(61);
    EXPECT_EQ(settings->MarketLevel(), 55);
    // The decimals matter: in whole numbers 60 / 4608 would be 0.
    EXPECT_DOUBLE_EQ(settings->CutWeedMaskMinPerSqIn(), 60.0 / 4608.0);
    EXPECT_DOUBLE_EQ(settings->ApplyMinPerSqIn(), 30.0 / 4608.0);
}

// Only the exact text "ft²/hr" selects square feet. Anything else, even the same text in capitals,
// gives square metres without an error. The feet case stands last, after the metre cases, so it
// passes only if the setter really switches back.
TEST(PluginSettingsTest, SquareUnitsPerHourText)
{
    auto speed = NewObject<TkvpboPrintSpeed>(QStringLiteral("TkvpboPrintSpeed"));
    EXPECT_EQ(speed->SqUnitsPerHr(), euSqFeet);
    EXPECT_EQ(speed->SqUnitsPerHrStr(), QString::fromUtf8("ft²/hr"));
    const std::pair<QString, TQLUnit> cases[] = {
        {QString::fromUtf8("m²/hr"), euSqMeters},
        {QString::fromUtf8("FT²/HR"), euSqMeters},
        {QStringLiteral("anything"), euSqMeters},
        {QString::fromUtf8("ft²/hr"), euSqFeet},
    };
    for (const auto& [text, unit] : cases) {
        speed->SetSqUnitsPerHrStr(text);
        EXPECT_EQ(speed->SqUnitsPerHr(), unit) << text.toStdString();
    }
    speed->SetSqUnitsPerHr(euSqMeters);
    EXPECT_EQ(speed->SqUnitsPerHrStr(), QString::fromUtf8("m²/hr"));
}

} // namespace
