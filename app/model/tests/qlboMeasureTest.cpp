// Measures: defaults from the shop's default unit, valid units, conversions
// and their refusals.
#include "ItemsTestSupport.h"

#include <optional>

namespace {

// The position in this array is the key to the Units column of the first test, so a kind that is
// moved or added here needs the same change in every row there.
const char* const kKinds[] = {"TQLboDistanceMeasure", "TQLboAreaMeasure", "TQLboCubicMeasure",
                              "TQLboTravelMeasure", "TQLboVolumeMeasure"};

TObjectRef<TQLboMeasure> NewMeasure(const char* aKind)
{
    return NewObject<TQLboMeasure>(aKind);
}

} // namespace

// The unit a new measure of each kind starts in, per default unit of the
// loaded settings (in the order of kKinds); without settings the distance,
// area and cubic measures hold nothing.
TEST(QLboMeasure, NewMeasuresTakeTheShopsDefaultUnit)
{
    struct Case
    {
        const char* Settings;
        TQLUnit DefaultUnits;
        bool Loaded;
        TQLUnit Units[5];
    };
    const Case cases[] = {
        {"feet", euFeet, true, {euFeet, euSqFeet, euCubicFeet, euMiles, euOunces}},
        {"inches", euInches, true, {euInches, euSqInches, euCubicInches, euMiles, euOunces}},
        {"centimetres", euCentimeters, true, {euCentimeters, euSqCentimeters, euCubicCentimeters, euKilometers, euMilliliters}},
        {"meters", euMeters, true, {euMeters, euSqMeters, euCubicMeters, euKilometers, euMilliliters}},
        {"none loaded", euUnknown, false, {euUnknown, euUnknown, euUnknown, euMiles, euOunces}},
    };
    for (const Case& c : cases) {
        // The settings object lives for one row of the table. In the last row the optional stays
        // empty, so its five measures are made with no settings in scope.
        std::optional<TLoadedSettings> settings;
        if (c.Loaded)
            settings.emplace(c.DefaultUnits);
        for (int k = 0; k < 5; ++k) {
            auto m = NewMeasure(kKinds[k]);
            ASSERT_TRUE(m) << kKinds[k];
            const TQLUnit expected = c.Units[k];
            EXPECT_EQ(m->GetUnitType(), expected) << c.Settings << " " << kKinds[k];
            // A measure that finds a unit starts at 1 of it, and one without a unit starts at 0.
            // With no settings, travel therefore still expects 1 (mile) while distance expects 0.
            EXPECT_EQ(m->GetValue(), expected == euUnknown ? 0 : 1) << c.Settings << " " << kKinds[k];
            EXPECT_TRUE(m->GetAllowEnglish() && m->GetAllowMetric());
        }
    }
    // A measure with no unit holds no quantity in any unit and names none.
    auto distance = NewMeasure("TQLboDistanceMeasure");
    EXPECT_EQ(distance->ValueAsUnit(euFeet), 0);
    EXPECT_TRUE(QLGetQLUnitName(distance->GetUnitType()).isEmpty());
    // Setting a value does not supply a unit: the 5 has nothing to be converted from, so it still
    // reads as 0 inches.
    distance->SetValue(5);
    EXPECT_EQ(distance->ValueAsUnit(euInches), 0);
}

TEST(QLboMeasure, ConversionsWithinTheFamily)
{
    auto feet = NewMeasure("TQLboDistanceMeasure");
    feet->SetMeasurement(2, euFeet);
    EXPECT_DOUBLE_EQ(feet->ValueAsUnit(euInches), 24);
    // One foot is 30.48 cm, so 2 feet give 60.96. The tolerance allows for rounding in the stored
    // factors.
    EXPECT_NEAR(feet->ValueAsUnit(euCentimeters), 60.96, 1e-12);
    // An unknown unit keeps the one the measure has.
    feet->SetMeasurement(3, euUnknown);
    EXPECT_EQ(feet->GetUnitType(), euFeet);
    EXPECT_EQ(feet->GetValue(), 3);
    feet->SetValue(2);
    // ValueAsUnit only reads, whereas ConvertToUnit changes both unit and value of the measure
    // itself: 2 feet become 24 inches. The interface check at the end of this test starts from
    // those 24 inches.
    feet->ConvertToUnit(euInches);
    EXPECT_EQ(feet->GetUnitType(), euInches);
    EXPECT_DOUBLE_EQ(feet->GetValue(), 24);

    auto cubic = NewMeasure("TQLboCubicMeasure");
    cubic->SetMeasurement(1, euCubicFeet);
    // A cubic factor is the cube of the linear one: 12 x 12 x 12 = 1728.
    EXPECT_DOUBLE_EQ(cubic->ValueAsUnit(euCubicInches), 1728);
    auto volume = NewMeasure("TQLboVolumeMeasure");
    volume->SetMeasurement(1, euGallons);
    EXPECT_NEAR(volume->ValueAsUnit(euOunces), 128, 1e-6);
    auto travel = NewMeasure("TQLboTravelMeasure");
    // No quantity is set first: this relies on a new travel measure starting at 1 mile, which is
    // 1.609344 km.
    EXPECT_NEAR(travel->ValueAsUnit(euKilometers), 1.609344, 1e-12);
    auto area = NewMeasure("TQLboAreaMeasure");
    area->SetMeasurement(1, euSqFeet);
    EXPECT_NEAR(area->ValueAsUnit(euSqInches), 144, 1e-9);

    // Through the contract interface, as the plug-ins read it.
    auto intf = qlQueryBo<IkvMeasure>(feet.Get());
    ASSERT_TRUE(intf);
    EXPECT_DOUBLE_EQ(intf->ValueAsUnit(euFeet), 2);
}

TEST(QLboMeasure, UnitsOutsideTheFamilyAreRefused)
{
    auto feet = NewMeasure("TQLboDistanceMeasure");
    feet->SetMeasurement(2, euFeet);
    EXPECT_EQ(AssertionMessage([&] { feet->ValueAsUnit(euSqFeet); }),
              QStringLiteral("Attempt to get value as incompatible unit!"));
    EXPECT_EQ(AssertionMessage([&] { feet->ConvertToUnit(euOunces); }),
              QStringLiteral("Attempt to convert to an invalid unit!"));
    // A refused conversion must leave the measure as it was, so both unit and value are checked
    // after the throw.
    EXPECT_EQ(feet->GetUnitType(), euFeet);
    EXPECT_EQ(feet->GetValue(), 2);
    // A side that is switched off counts as outside.
    feet->SetAllowMetric(false);
    EXPECT_FALSE(AssertionMessage([&] { feet->ValueAsUnit(euMeters); }).isEmpty());
    // Caught by hand because the source file of the assertion is checked here, not its message.
    // FAIL covers the case where nothing is thrown. The unknown unit is refused for a measure that
    // has a unit, while the measure without one in the first test answers 0.
    try {
        feet->ValueAsUnit(euUnknown);
        FAIL();
    } catch (const EkvAssertionFailed& e) {
        EXPECT_TRUE(e.SourceFile().endsWith(QStringLiteral("qlboMeasure.cpp"))) << e.what();
    }
}

TEST(QLboMeasure, UnitNamesFollowTheAllowedSides)
{
    auto area = NewMeasure("TQLboAreaMeasure");
    // The leftover entry shows that GetUnitNames replaces the contents of the list; if it
    // appended, "old" would still be in front.
    QStringList names{QStringLiteral("old")};
    area->SetAllowMetric(false);
    area->GetUnitNames(names);
    EXPECT_EQ(names, QStringList({"Square Inches", "Square Feet", "Square Yards"}));
    area->GetUnitAbbreviations(names);
    EXPECT_EQ(names, QStringList({"Sq. in", "Sq. ft", "Sq. yds"}));
    // With both sides off no unit is left, so the lists come back empty and even square inches are
    // refused.
    area->SetAllowEnglish(false);
    area->GetUnitNames(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(area->ValidUnits().IsEmpty());
    EXPECT_FALSE(AssertionMessage([&] { area->ValueAsUnit(euSqInches); }).isEmpty());

    auto cubic = NewMeasure("TQLboCubicMeasure");
    cubic->GetUnitNames(names);
    // Both sides are allowed here, and the English units come before the metric ones.
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.first(), QStringLiteral("Cubic Inches"));
    EXPECT_EQ(names.last(), QStringLiteral("Cubic Meters"));
    auto travel = NewMeasure("TQLboTravelMeasure");
    travel->GetUnitAbbreviations(names);
    EXPECT_EQ(names, QStringList({"mi", "km"}));
}
