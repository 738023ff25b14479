#include "kvUtils.h"
#include "kvuiDisplayFormats.h"
#include "kvuiMemTableModel.h"
#include "kvuiValidators.h"

#include <QMap>

#include <gtest/gtest.h>

#include <limits>

namespace {
const QLocale cUs(QLocale::English, QLocale::UnitedStates);
const QLocale cGerman(QLocale::German, QLocale::Germany);
const QLocale cC = QLocale::c();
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
        {cMoney, 1234.5, "1,234.50"},        {cMoney, -1234.5, "(1,234.50)"},   {cMoney, 0.5, "0.50"},
        {cMoney, 0, "0.00"},                  {cMoney, 1234.56789, "1,234.5679"}, {cMoney, 2.675, "2.675"},
        {cMoney, 1e6, "1,000,000.00"},       {cMoney, -0.00004, "0.00"},         {cTwo, 2.675, "2.68"},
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
    EXPECT_EQ(kvFormatCurrency(cMoney, money("-0.0001"), cUs), QStringLiteral("(0.0001)"));
    EXPECT_EQ(kvFormatCurrency(cTwo, money("0.0050"), cUs), QStringLiteral("0.01"));
    EXPECT_EQ(kvFormatCurrency(cTwo, money("-922337203685477.5807"), cUs), QStringLiteral("(922337203685477.58)"));
    EXPECT_EQ(kvFormatCurrency(QString(), money("12.3400"), cUs), QStringLiteral("12.34"));
}

// "$" in a format is the user's currency sign where the locale writes it, a
// negative without a section of its own in the locale's negative pattern:
// what kvCurrencyString writes. A quoted "$" stays a dollar.
TEST(DisplayFormats, TheCurrencySignFollowsTheLocale)
{
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale swissItalian(QLocale::Italian, QLocale::Switzerland);
    const QLocale swissEnglish(QLocale::English, QLocale::Switzerland);
    const QString euro = QStringLiteral("\u00a0€");
    const auto money = [](const char* aText) { return Currency::FromString(QString::fromLatin1(aText)).value(); };
    const struct
    {
        QLocale Locale;
        QString Format;
        const char* Amount;
        QString Text;
    } cases[] = {
        {cUs, QStringLiteral("$,0.00"), "1234.5", QStringLiteral("$1,234.50")},
        {cUs, QStringLiteral("$,0.00"), "-1234.5", QStringLiteral("($1,234.50)")},
        {british, QStringLiteral("$,0.00"), "500", QStringLiteral("£500.00")},
        {cGerman, QStringLiteral("$,0.00"), "1234.5", QStringLiteral("1.234,50") + euro},
        {cGerman, QStringLiteral("$,0.00"), "-1234.5", QStringLiteral("-1.234,50") + euro},
        {cGerman, QStringLiteral("$,0.00##"), "107.4074", QStringLiteral("107,4074") + euro},
        {cGerman, QStringLiteral("$,0.00;($,0.00)"), "-2", QStringLiteral("(2,00") + euro + QStringLiteral(")")},
        {cGerman, QStringLiteral("'$',0.00"), "2", QStringLiteral("$2,00")},
        // Where the locale has no symbol, the currency's code is the one mark.
        {swissItalian, QStringLiteral("$,0.00"), "120000", QStringLiteral("120’000.00\u00a0CHF")},
        {swissItalian, QStringLiteral("$,0.00"), "-592", QStringLiteral("-592.00\u00a0CHF")},
        {swissEnglish, QStringLiteral("$,0.00"), "592", QStringLiteral("CHF\u00a0592.00")},
        {swissEnglish, QStringLiteral("Total $,0.00"), "-592", QStringLiteral("Total CHF-592.00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvFormatCurrency(c.Format, money(c.Amount), c.Locale).toStdString(), c.Text.toStdString())
            << c.Locale.name().toStdString() << " " << c.Format.toStdString() << " " << c.Amount;
        if (c.Format == QLatin1String("$,0.00")) {
            EXPECT_EQ(kvFormatCurrency(c.Format, money(c.Amount), c.Locale), kvCurrencyString(money(c.Amount), c.Locale));
        }
    }
    EXPECT_EQ(kvFormatFloat(QStringLiteral("$,0.00"), 7.5, cGerman), QStringLiteral("7,50") + euro);
    // A field shown with the sign cannot be typed back as shown.
    EXPECT_FALSE(kvFormatReadsBack(QStringLiteral("$,0.00")));
    EXPECT_TRUE(kvFormatReadsBack(cMoney));
}

// A window's "$" field and a printout write an amount alike in every
// locale: its digits (Devanagari in Marathi), grouping (lakhs in India),
// decimal mark, sign and currency mark.
TEST(DisplayFormats, TheCurrencySignWritesAmountsAsEveryLocaleDoes)
{
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        for (const char* amount : {"0", "0.5", "-0.75", "-592", "1234.5", "-1234567.25", "123456789"}) {
            const Currency money = Currency::FromString(QString::fromLatin1(amount)).value();
            EXPECT_EQ(kvFormatCurrency(QStringLiteral("$,0.00"), money, locale).toStdString(),
                      kvCurrencyString(money, locale).toStdString())
                << locale.name().toStdString() << " " << amount;
        }
    }
    // Without "," the digits stand ungrouped; "#" leaves a whole zero out.
    const QLocale marathi(QLocale::Marathi, QLocale::India);
    const Currency lakh = Currency::FromString(QStringLiteral("1234567.5")).value();
    EXPECT_EQ(kvFormatCurrency(QStringLiteral("$0.00"), lakh, marathi), marathi.toCurrencyString(1234567.5, QString(), 2).remove(marathi.groupSeparator()));
    EXPECT_EQ(kvFormatCurrency(QStringLiteral("$,#.00"), Currency::FromString(QStringLiteral("0.5")).value(), cUs),
              QStringLiteral("$.50"));
    EXPECT_EQ(kvFormatCurrency(QStringLiteral("$,0.00"), lakh, cC), QStringLiteral("$1234567.50"));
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

// The decimal mark of the other convention is never taken for a group
// separator: groups are whole groups of three before the decimal mark.
TEST(DisplayFormats, GroupSeparatorsOnlyInWholeGroupsOfThree)
{
    const struct
    {
        const QLocale& Locale;
        const char* Text;
        const char* Plain; // nullptr: refused
    } cases[] = {
        {cUs, "12,5%", nullptr},          {cUs, "12,50", nullptr},         {cGerman, "12.5 %", nullptr},
        {cC, "12,5", nullptr},            {cUs, "1,2345", nullptr},        {cUs, ",123", nullptr},
        {cUs, "1234,567", nullptr},       {cUs, "1.234,5", nullptr},       {cUs, "1,234.5,6", nullptr},
        {cUs, "1,23", nullptr},           {cGerman, "1.234.5", nullptr},   {cUs, "1,,234", nullptr},
        {cUs, "1,234.5", "1234.5"},       {cGerman, "1.234,5", "1234.5"},  {cC, "1,234,567.25", "1234567.25"},
        {cGerman, "12,5 %", "12.5"},      {cUs, "12.5%", "12.5"},          {cUs, "(1,000)", "-1000"},
        {cGerman, "-1.000.000", "-1000000"}, {cUs, "1234567", "1234567"}, {cUs, ".5", "0.5"},
    };
    for (const auto& c : cases) {
        const TkvTypedNumber typed = kvReadTypedNumber(QString::fromLatin1(c.Text), c.Locale);
        if (c.Plain) {
            EXPECT_EQ(typed.State, TkvTypedState::Number) << c.Text;
            EXPECT_EQ(typed.Plain, QString::fromLatin1(c.Plain)) << c.Text;
        } else {
            EXPECT_NE(typed.State, TkvTypedState::Number) << c.Text << " read as " << typed.Plain.toStdString();
            EXPECT_FALSE(kvParseDisplayFloat(QString::fromLatin1(c.Text), c.Locale).has_value()) << c.Text;
            EXPECT_FALSE(kvParseDisplayCurrency(QString::fromLatin1(c.Text), c.Locale).has_value()) << c.Text;
        }
    }
    EXPECT_EQ(kvTypedNumberFault(QStringLiteral("12,50"), "amount", cUs),
              QStringLiteral("'12,50' is not a valid amount: \",\" only separates groups of three digits "
                             "before the decimal mark \".\"."));
    EXPECT_EQ(kvTypedNumberFault(QStringLiteral("12.5 %"), "number", cGerman),
              QStringLiteral("'12.5 %' is not a valid number: \".\" only separates groups of three digits "
                             "before the decimal mark \",\"."));
    EXPECT_EQ(kvTypedNumberFault(QStringLiteral("2.5"), "whole number", cUs),
              QStringLiteral("'2.5' is not a valid whole number."));
    EXPECT_TRUE(kvTypedNumberFault(QStringLiteral("1,000"), "whole number", cUs).isEmpty());
}

// Dates and validators under each locale the program is tried in.
class LocaleTest : public ::testing::TestWithParam<QLocale>
{
protected:
    void SetUp() override { QLocale::setDefault(GetParam()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    const QString Group = GetParam().groupSeparator();
    const QString Mark = GetParam().decimalPoint();
};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::Values(cC, cUs, cGerman),
                         [](const auto& aInfo) { return aInfo.param.name().toStdString(); });

TEST_P(LocaleTest, DatesShowAndReadBackWithTheirCentury)
{
    const QDate date(2024, 4, 1);
    const QString shown = kvFormatDate(date);
    EXPECT_TRUE(shown.contains(QStringLiteral("2024"))) << shown.toStdString();
    EXPECT_EQ(kvParseDate(shown), date);
    EXPECT_EQ(kvParseDate(QStringLiteral("2024-04-01")), date);
    // Two digits for the year are read in the century around today.
    QString shortYear = shown;
    shortYear.replace(QStringLiteral("2024"), QStringLiteral("24"));
    EXPECT_EQ(kvParseDate(shortYear), date) << shortYear.toStdString();
    EXPECT_FALSE(kvParseDate(QString()).isValid());
    EXPECT_FALSE(kvParseDate(QStringLiteral("soon")).isValid());
    EXPECT_TRUE(kvFormatDateTime(QDateTime(date, QTime(9, 30))).startsWith(shown));
    EXPECT_TRUE(kvFormatDate(QDate()).isEmpty());

    QString input = shown;
    int position = 0;
    TkvDateValidator dates;
    EXPECT_EQ(dates.validate(input, position), QValidator::Acceptable);
    input = shown.left(3);
    EXPECT_EQ(dates.validate(input, position), QValidator::Intermediate) << input.toStdString();
    input = QStringLiteral("1?2");
    EXPECT_EQ(dates.validate(input, position), QValidator::Invalid);
}

TEST_P(LocaleTest, GridCellsShowDatesWithTheirCentury)
{
    MemTable table;
    table.AddColumn(QStringLiteral("ID"));
    table.AddColumn(QStringLiteral("Due"));
    table.AddColumn(QStringLiteral("Day"));
    table.AppendRow({QStringLiteral("1"), QDateTime(QDate(2024, 4, 1), QTime(9, 30)), QDate(2024, 4, 1)});
    TkvMemTableModel model;
    model.SetTable(table);
    const QString shown = kvFormatDate(QDate(2024, 4, 1));
    EXPECT_TRUE(model.index(0, 1).data().toString().startsWith(shown)) << model.index(0, 1).data().toString().toStdString();
    EXPECT_EQ(model.index(0, 2).data().toString(), shown);
}

TEST_P(LocaleTest, TypedDatesInEachLocale)
{
    const QDate date(2024, 4, 1);
    const QMap<QString, QStringList> typed{
        {QStringLiteral("C"), {QStringLiteral("1 Apr 2024"), QStringLiteral("1 Apr 24")}},
        {QStringLiteral("en_US"), {QStringLiteral("4/1/2024"), QStringLiteral("04/01/2024"), QStringLiteral("4/1/24")}},
        {QStringLiteral("de_DE"), {QStringLiteral("01.04.2024"), QStringLiteral("1.4.2024"), QStringLiteral("1.4.24")}},
    };
    for (const QString& text : typed.value(GetParam().name()))
        EXPECT_EQ(kvParseDate(text), date) << text.toStdString();
}

TEST_P(LocaleTest, ValidatorsStopWhatCanNeverBeANumber)
{
    const struct
    {
        QString Text;
        QValidator::State Decimal, Whole;
    } cases[] = {
        {QStringLiteral("1") + Group + QStringLiteral("234") + Mark + QStringLiteral("5"), QValidator::Acceptable,
         QValidator::Invalid},
        {QStringLiteral("1") + Group + QStringLiteral("234"), QValidator::Acceptable, QValidator::Acceptable},
        {QStringLiteral("1") + Group + QStringLiteral("23"), QValidator::Intermediate, QValidator::Intermediate},
        {QStringLiteral("12") + Group + QStringLiteral("5%"), QValidator::Invalid, QValidator::Invalid},
        {QStringLiteral("12") + Group + QStringLiteral("5") + Mark, QValidator::Invalid, QValidator::Invalid},
        {QStringLiteral("1") + Group + QStringLiteral("2345"), QValidator::Invalid, QValidator::Invalid},
        {QStringLiteral("-"), QValidator::Intermediate, QValidator::Intermediate},
        {QStringLiteral("(12"), QValidator::Intermediate, QValidator::Intermediate},
        {QString(), QValidator::Intermediate, QValidator::Intermediate},
        {QStringLiteral("12a"), QValidator::Invalid, QValidator::Invalid},
    };
    TkvNumberValidator decimal(false), whole(true);
    for (const auto& c : cases) {
        QString text = c.Text;
        int position = 0;
        EXPECT_EQ(decimal.validate(text, position), c.Decimal) << text.toStdString();
        EXPECT_EQ(whole.validate(text, position), c.Whole) << text.toStdString();
    }
}
