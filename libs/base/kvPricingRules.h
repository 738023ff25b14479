#pragma once

// The pricing rules that the program and the pricing plug-ins both apply to
// a line's cost breakdown and quantity discount. Each rule lives here once:
// the program's breakdown and quantity discount and the plug-ins' wrappers
// of them call these, so that the two sides cannot come to different
// figures for the same input.

#include "kvCurrency.h"

#include <QtGlobal>

// The part of a labour amount that counts as profit: aProfitLaborPercent
// percent of it, from the exact values, rounded once to four decimals,
// halves to even (30 % of 0.0005 is 0.0002).
Currency kvLaborProfitShare(Currency aLabor, double aProfitLaborPercent);

// The rest of the labour amount: its overhead.
Currency kvLaborOverhead(Currency aLabor, double aProfitLaborPercent);

// The profit's share of the price (aExpense + aProfit) as a whole percent,
// halves to even, never below 0; 0 for a price of 0. A share beyond the
// integer range (a price of a few ten-thousandths against a large profit)
// is the largest whole percent the integer holds.
qint32 kvProfitPercentage(Currency aProfit, Currency aExpense);

// The percentage that a quantity discount of aDiscountPerNumPieces percent
// for every aNumPieces pieces, at most aMaxDiscount, gives aQuantity:
// steps = the whole pieces / aNumPieces, truncated; the result is
// aDiscountPerNumPieces x steps, or aMaxDiscount when that is less.
// - One piece (within 0.0001) gets none, nor does any quantity when
//   aNumPieces is not positive, nor a quantity that is not a number.
// - Quantities are entered in decimal: one that lies within a billionth
//   (relative) below a whole number counts as that number, so that binary
//   floating point takes no piece away (0.3 / 0.1, 2.9999999999999996,
//   is 3 pieces).
// - A negative quantity (pieces taken back) gets the discount of its
//   magnitude: a return of 12 is credited at the price a sale of 12 had,
//   never with a surcharge nor with more than was charged.
double kvQuantityDiscountPercent(double aQuantity, qint32 aNumPieces, double aDiscountPerNumPieces,
                                 double aMaxDiscount);
