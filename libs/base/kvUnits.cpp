#include "kvUnits.h"

#include "kvAssert.h"

#include <QCoreApplication>

const TQLUnit QLBaseDistanceUnit = euInches;
const TQLUnit QLBaseAreaUnit = euSqInches;
const TQLUnit QLBaseVolumeUnit = euOunces;
const TQLUnit QLBaseTravelUnit = euMiles;
const TkvTimeUnit kvBaseTimeUnit = euSeconds;

namespace {

struct UnitText
{
    const char* Name;
    const char* Abbr;
};

// Indexed by ordinal; translated at call time.
const UnitText cUnitTexts[QLUnitCount] = {
    {"", ""},
    {QT_TRANSLATE_NOOP("kvUnits", "Inches"), QT_TRANSLATE_NOOP("kvUnits", "in")},
    {QT_TRANSLATE_NOOP("kvUnits", "Feet"), QT_TRANSLATE_NOOP("kvUnits", "ft")},
    {QT_TRANSLATE_NOOP("kvUnits", "Yards"), QT_TRANSLATE_NOOP("kvUnits", "yds")},
    {QT_TRANSLATE_NOOP("kvUnits", "Millimeters"), QT_TRANSLATE_NOOP("kvUnits", "mm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Centimeters"), QT_TRANSLATE_NOOP("kvUnits", "cm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Decimeters"), QT_TRANSLATE_NOOP("kvUnits", "dm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Meters"), QT_TRANSLATE_NOOP("kvUnits", "m")},
    {QT_TRANSLATE_NOOP("kvUnits", "Ounces"), QT_TRANSLATE_NOOP("kvUnits", "oz")},
    {QT_TRANSLATE_NOOP("kvUnits", "Pints"), QT_TRANSLATE_NOOP("kvUnits", "pts")},
    {QT_TRANSLATE_NOOP("kvUnits", "Quarts"), QT_TRANSLATE_NOOP("kvUnits", "qts")},
    {QT_TRANSLATE_NOOP("kvUnits", "Gallons"), QT_TRANSLATE_NOOP("kvUnits", "gal")},
    {QT_TRANSLATE_NOOP("kvUnits", "Milliliters"), QT_TRANSLATE_NOOP("kvUnits", "ml")},
    {QT_TRANSLATE_NOOP("kvUnits", "Liters"), QT_TRANSLATE_NOOP("kvUnits", "l")},
    {QT_TRANSLATE_NOOP("kvUnits", "Miles"), QT_TRANSLATE_NOOP("kvUnits", "mi")},
    {QT_TRANSLATE_NOOP("kvUnits", "Kilometers"), QT_TRANSLATE_NOOP("kvUnits", "km")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Inches"), QT_TRANSLATE_NOOP("kvUnits", "Sq. in")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Feet"), QT_TRANSLATE_NOOP("kvUnits", "Sq. ft")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Yards"), QT_TRANSLATE_NOOP("kvUnits", "Sq. yds")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Millimeters"), QT_TRANSLATE_NOOP("kvUnits", "Sq. mm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Centimeters"), QT_TRANSLATE_NOOP("kvUnits", "Sq. cm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Decimeters"), QT_TRANSLATE_NOOP("kvUnits", "Sq. dm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Square Meters"), QT_TRANSLATE_NOOP("kvUnits", "Sq. m")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Inches"), QT_TRANSLATE_NOOP("kvUnits", "Cu. in")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Feet"), QT_TRANSLATE_NOOP("kvUnits", "Cu. ft")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Yards"), QT_TRANSLATE_NOOP("kvUnits", "Cu. yds")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Millimeters"), QT_TRANSLATE_NOOP("kvUnits", "Cu. mm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Centimeters"), QT_TRANSLATE_NOOP("kvUnits", "Cu. cm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Decimeters"), QT_TRANSLATE_NOOP("kvUnits", "Cu. dm")},
    {QT_TRANSLATE_NOOP("kvUnits", "Cubic Meters"), QT_TRANSLATE_NOOP("kvUnits", "Cu. m")},
};

const UnitText cTimeTexts[kvTimeUnitCount] = {
    {"", ""},
    {QT_TRANSLATE_NOOP("kvUnits", "Hours"), QT_TRANSLATE_NOOP("kvUnits", "hrs")},
    {QT_TRANSLATE_NOOP("kvUnits", "Minutes"), QT_TRANSLATE_NOOP("kvUnits", "min")},
    {QT_TRANSLATE_NOOP("kvUnits", "Seconds"), QT_TRANSLATE_NOOP("kvUnits", "sec")},
};

QString Tr(const char* aText)
{
    if (!*aText)
        return QString();
    return QCoreApplication::translate("kvUnits", aText);
}

bool InRange(int aValue, int aFirst, int aLast)
{
    return aValue >= aFirst && aValue <= aLast;
}

// The ordinal (from 1: 0 is the unknown unit) whose translated name or
// abbreviation is aText; 0 when none is.
template <std::size_t N>
int OrdinalOfText(const UnitText (&aTexts)[N], const char* UnitText::*aField, const QString& aText)
{
    for (std::size_t u = 1; u < N; ++u)
        if (Tr(aTexts[u].*aField) == aText)
            return int(u);
    return 0;
}

// Factors to each family's base unit, in extended precision.
long double DistanceFactor(TQLUnit u)
{
    switch (u) {
    case euInches: return 25.4L;
    case euFeet: return 304.8L;
    case euYards: return 914.4L;
    case euMillimeters: return 1.0L;
    case euCentimeters: return 10.0L;
    case euDecimeters: return 100.0L;
    case euMeters: return 1000.0L;
    default: return 0.0L;
    }
}

long double TravelFactor(TQLUnit u)
{
    return u == euMiles ? 1.609344L : 1.0L;
}

long double VolumeFactor(TQLUnit u)
{
    switch (u) {
    case euOunces: return 29.5735297L;
    case euPints: return 473.176475L;
    case euQuarts: return 946.35295L;
    case euGallons: return 3785.4118L;
    case euMilliliters: return 1.0L;
    case euLiters: return 1000.0L;
    default: return 0.0L;
    }
}

long double AreaFactor(TQLUnit u)
{
    switch (u) {
    case euSqInches: return 645.16L;
    case euSqFeet: return 92903.04L;
    case euSqYards: return 836127.36L;
    case euSqMillimeters: return 1.0L;
    case euSqCentimeters: return 100.0L;
    case euSqDecimeters: return 10000.0L;
    case euSqMeters: return 1000000.0L;
    default: return 0.0L;
    }
}

long double CubicFactor(TQLUnit u)
{
    switch (u) {
    case euCubicInches: return 1.0L;
    case euCubicFeet: return 1728.0L;
    case euCubicYards: return 46656.0L;
    case euCubicMillimeters: return 6.10237441e-5L;
    case euCubicCentimeters: return 0.0610237441L;
    case euCubicDecimeters: return 61.0237441L;
    case euCubicMeters: return 61023.7441L;
    default: return 0.0L;
    }
}

long double TimeFactor(TkvTimeUnit u)
{
    switch (u) {
    case euHours: return 3600.0L;
    case euMinutes: return 60.0L;
    default: return 1.0L;
    }
}

// To the base unit with the factor, back with its reciprocal; a factor of 1
// skips its step. Rounded to double once at the end.
double Convert(double aValue, long double aFromFactor, long double aToFactor)
{
    long double v = aValue;
    if (aFromFactor != 1.0L)
        v *= aFromFactor;
    if (aToFactor != 1.0L)
        v *= 1.0L / aToFactor;
    return static_cast<double>(v);
}

[[noreturn]] void Incompatible(const char* aFunction)
{
    throw EkvAssertionFailed(QStringLiteral("Attempt to convert incompatible units in ") + QLatin1String(aFunction),
                             QStringLiteral(__FILE__));
}

} // namespace

QString QLGetQLUnitName(TQLUnit aUnit)
{
    return InRange(aUnit, 0, QLUnitCount - 1) ? Tr(cUnitTexts[aUnit].Name) : QString();
}

QString QLGetQLUnitAbbreviation(TQLUnit aUnit)
{
    return InRange(aUnit, 0, QLUnitCount - 1) ? Tr(cUnitTexts[aUnit].Abbr) : QString();
}

TQLUnit QLGetQLUnitFromName(const QString& aName)
{
    return TQLUnit(OrdinalOfText(cUnitTexts, &UnitText::Name, aName));
}

TQLUnit QLGetQLUnitFromAbbreviation(const QString& aAbbreviation)
{
    return TQLUnit(OrdinalOfText(cUnitTexts, &UnitText::Abbr, aAbbreviation));
}

TQLUnit QLGetSquareUnitFor(TQLUnit aUnit)
{
    return InRange(aUnit, euInches, euMeters) ? TQLUnit(euSqInches + (aUnit - euInches)) : euUnknown;
}

TQLUnit QLGetCubicUnitFor(TQLUnit aUnit)
{
    return InRange(aUnit, euInches, euMeters) ? TQLUnit(euCubicInches + (aUnit - euInches)) : euUnknown;
}

QString kvGetTimeUnitName(TkvTimeUnit aUnit)
{
    return InRange(aUnit, 0, kvTimeUnitCount - 1) ? Tr(cTimeTexts[aUnit].Name) : QString();
}

QString kvGetTimeUnitAbbreviation(TkvTimeUnit aUnit)
{
    return InRange(aUnit, 0, kvTimeUnitCount - 1) ? Tr(cTimeTexts[aUnit].Abbr) : QString();
}

TkvTimeUnit kvGetTimeUnitFromName(const QString& aName)
{
    return TkvTimeUnit(OrdinalOfText(cTimeTexts, &UnitText::Name, aName));
}

TkvTimeUnit kvGetTimeUnitFromAbbreviation(const QString& aAbbreviation)
{
    return TkvTimeUnit(OrdinalOfText(cTimeTexts, &UnitText::Abbr, aAbbreviation));
}

TQLUnit kvQ1UnitToQ2Unit(const QString& aText)
{
    struct Entry { const char* Text; TQLUnit Unit; };
    static const Entry cMap[] = {
        {"in", euInches}, {"inches", euInches},
        {"ft", euFeet}, {"feet", euFeet},
        {"yd", euYards}, {"yds", euYards}, {"yards", euYards},
        {"mm", euMillimeters}, {"millimeters", euMillimeters},
        {"meters", euMeters},
        {"oz", euOunces},
        {"quart", euQuarts},
        {"gallon", euGallons},
        {"ml", euMilliliters},
        {"liter", euLiters}, {"4-liter", euLiters},
    };
    const QString text = aText.toLower();
    for (const Entry& e : cMap)
        if (text == QLatin1String(e.Text))
            return e.Unit;
    return euUnknown;
}

double QLConvertDistance(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    if (!InRange(aFrom, euInches, euMeters) || !InRange(aTo, euInches, euMeters))
        Incompatible("QLConvertDistance");
    return Convert(aValue, DistanceFactor(aFrom), DistanceFactor(aTo));
}

double QLConvertTravel(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    if (!InRange(aFrom, euMiles, euKilometers) || !InRange(aTo, euMiles, euKilometers))
        Incompatible("QLConvertTravel");
    return Convert(aValue, TravelFactor(aFrom), TravelFactor(aTo));
}

double QLConvertVolume(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    if (!InRange(aFrom, euOunces, euLiters) || !InRange(aTo, euOunces, euLiters))
        Incompatible("QLConvertVolume");
    return Convert(aValue, VolumeFactor(aFrom), VolumeFactor(aTo));
}

double QLConvertArea(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    if (aFrom == euUnknown || aTo == euUnknown)
        return 0.0;
    if (!InRange(aFrom, euSqInches, euSqMeters) || !InRange(aTo, euSqInches, euSqMeters))
        Incompatible("QLConvertArea");
    return Convert(aValue, AreaFactor(aFrom), AreaFactor(aTo));
}

double QLConvertCubic(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    if (!InRange(aFrom, euCubicInches, euCubicMeters) || !InRange(aTo, euCubicInches, euCubicMeters))
        Incompatible("QLConvertCubic");
    return Convert(aValue, CubicFactor(aFrom), CubicFactor(aTo));
}

double kvConvertTime(double aValue, TkvTimeUnit aFrom, TkvTimeUnit aTo)
{
    if (!InRange(aFrom, euHours, euSeconds) || !InRange(aTo, euHours, euSeconds))
        Incompatible("QLConvertTime");
    return Convert(aValue, TimeFactor(aFrom), TimeFactor(aTo));
}
