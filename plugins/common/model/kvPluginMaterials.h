#pragma once

// Material and machine arithmetic shared by the pricing plug-ins' line
// items: an area priced per square inch, a liquid's millilitres per square
// inch of coverage, a print speed in square inches per minute, and the
// labour of a job whose printing minutes are charged at the printer's own
// machine rate.

#include "kvCurrency.h"
#include "kvPluginListMembers.h"

#include <QString>

#include <optional>

class IkvLaborRate;
class TkvpboPrintSpeed;

// aSqIn x aPerSqIn, the exact product rounded once to four decimals.
Currency kvAreaAmount(double aSqIn, double aPerSqIn);

// Millilitres of the liquid per square inch it covers; 0 when it covers
// nothing.
double kvLiquidMLPerSqIn(TkvpboLiquidItem* aLiquid);

// The print speed converted to square inches per minute: 0 without a speed;
// nothing when the speed fails the check that a rate in its square unit is
// larger than the bare number (a speed of 0, or a unit of square inches).
std::optional<double> kvPrintSpeedSqInPerMinute(TkvpboPrintSpeed* aSpeed);

// The production labour with its printing part charged at the printer's
// machine rate: aLabor - P x the production rate + P x the machine rate,
// each product in the money type. Unchanged without printing minutes or
// without a machine rate.
Currency kvPrinterProductionLabor(Currency aLabor, double aPrintingMinutes, IkvLaborRate* aProductionRate,
                                  TkvpboPrinter* aPrinter);

// A figure with two decimals and a "." separator, as details and
// manifests write them.
QString kvFixedText(double aValue);
