#pragma once

// Numbers and money as the windows show them, in the user's locale. A
// display format has up to three sections, "positive;negative;zero":
//   0  a digit, or 0 where the number has none
//   #  a digit, or nothing
//   .  the decimal separator (the number of 0 and # after it are the least
//      and the most decimals; the value is rounded half away from zero)
//   ,  anywhere before the decimal separator: digits in groups of three
//   'x' or "x"  literal text; any other character is literal too.
// A negative value shown with the negative section loses its sign; without
// one, the positive section shows it with a minus. A value that rounds to
// zero takes the zero section, or the positive one.
//
// Money is formatted from its exact ten-thousandths; a floating value from
// the shortest decimal text that reads back to it (2.675 is 2.675 here).

#include "kvCurrency.h"

#include <QLocale>
#include <QString>

#include <optional>

// Money in grids: at least two decimals, up to four, negatives in brackets.
inline constexpr char kvMoneyDisplayFormat[] = ",#.00##;(,#.00##)";
// Two decimals, negatives in brackets.
inline constexpr char kvTwoDecimalsDisplayFormat[] = "0.00;(0.00)";
// A percentage (a plain number: 12.5 is 12.5 %).
inline constexpr char kvPercentDisplayFormat[] = "0.00%";

QString kvFormatFloat(const QString& aFormat, double aValue, const QLocale& aLocale = QLocale());
QString kvFormatCurrency(const QString& aFormat, const Currency& aValue, const QLocale& aLocale = QLocale());

// What a user typed in a field shown with a display format: group
// separators, a sign or brackets for negatives, a trailing "%" and blanks
// are accepted. Nothing for any other text.
std::optional<double> kvParseDisplayFloat(const QString& aText, const QLocale& aLocale = QLocale());
std::optional<Currency> kvParseDisplayCurrency(const QString& aText, const QLocale& aLocale = QLocale());
