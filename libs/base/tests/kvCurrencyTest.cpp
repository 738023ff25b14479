#include "kvCurrency.h"

#include <gtest/gtest.h>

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
}

TEST(Currency, CentRoundingSendsExactHalvesToTheEvenCent)
{
    struct Case { qint64 raw; qint64 rounded; };
    const Case cases[] = {
        {10050, 10000}, {10150, 10200}, {10051, 10100}, {10049, 10000},
        {-10050, -10000}, {-10150, -10200}, {-10051, -10100}, {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromRaw(c.raw).RoundedToCentsHalfEven().Raw(), c.rounded) << c.raw;
}
