#pragma once

// How reports print amounts: always from the exact money type, never
// through a floating value.

#include "kvCurrency.h"

#include <QDate>
#include <QString>

// The amount rounded to whole cents, a remainder of exactly half a cent
// going away from zero.
Currency kvReportRoundToCents(Currency aValue);

// The currency format with two decimals: the currency sign, grouped whole
// units and two decimals, the minus sign in front ("-$1,234.57").
QString kvReportMoney(Currency aValue);

// A unit price: two decimals when it has no more than two, else four;
// grouped, without the currency sign ("12.50", "12.3450").
QString kvReportEachPrice(Currency aValue);

// A quantity with aDecimals decimals, grouped.
QString kvReportQuantity(double aValue, int aDecimals = 2);

// A date as the reports show it: the short format with a four-digit year.
QString kvReportDate(const QDate& aDate);
