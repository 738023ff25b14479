#pragma once

// Numbers and money as the windows show them, in the user's locale. A
// display format has up to three sections, "positive;negative;zero":
//   0  a digit, or 0 where the number has none
//   #  a digit, or nothing
//   .  the decimal separator (the number of 0 and # after it are the least
//      and the most decimals; the value is rounded half away from zero)
//   ,  anywhere before the decimal separator: digits in groups of three
//   $  the user's currency sign, on the side and with the spacing the
//      locale gives it ("$,0.00" shows "$1,234.50" in the United States and
//      "1.234,50 €" in Germany); the section's digits are then the locale's
//      own and "," groups them as the locale groups an amount ("₹12,34,567.25"
//      in India), so that "$,0.00" writes what kvCurrencyString writes
//   'x' or "x"  literal text; any other character is literal too.
// A negative value shown with the negative section loses its sign; without
// one, the positive section shows it with a minus, or, where it carries the
// currency sign, in the locale's negative currency pattern, as
// kvCurrencyString writes it ("($1,234.50)", "-1.234,50 €"). A value that
// rounds to zero takes the zero section, or the positive one.
//
// Money is formatted from its exact ten-thousandths; a floating value from
// the shortest decimal text that reads back to it (2.675 is 2.675 here).

#include "kvCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Money in grids: at least two decimals, up to four, negatives in brackets.
inline constexpr char kvMoneyDisplayFormat[] = ",0.00##;(,0.00##)";
// A document's totals: to the cent, halves away from zero as the printouts
// round them, negatives in brackets; the amount itself keeps its four decimals.
inline constexpr char kvCentsDisplayFormat[] = ",0.00;(,0.00)";
// Two decimals, negatives in brackets.
inline constexpr char kvTwoDecimalsDisplayFormat[] = "0.00;(0.00)";
// A percentage (a plain number: 12.5 is 12.5 %).
inline constexpr char kvPercentDisplayFormat[] = "0.00%";

QString kvFormatFloat(const QString& aFormat, double aValue, const QLocale& aLocale = QLocale());
QString kvFormatCurrency(const QString& aFormat, const Currency& aValue, const QLocale& aLocale = QLocale());

// What a user typed in a field shown with a display format: blanks round
// it, a sign or brackets for negatives and a trailing "%" are accepted, and
// group separators only in whole groups of three before the decimal mark
// ("1,234.5" in en_US, "1.234,5" in de_DE; "12,5" is no number in en_US
// and "12.5" none in de_DE, so that the other convention's decimal mark is
// never dropped). One reading for every field, grid cell and validator.
enum class TkvTypedState {
    Number,    // a whole number: Plain holds it
    Unfinished, // could still become one as the user goes on typing
    Invalid,   // can never become one
};
struct TkvTypedNumber
{
    TkvTypedState State = TkvTypedState::Invalid;
    // "-1234.5": ASCII digits, "." as the decimal mark, a leading "-".
    QString Plain;
    // The group separator stands where no whole group of three can.
    bool Misgrouped = false;
    bool HasFraction() const { return Plain.contains(QLatin1Char('.')); }
};
TkvTypedNumber kvReadTypedNumber(const QString& aText, const QLocale& aLocale = QLocale());
// Why a text is no value of that kind (aWhat: "number", "amount" or "whole
// number"), in words for the user; empty when it is one.
QString kvTypedNumberFault(const QString& aText, const char* aWhat, const QLocale& aLocale = QLocale());

std::optional<double> kvParseDisplayFloat(const QString& aText, const QLocale& aLocale = QLocale());
std::optional<Currency> kvParseDisplayCurrency(const QString& aText, const QLocale& aLocale = QLocale());
// A display format whose literal text a typed value may carry back (signs,
// brackets, "%" and blanks only; no currency sign), so a field shown with it
// can be edited.
bool kvFormatReadsBack(const QString& aFormat);

// What a user typed as a date: the date as the windows show it (kvDateFormat
// of kvUtils.h), with four digits for the year
// (one or two for day and month), or with two, read as the year within 80
// years before and 20 after today's; also ISO 8601 ("2024-04-01"). An
// invalid date for any other text (an empty one included).
QDate kvParseDate(const QString& aText, const QLocale& aLocale = QLocale());
