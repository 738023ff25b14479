#pragma once

// Decimal rounding of binary floating values: rounds to a number of decimal
// places under one of ten rules, treating a value that lies within a given
// relative error of a tie as the tie. Computes in x86-64 extended precision
// (long double), so that the representation error of a double such as
// 2.675 (stored slightly below) does not decide the result.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

// The rounding rule. Stored and shown by ordinal: never reorder.
enum tDecimalRoundingCtrl : int {
    drNone = 0,     // no rounding
    drHalfEven = 1, // nearest, ties to the even number (bankers')
    drHalfPos = 2,  // nearest, ties toward positive
    drHalfNeg = 3,  // nearest, ties toward negative
    drHalfDown = 4, // nearest, ties toward zero
    drHalfUp = 5,   // nearest, ties away from zero
    drRndNeg = 6,   // toward negative (floor)
    drRndPos = 7,   // toward positive (ceiling)
    drRndDown = 8,  // toward zero (truncate)
    drRndUp = 9,    // away from zero
};

constexpr int DecimalRoundingCtrlCount = 10;

struct TDecimalRoundingCtrlStr
{
    const char* Abbr; // at most 9 characters
    const char* Dscr; // at most 59 characters
};

// Abbreviation and description of every rule, indexed by ordinal.
extern const TDecimalRoundingCtrlStr DecimalRoundingCtrlStrs[DecimalRoundingCtrlCount];

// The relative errors that match one unit in the last place of each
// precision.
constexpr double DecimalRoundingSglMaxRelErr = 2.942979335765625e-7;
constexpr double DecimalRoundingDblMaxRelErr = 5.481726184209375e-16;
constexpr double DecimalRoundingExtMaxRelErr = 2.676624113359375e-19;

// Rounds aValue to aNDFD decimal places (negative: to tens, hundreds ...)
// under aCtrl. A NaN, an infinity or drNone returns the value unchanged; a
// result of zero has the sign of aValue.
// aMaxRelErr must be positive (assertion failure otherwise).
long double DecimalRound(long double aValue, int aNDFD, double aMaxRelErr, tDecimalRoundingCtrl aCtrl = drHalfEven);

long double DecimalRoundSgl(float aValue, int aNDFD, tDecimalRoundingCtrl aCtrl = drHalfEven);
long double DecimalRoundDbl(double aValue, int aNDFD, tDecimalRoundingCtrl aCtrl = drHalfEven);
long double DecimalRoundExt(long double aValue, int aNDFD, tDecimalRoundingCtrl aCtrl = drHalfEven);

// True for a NaN or an infinity (a non-zero value whose exponent bits are
// all set).
bool IsNAN(float aValue);
bool IsNAN(double aValue);
bool IsNAN(long double aValue);

// The machine epsilon of single, double and extended precision.
void CalcEpsValues(double& aSglEps, double& aDblEps, double& aExtEps);

// The current x87 control word (0 where the processor has no x87 unit).
quint16 GetX87CW();

// True when the x87 unit computes in extended precision, rounds to nearest
// and masks the precision exception, which the rounding above relies on.
bool IsFpuCwOkForRounding();

// Clears aList and fills it with the ten abbreviations, each paired with
// its ordinal. aList must be given (assertion failure otherwise).
void LoadDecimalRoundingCtrlAbbrs(QList<std::pair<QString, int>>* aList);
