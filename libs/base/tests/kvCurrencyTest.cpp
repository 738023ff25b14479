#include "kvCurrency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

TEST(Currency, SumsAreExactWhereDoublesDrift)
{
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromRaw(1000); // 0.1
    EXPECT_EQ(sum, Currency::FromUnits(1));
    EXPECT_EQ(sum.ToString(), QStringLiteral("1.0000"));
}

TEST(Currency, FromDoubleComesBackToFourDecimals)
{
    struct Case { double value; qint64 raw; };
    const Case cases[] = {
        {1.23456, 12346}, {-12.34567, -123457}, {0.1 + 0.2, 3000}, {2.675, 26750}, {1e-5, 0}, {-4e-5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
    EXPECT_EQ((Currency::FromUnits(10) / 3.0).Raw(), 33333);
    EXPECT_EQ((Currency::FromRaw(12345) * 2.0).Raw(), 24690);
}

TEST(Currency, ParsesAndPrintsInvariantText)
{
    struct Case { const char* text; bool ok; qint64 raw; const char* printed; };
    const Case cases[] = {
        {"12.5", true, 125000, "12.5000"},
        {"-0.0001", true, -1, "-0.0001"},
        {"3", true, 30000, "3.0000"},
        {"1.00005", true, 10000, "1.0000"},   // half to even
        {"1.00015", true, 10002, "1.0002"},   // half to even
        {"1.000051", true, 10001, "1.0001"},  // above half
        {"", false, 0, ""},
        {"1,5", false, 0, ""},
        {"abc", false, 0, ""},
        {".", false, 0, ""},
    };
    for (const Case& c : cases) {
        const auto v = Currency::FromString(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v->Raw(), c.raw) << c.text;
            EXPECT_EQ(v->ToString(), QString::fromLatin1(c.printed)) << c.text;
        }
    }
    EXPECT_EQ(Currency::FromRaw(-12345).ToString(2), QStringLiteral("-1.23"));
    // Fewer decimals cut the digits, never round them; the sign stays.
    EXPECT_EQ(Currency::FromRaw(19999).ToString(0), QStringLiteral("1"));
    EXPECT_EQ(Currency::FromRaw(-5).ToString(1), QStringLiteral("-0.0"));
    EXPECT_EQ(Currency::FromRaw(120007).ToString(3), QStringLiteral("12.000"));
}

TEST(Currency, TheTwoCentRoundingsDifferOnlyOnExactHalves)
{
    // raw, half to even, half away from zero
    struct Case { qint64 raw; qint64 even; qint64 away; };
    const Case cases[] = {
        {10050, 10000, 10100}, {10150, 10200, 10200}, {10051, 10100, 10100}, {10049, 10000, 10000},
        {-10050, -10000, -10100}, {-10150, -10200, -10200}, {-10051, -10100, -10100}, {-10049, -10000, -10000},
        {50, 0, 100}, {-50, 0, -100}, {49, 0, 0}, {-49, 0, 0}, {0, 0, 0},
        {Currency::MaxRaw, Currency::MaxRaw - 7, Currency::MaxRaw - 7},
        {Currency::MinRaw, Currency::MinRaw + 7, Currency::MinRaw + 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Currency::FromRaw(c.raw).RoundedToCentsHalfEven().Raw(), c.even) << c.raw;
        EXPECT_EQ(Currency::FromRaw(c.raw).RoundedToCentsHalfAwayFromZero().Raw(), c.away) << c.raw;
    }
}

TEST(Currency, RangeEdgesAreHeldAndOnePastThemIsRefused)
{
    EXPECT_EQ(Currency::Parse(QStringLiteral("922337203685477.5807")), Currency::Max());
    EXPECT_EQ(Currency::Parse(QStringLiteral("-922337203685477.5807")), Currency::Min());
    EXPECT_EQ(Currency::Max().ToString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(Currency::Min().ToString(), QStringLiteral("-922337203685477.5807"));
    EXPECT_EQ(-Currency::Min(), Currency::Max());
    EXPECT_EQ(Currency::FromDouble(922337203685477.0), Currency::FromUnits(922337203685477));

    const Currency tick = Currency::FromRaw(1);
    const struct
    {
        const char* Case;
        std::function<Currency()> Make;
        const char* Says;
    } refusals[] = {
        {"one past the maximum", [] { return Currency::Parse(QStringLiteral("922337203685477.5808")); }, "beyond"},
        {"one past the minimum", [] { return Currency::Parse(QStringLiteral("-922337203685477.5808")); }, "beyond"},
        {"rounded past the maximum", [] { return Currency::Parse(QStringLiteral("922337203685477.58075")); }, "beyond"},
        {"20-digit text", [] { return Currency::Parse(QStringLiteral("12345678901234567890")); }, "beyond"},
        {"non-ASCII digits", [] { return Currency::Parse(QString::fromUtf8("\u0661\u0662")); }, "not an amount"},
        {"full-width digits", [] { return Currency::Parse(QString::fromUtf8("\uFF11.5")); }, "not an amount"},
        {"NaN", [] { return Currency::FromDouble(std::nan("")); }, "not a number"},
        {"infinity", [] { return Currency::FromDouble(HUGE_VAL); }, "infinite"},
        {"minus infinity", [] { return Currency::FromDouble(-HUGE_VAL); }, "infinite"},
        {"1e16", [] { return Currency::FromDouble(1e16); }, "beyond"},
        {"the largest double", [] { return Currency::FromDouble(1.7976931348623157e308); }, "beyond"},
        {"raw minimum", [] { return Currency::FromRaw(std::numeric_limits<qint64>::min()); }, "beyond"},
        {"whole units", [] { return Currency::FromUnits(1000000000000000); }, "beyond"},
        {"maximum + tick", [tick] { return Currency::Max() + tick; }, "beyond"},
        {"minimum - tick", [tick] { return Currency::Min() - tick; }, "beyond"},
        {"sum of two huge", [] { return Currency::FromUnits(500000000000000) + Currency::FromUnits(500000000000000); },
         "beyond"},
        {"times a whole number", [] { return Currency::Max() * qint64(2); }, "beyond"},
        {"times a double", [] { return Currency::Max() * 1.5; }, "beyond"},
        {"times NaN", [] { return Currency::FromUnits(1) * std::nan(""); }, "NaN"},
        {"times infinity", [] { return Currency::FromUnits(1) * HUGE_VAL; }, "infinity"},
        {"divided by zero", [] { return Currency::FromUnits(1) / 0.0; }, "zero"},
        {"divided by a tiny double", [] { return Currency::FromUnits(1) / 1e-300; }, "beyond"},
        {"percent of", [] { return Currency::Max().Percent(200); }, "beyond"},
        {"a ratio", [] { return Currency::Max().MulDiv(3, 2); }, "beyond"},
    };
    for (const auto& r : refusals) {
        try {
            const Currency c = r.Make();
            ADD_FAILURE() << r.Case << " gave " << c.ToString().toStdString();
        } catch (const EkvCurrencyError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(r.Says))) << r.Case << ": " << e.what();
        }
    }
    // Text that cannot be held is no value, never a wrong one.
    for (const char* text : {"922337203685477.5808", "12345678901234567890", "99999999999999999999999.5"})
        EXPECT_FALSE(Currency::FromString(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(Currency::FromString(QString::fromUtf8("\u0661")));
    // A small value divided by a huge one is nothing.
    EXPECT_EQ(Currency::Max() / 1e300, Currency());
}

TEST(Currency, ProductsAndQuotientsWithADoubleAreRoundedOnceFromTheExactValue)
{
    struct Case
    {
        qint64 Raw;
        double Factor;
        qint64 Product;
        qint64 Quotient;
    };
    const Case cases[] = {
        {15798, 0.25, 3950, 63192},       // 0.39495 exactly: the even neighbour
        {7404, 6.125, 45350, 1209},       // 4.53495 exactly; 0.7404 / 6.125 = 0.12088...
        {-15798, 0.25, -3950, -63192},
        {3, 0.5, 2, 6},                   // 1.5 ten-thousandths: to 2
        {5, 0.5, 2, 10},                  // 2.5: to 2
        {12345, 2.0, 24690, 6172},        // 6172.5: to 6172
        {10000, 0.1, 1000, 100000},       // 0.1 is slightly above a tenth
        {10000, 3.0, 30000, 3333},
        {-7, 1.5, -10, -5},               // -10.5 to -10; -4.666 to -5
        {1, 1e-300, 0, 0},
    };
    for (const Case& c : cases) {
        const Currency a = Currency::FromRaw(c.Raw);
        EXPECT_EQ((a * c.Factor).Raw(), c.Product) << c.Raw << " x " << c.Factor;
        EXPECT_EQ((a * static_cast<long double>(c.Factor)).Raw(), c.Product) << c.Raw << " x " << c.Factor;
        if (c.Factor > 1e-200) {
            EXPECT_EQ((a / c.Factor).Raw(), c.Quotient) << c.Raw << " / " << c.Factor;
        }
    }
    // A percentage of an amount: 50 % of 0.0003 is 0.00015, to the even 0.0002.
    EXPECT_EQ(Currency::FromRaw(3).Percent(50).Raw(), 2);
    EXPECT_EQ(Currency::FromUnits(200).Percent(7.5), Currency::FromUnits(15));
    // Exact ratios of whole numbers, to four decimals or to cents.
    EXPECT_EQ(Currency::FromRaw(10080).MulDiv(1, 200).Raw(), 50);        // 0.00504
    EXPECT_EQ(Currency::FromRaw(10080).MulDivToCents(1, 200).Raw(), 100); // 0.01, not 0.00
    EXPECT_EQ(Currency::FromRaw(-10080).MulDivToCents(1, 200).Raw(), -100);
    EXPECT_EQ(Currency::FromRaw(10000).MulDivToCents(1, 200).Raw(), 0);   // 0.005: the even cent
}
