#include "kvPluginMaterials.h"

#include "kvPluginSettings.h"
#include "kvUnits.h"

Currency kvAreaAmount(double aSqIn, double aPerSqIn)
{
    return Currency::FromDouble(static_cast<long double>(aSqIn) * aPerSqIn);
}

double kvLiquidMLPerSqIn(TkvpboLiquidItem* aLiquid)
{
    const double coverage = aLiquid->Coverage()->ValueAsUnit(euSqInches);
    if (coverage <= 0)
        return 0;
    return aLiquid->Volume()->ValueAsUnit(euMilliliters) / coverage;
}

std::optional<double> kvPrintSpeedSqInPerMinute(TkvpboPrintSpeed* aSpeed)
{
    if (!aSpeed)
        return 0.0;
    const double perHour = QLConvertArea(aSpeed->Speed(), aSpeed->SqUnitsPerHr(), euSqInches);
    if (!(perHour > aSpeed->Speed()))
        return std::nullopt;
    return perHour / 60;
}

Currency kvPrinterProductionLabor(Currency aLabor, double aPrintingMinutes, IkvLaborRate* aProductionRate,
                                  TkvpboPrinter* aPrinter)
{
    if (!(aPrintingMinutes > 0) || !aProductionRate)
        return aLabor;
    TkvIntfPtr<IkvLaborRate> machineRate;
    if (auto machine = aPrinter->Machine())
        machineRate = machine->_GetLaborRate();
    if (!machineRate)
        return aLabor;
    const long double minutes = aPrintingMinutes;
    return aLabor - aProductionRate->GetRatePerMinute() * minutes + machineRate->GetRatePerMinute() * minutes;
}

QString kvFixedText(double aValue)
{
    return QString::number(aValue, 'f', 2);
}
