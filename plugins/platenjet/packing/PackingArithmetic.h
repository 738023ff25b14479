#pragma once

// Quotients and comparisons of lengths that are exact in decimal must not
// lose a unit to binary floating point: 1.2 / 0.4 is 2.9999999999999996 in
// doubles, yet a 1.2 m side holds three 0.4 m pieces. These helpers allow a
// relative slack of one part in a billion, far below any real measurement.

class IPiece;

namespace PackingArithmetic {

constexpr double cRelativeSlack = 1e-9;

// trunc(aValue), counting a value within the slack below a whole number as
// that whole number. Negative values truncate towards zero.
double TruncTolerant(double aValue);

// trunc(aNumerator / aDenominator) as a count, clamped to [0, INT_MAX];
// aDenominator must be positive.
int CountFits(double aNumerator, double aDenominator);

// a >= b and a > b with the slack.
bool AtLeast(double a, double b);
bool Exceeds(double a, double b);

// trunc(aCovered / aTotal * 10000) / 100: a percentage truncated to two
// decimals; 0 when aTotal is not positive.
double EfficiencyPercent(double aCovered, double aTotal);

// Throws EPackingError unless the piece's margin box has a positive, finite
// size in both directions.
void CheckPieceBox(const IPiece* aPiece);

} // namespace PackingArithmetic
