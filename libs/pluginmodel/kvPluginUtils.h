#pragma once

// The pricing functions of Quillmods: the float comparison, the cent
// rounding of the price calculation and the market-level rule.

#include "kvCurrency.h"

#include <QString>

// 0 when the two values differ by at most aDelta, 1 when aExtended1 is the
// greater, -1 when it is the smaller. The same function as Quillbase's
// (declared again here so that pricing code needs no widget headers).
int kvFloatCompare(long double aExtended1, long double aExtended2, long double aDelta);

// Quillbase's roundings to two and four decimals: halves away from zero.
long double kvRoundTo2(long double aValue);
long double kvRoundTo4(long double aValue);

// The cent rounding of the price calculation: the exact four-decimal amount
// brought to whole cents, a remainder of exactly half a cent going to the
// even cent. Not interchangeable with kvRoundTo2.
Currency kvRoundToCentsHalfEven(Currency aValue);

// aValue x aNumerator / aDenominator computed exactly and brought to four
// decimals, halves to even (aDenominator > 0). Used where the factor of a
// pricing rule is a ratio of whole numbers, so that binary floating point
// cannot cost a ten-thousandth.
Currency kvCurrencyMulDiv(Currency aValue, qint64 aNumerator, qint64 aDenominator);

// The market-level adjustment of an amount. With the first-generation range
// the level maps 1..100 onto -0.98..+1 times the amount (50: 0); otherwise
// below 50 it maps 0..50 onto -1..0 times the amount and above 50 it maps
// 50..100 onto 0..+3 times it.
Currency kvCalcMarketLevelAdjustment(qint32 aMarketLevel, Currency aTotal, bool aUseV1Range);

// "H:MM" of a number of minutes: whole hours, then the remaining minutes
// rounded to a whole minute (halves to even), two digits. 59.5 remaining
// minutes carry into the next hour, so the text never shows ":60".
QString kvMinutesToTimeDisplay(double aMinutes);
