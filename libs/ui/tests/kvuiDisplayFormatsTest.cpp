#include "kvuiDisplayFormats.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
const QLocale cUs(QLocale::English, QLocale::UnitedStates);
const QLocale cGerman(QLocale::German, QLocale::Germany);
const QString cMoney = QString::fromLatin1(kvMoneyDisplayFormat);
const QString cTwo = QString::fromLatin1(kvTwoDecimalsDisplayFormat);
const QString cPercent = QString::fromLatin1(kvPercentDisplayFormat);
} // namespace

TEST(DisplayFormats, FloatsTable)
{
    struct Case
    {
        QString Format;
        double Value;
        const char* Text;
    } cases[] = {
        {cMoney, 1234.5, "1,234.50"},        {cMoney, -1234.5, "(1,234.50)"},   {cMoney, 0.5, ".50"},
        {cMoney, 0, ".00"},                  {cMoney, 1234.56789, "1,234.5679"}, {cMoney, 2.675, "2.675"},
        {cMoney, 1e6, "1,000,000.00"},       {cMoney, -0.00004, ".00"},         {cTwo, 2.675, "2.68"},
        {cTwo, -2.675, "(2.68)"},            {cTwo, 1234.5, "1234.50"},         {cTwo, -0.004, "0.00"},
        {cTwo, 0.995, "1.00"},               {cTwo, 99.995, "100.00"},          {cPercent, 12.5, "12.50%"},
        {cPercent, -3, "-3.00%"},            {QStringLiteral("#,##0"), 1234567.5, "1,234,568"},
        {QStringLiteral("#.##"), 5, "5"},    {QStringLiteral("0.00;(0.00);'none'"), 0.001, "none"},
        {QStringLiteral("\"$\"0.00"), 7, "$7.00"},
        {cMoney, 100000, "100,000.00"},      {cTwo, 1e-4, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvFormatFloat(c.Format, c.Value, cUs), QString::fromLatin1(c.Text))
            << c.Format.toStdString() << " " << c.Value;

    EXPECT_EQ(kvFormatFloat(cMoney, 1234.5, cGerman), QStringLiteral("1.234,50"));
    EXPECT_EQ(kvFormatFloat(cTwo, std::numeric_limits<double>::quiet_NaN(), cUs), QStringLiteral("NAN"));
    EXPECT_EQ(kvFormatFloat(cTwo, -std::numeric_limits<double>::infinity(), cUs), QStringLiteral("-INF"));
}

TEST(DisplayFormats, MoneyIsFormattedFromItsExactValue)
{
    const auto money = [](const char* aText) { return Currency::FromString(QString::fromLatin1(aText)).value(); };
    EXPECT_EQ(kvFormatCurrency(cMoney, money("1234.5678"), cUs), QStringLiteral("1,234.5678"));
    EXPECT_EQ(kvFormatCurrency(cMoney, money("-0.0001"), cUs), QStringLiteral("(.0001)"));
    EXPECT_EQ(kvFormatCurrency(cTwo, money("0.0050"), cUs), QStringLiteral("0.01"));
    EXPECT_EQ(kvFormatCurrency(cTwo, money("-922337203685477.5807"), cUs), QStringLiteral("(922337203685477.58)"));
    EXPECT_EQ(kvFormatCurrency(QString(), money("12.3400"), cUs), QStringLiteral("12.34"));
}

TEST(DisplayFormats, TypedNumbersAreReadBack)
{
    EXPECT_EQ(kvParseDisplayFloat(QStringLiteral("(1,234.50)"), cUs), -1234.5);
    EXPECT_EQ(kvParseDisplayFloat(QStringLiteral(" 12.5% "), cUs), 12.5);
    EXPECT_EQ(kvParseDisplayFloat(QStringLiteral("-.5"), cUs), -0.5);
    EXPECT_EQ(kvParseDisplayFloat(QStringLiteral("1.234,5"), cGerman), 1234.5);
    for (const char* bad : {"abc", "", "(-1)", "1e5", "12 34", "--1"})
        EXPECT_FALSE(kvParseDisplayFloat(QString::fromLatin1(bad), cUs).has_value()) << bad;
    EXPECT_EQ(kvParseDisplayCurrency(QStringLiteral("(0.0001)"), cUs)->Raw(), -1);
    EXPECT_EQ(kvParseDisplayCurrency(QStringLiteral("1,000,000.25"), cUs)->Raw(), 10000002500);
    EXPECT_FALSE(kvParseDisplayCurrency(QStringLiteral("١٢"), cUs).has_value()); // digits of another script
}
