#include "DecimalRounding.h"
#include "kvAssert.h"
#include "kvUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double DblErr = DecimalRoundingDblMaxRelErr;

} // namespace

TEST(DecimalRounding, RoundsEveryRuleAndPlaceAsDocumented)
{
    struct Case {
        const char* what;
        long double value;
        int places;
        tDecimalRoundingCtrl rule;
        long double expected;
    };
    const Case cases[] = {
        // kvRoundTo2 / kvRoundTo (half up with the double tolerance)
        {"2.675 stored just below the tie", 2.675, 2, drHalfUp, 2.68L},
        {"-2.675", -2.675, 2, drHalfUp, -2.68L},
        {"1.005", 1.005, 2, drHalfUp, 1.01L},
        {"2.674999", 2.674999, 2, drHalfUp, 2.67L},
        {"1250 to hundreds", 1250, -2, drHalfUp, 1300},
        {"-1250 to hundreds", -1250, -2, drHalfUp, -1300},
        {"1249 to hundreds", 1249, -2, drHalfUp, 1200},
        // whole numbers under each rule
        {"2.5 half even", 2.5, 0, drHalfEven, 2},
        {"3.5 half even", 3.5, 0, drHalfEven, 4},
        {"-2.5 half even", -2.5, 0, drHalfEven, -2},
        {"2.5 half up", 2.5, 0, drHalfUp, 3},
        {"-2.5 half up", -2.5, 0, drHalfUp, -3},
        {"2.5 half down", 2.5, 0, drHalfDown, 2},
        {"-2.5 half down", -2.5, 0, drHalfDown, -2},
        {"-2.5 half positive", -2.5, 0, drHalfPos, -2},
        {"-2.5 half negative", -2.5, 0, drHalfNeg, -3},
        {"-2.5 floor", -2.5, 0, drRndNeg, -3},
        {"-2.0 floor", -2.0, 0, drRndNeg, -2},
        {"2.1 ceiling", 2.1, 0, drRndPos, 3},
        {"-2.5 truncate", -2.5, 0, drRndDown, -2},
        {"2.9 truncate", 2.9, 0, drRndDown, 2},
        {"-2.1 away from zero", -2.1, 0, drRndUp, -3},
        {"2.0 away from zero", 2.0, 0, drRndUp, 2},
        {"2.6 nearest", 2.6, 0, drHalfEven, 3},
        {"no rounding", 2.675, 2, drNone, 2.675},
    };
    for (const Case& c : cases) {
        const long double result = DecimalRound(c.value, c.places, DblErr, c.rule);
        EXPECT_NEAR(static_cast<double>(result), static_cast<double>(c.expected), 1e-12) << c.what;
        if (c.rule == drHalfUp) {
            EXPECT_EQ(kvRoundTo(c.value, c.places), result) << c.what;
        }
    }
    EXPECT_EQ(kvRoundTo2(2.675), DecimalRound(2.675, 2, DblErr, drHalfUp));
    EXPECT_NEAR(static_cast<double>(kvRoundTo4(1.00005)), 1.0001, 1e-12);
    EXPECT_NEAR(static_cast<double>(kvRoundTo4(-0.00004999)), 0.0, 1e-12);
}

TEST(DecimalRounding, LeavesNonFiniteValuesAndRefusesANonPositiveError)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(DecimalRound(inf, 2, DblErr, drHalfUp), inf);
    EXPECT_EQ(DecimalRound(-inf, 2, DblErr, drRndDown), -inf);
    EXPECT_TRUE(std::isnan(DecimalRound(nan, 2, DblErr, drHalfEven)));
    EXPECT_TRUE(IsNAN(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(IsNAN(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsNAN(0.0L));
    EXPECT_FALSE(IsNAN(-1.5));

    EXPECT_THROW(DecimalRound(1.5, 0, 0.0, drHalfUp), EkvAssertionFailed);
    EXPECT_THROW(DecimalRound(1.5, 0, -1e-16, drHalfUp), EkvAssertionFailed);
    EXPECT_THROW(LoadDecimalRoundingCtrlAbbrs(nullptr), EkvAssertionFailed);

    QList<std::pair<QString, int>> abbrs{{QStringLiteral("stale"), 99}};
    LoadDecimalRoundingCtrlAbbrs(&abbrs);
    ASSERT_EQ(abbrs.size(), 10);
    EXPECT_EQ(abbrs.first(), std::make_pair(QStringLiteral("None"), 0));
    EXPECT_EQ(abbrs.last(), std::make_pair(QStringLiteral("RndUp"), 9));
}

TEST(DecimalRounding, AZeroResultKeepsTheSignOfTheValue)
{
    // 0.001 rounded down to cents is 0, never -0: a positive amount must not
    // print or compare as a negative one.
    for (int rule = drHalfEven; rule <= drRndUp; ++rule) {
        for (long double value : {0.001L, -0.001L, 0.4L, -0.4L}) {
            const int places = std::fabs(static_cast<double>(value)) < 0.01 ? 2 : 0;
            const long double result = DecimalRound(value, places, DblErr, tDecimalRoundingCtrl(rule));
            if (result == 0) {
                EXPECT_EQ(std::signbit(result), std::signbit(value))
                    << DecimalRoundingCtrlStrs[rule].Abbr << " of " << static_cast<double>(value);
            }
        }
    }
}

TEST(DecimalRounding, MachineFacts)
{
    double sgl = 0, dbl = 0, ext = 0;
    CalcEpsValues(sgl, dbl, ext);
    EXPECT_EQ(sgl, std::ldexp(1.0, -23));
    EXPECT_EQ(dbl, std::ldexp(1.0, -52));
    EXPECT_EQ(ext, std::ldexp(1.0, -63));
    // Linux starts every thread with the x87 unit in extended precision,
    // rounding to nearest, all exceptions masked (control word 037F).
    EXPECT_EQ(GetX87CW(), 0x037F);
    EXPECT_TRUE(IsFpuCwOkForRounding());
}

TEST(kvFloatCompare, ComparesWithinTheTolerance)
{
    struct Case { long double a, b, tolerance; int expected; };
    const Case cases[] = {
        {1.00005L, 1, 0.0001L, 0},
        {1, 1.001L, 0.0001L, -1},
        {1.001L, 1, 0.0001L, 1},
        {10.004L, 10.0L, 0.01L, 0},
        {-5, -5, 0, 0},
        {-5.02L, -5, 0.01L, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvFloatCompare(c.a, c.b, c.tolerance), c.expected)
            << static_cast<double>(c.a) << " vs " << static_cast<double>(c.b);
}

// The tolerance grows with the value; past a few trillion it would reach
// half a unit and move values that are nowhere near a tie.
TEST(DecimalRounding, LargeValuesAwayFromATieStayPut)
{
    const long double whole = 900000000000000.00L;
    const long double nearly = 9000000000000.003L;
    for (tDecimalRoundingCtrl rule : {drHalfEven, drHalfPos, drHalfNeg, drHalfDown, drHalfUp}) {
        EXPECT_EQ(DecimalRound(whole, 2, DblErr, rule), whole) << int(rule);
        EXPECT_EQ(DecimalRound(-whole, 2, DblErr, rule), -whole) << int(rule);
        EXPECT_EQ(DecimalRound(nearly, 2, DblErr, rule), 9000000000000.00L) << int(rule);
    }
    for (tDecimalRoundingCtrl rule : {drRndNeg, drRndPos, drRndDown, drRndUp})
        EXPECT_EQ(DecimalRound(whole, 2, DblErr, rule), whole) << int(rule);
    EXPECT_EQ(kvRoundTo2(whole), whole);
}

// From 2^53 up a double has no fraction: rounding it to decimals must leave
// it as it is, where scaling it by a power of ten and back could move it
// (the last three by one unit of extended precision, at 7, 15 and 18
// places).
TEST(DecimalRounding, WholeNumbersBeyondTheDoubleFractionStayPut)
{
    const long double values[] = {
        1.0000000000000005e300,
        -92000000000000048.0,
        9007199254740992.0,      // 2^53
        -9007199254740994.0,     // the next double but one
        18446744073709551616.0L, // 2^64
        1.7976931348623157e308,
        5.3564706729864287e+48,
        1.2743805947754364e+278,
        -4.2025627477309381e+37,
    };
    for (const long double value : values) {
        for (int rule = drNone; rule <= drRndUp; ++rule)
            for (int places : {0, 2, 4, 7, 15, 18})
                EXPECT_EQ(DecimalRoundDbl(static_cast<double>(value), places, tDecimalRoundingCtrl(rule)), value)
                    << static_cast<double>(value) << " to " << places << " places, " << DecimalRoundingCtrlStrs[rule].Abbr;
        EXPECT_EQ(kvRoundTo2(value), value) << static_cast<double>(value);
        EXPECT_EQ(kvRoundTo4(value), value) << static_cast<double>(value);
    }
    // Rounding to hundreds still rounds, and a value below 2^53 with a
    // fraction still loses it.
    EXPECT_EQ(DecimalRoundDbl(92000000000000048.0, -2), 92000000000000000.0L);
    EXPECT_EQ(kvRoundTo2(4503599627370495.5), 4503599627370495.5L);
    EXPECT_EQ(DecimalRoundDbl(4503599627370495.5, 0), 4503599627370496.0L);
}
