#pragma once

// How reports print unit prices, quantities and percentages; prices always from the exact
// money type, never through a floating value. Amounts and dates print as
// every window shows them (kvCurrencyString and kvFormatDate of kvUtils.h).

#include "kvCurrency.h"

#include <QString>

// The amount rounded to whole cents, a remainder of exactly half a cent
// going away from zero.
Currency kvReportRoundToCents(Currency aValue);

// A unit price: two decimals when it has no more than two, else four;
// grouped, without the currency sign ("12.50", "12.3450").
QString kvReportEachPrice(Currency aValue);

// A quantity with aDecimals decimals, grouped.
QString kvReportQuantity(double aValue, int aDecimals = 2);

// A percentage as a report's "%f%%" prints it: a plain number with two
// decimals and the user's decimal mark, never grouped, then the percent
// sign ("7.25%", "1234.50%"; "7,25%" in German).
QString kvReportPercentage(double aValue);
