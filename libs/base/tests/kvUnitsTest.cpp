#include "kvAssert.h"
#include "kvUnits.h"

#include <gtest/gtest.h>

#include <functional>

TEST(kvUnits, ConversionsWithinAFamily)
{
    using Convert = std::function<double(double)>;
    struct Case { const char* title; Convert convert; double expected; };
    const Case cases[] = {
        {"ft to in", [](double v) { return QLConvertDistance(v, euFeet, euInches); }, 12.0},
        {"m to ft", [](double v) { return QLConvertDistance(v, euMeters, euFeet); }, 3.280839895013123},
        {"in to cm", [](double v) { return QLConvertDistance(v, euInches, euCentimeters); }, 2.54},
        {"in to in", [](double v) { return QLConvertDistance(v, euInches, euInches); }, 1.0},
        {"sq ft to sq in", [](double v) { return QLConvertArea(v, euSqFeet, euSqInches); }, 144.0},
        {"sq m to sq ft", [](double v) { return QLConvertArea(v, euSqMeters, euSqFeet); }, 10.763910416709722},
        {"gal to qt", [](double v) { return QLConvertVolume(v, euGallons, euQuarts); }, 4.0},
        {"l to oz", [](double v) { return QLConvertVolume(v, euLiters, euOunces); }, 33.81402254462713},
        {"cu yd to cu ft", [](double v) { return QLConvertCubic(v, euCubicYards, euCubicFeet); }, 27.0},
        {"cu m to cu in", [](double v) { return QLConvertCubic(v, euCubicMeters, euCubicInches); }, 61023.7441},
        {"mi to km", [](double v) { return QLConvertTravel(v, euMiles, euKilometers); }, 1.609344},
        {"km to mi", [](double v) { return QLConvertTravel(v, euKilometers, euMiles); }, 0.6213711922373339},
        {"90 min to hr", [](double v) { return kvConvertTime(90 * v, euMinutes, euHours); }, 1.5},
        {"hr to sec", [](double v) { return kvConvertTime(v, euHours, euSeconds); }, 3600.0},
        {"area from unknown", [](double v) { return QLConvertArea(5 * v, euUnknown, euSqFeet); }, 0.0},
        {"area to unknown", [](double v) { return QLConvertArea(5 * v, euSqFeet, euUnknown); }, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.convert(1.0), c.expected) << c.title;
}

TEST(kvUnits, ReciprocalsAreTheDecimalConstantsNotRunTimeQuotients)
{
    // With the back factor 1 / 304.8 divided at run time in extended
    // precision, 0.01 yd came out as 0.030000000000000002 ft.
    for (double yards : {0.01, 0.02, 0.04, 0.08, 1.0, 2.5})
        EXPECT_EQ(QLConvertDistance(yards, euYards, euFeet), 3 * yards) << yards;
}

TEST(kvUnits, ConvertingAcrossFamiliesFailsAnAssertionNamingThisUnit)
{
    using Convert = std::function<void()>;
    struct Case { Convert convert; const char* message; };
    const Case cases[] = {
        {[] { QLConvertDistance(1, euInches, euSqInches); }, "Attempt to convert incompatible units in QLConvertDistance"},
        {[] { QLConvertTravel(1, euFeet, euMiles); }, "Attempt to convert incompatible units in QLConvertTravel"},
        {[] { QLConvertVolume(1, euOunces, euUnknown); }, "Attempt to convert incompatible units in QLConvertVolume"},
        {[] { QLConvertArea(1, euSqFeet, euFeet); }, "Attempt to convert incompatible units in QLConvertArea"},
        {[] { QLConvertCubic(1, euCubicFeet, euGallons); }, "Attempt to convert incompatible units in QLConvertCubic"},
        {[] { kvConvertTime(1, euHours, euUnknownTime); }, "Attempt to convert incompatible units in QLConvertTime"},
    };
    for (const Case& c : cases) {
        try {
            c.convert();
            ADD_FAILURE() << "no assertion for: " << c.message;
        } catch (const EkvAssertionFailed& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
            EXPECT_TRUE(e.SourceFile().endsWith(QLatin1String("kvUnits.cpp"))) << qPrintable(e.SourceFile());
        }
    }
}

TEST(kvUnits, NamesAbbreviationsAndLookUps)
{
    EXPECT_EQ(QLGetQLUnitName(euSqYards), QStringLiteral("Square Yards"));
    EXPECT_EQ(QLGetQLUnitAbbreviation(euCubicDecimeters), QStringLiteral("Cu. dm"));
    EXPECT_TRUE(QLGetQLUnitName(euUnknown).isEmpty());
    for (int u = euInches; u < QLUnitCount; ++u) {
        EXPECT_EQ(QLGetQLUnitFromName(QLGetQLUnitName(TQLUnit(u))), u);
        EXPECT_EQ(QLGetQLUnitFromAbbreviation(QLGetQLUnitAbbreviation(TQLUnit(u))), u);
    }
    EXPECT_EQ(QLGetQLUnitFromName(QStringLiteral("inches")), euUnknown); // case matters
    EXPECT_EQ(QLGetQLUnitFromAbbreviation(QStringLiteral("IN")), euUnknown);
    EXPECT_EQ(kvGetTimeUnitAbbreviation(euMinutes), QStringLiteral("min"));
    EXPECT_EQ(kvGetTimeUnitFromName(QStringLiteral("Seconds")), euSeconds);
    EXPECT_EQ(kvGetTimeUnitFromAbbreviation(QStringLiteral("hours")), euUnknownTime);

    EXPECT_EQ(QLGetSquareUnitFor(euDecimeters), euSqDecimeters);
    EXPECT_EQ(QLGetSquareUnitFor(euOunces), euUnknown);
    EXPECT_EQ(QLGetCubicUnitFor(euMeters), euCubicMeters);
    EXPECT_EQ(QLGetCubicUnitFor(euSqFeet), euUnknown);

    struct Q1 { const char* text; TQLUnit unit; };
    const Q1 q1[] = {{"INCHES", euInches}, {"Yd", euYards}, {"4-liter", euLiters}, {"Quart", euQuarts},
                     {"cm", euUnknown}, {"", euUnknown}, {"meter", euUnknown}};
    for (const Q1& c : q1)
        EXPECT_EQ(kvQ1UnitToQ2Unit(QString::fromLatin1(c.text)), c.unit) << c.text;
}
