/*
 * Names units, looks them up by text and converts values within one family. The enumeration's
 * ordinals carry the whole design: they index the text and factor tables, and each family is an
 * unbroken run of them, so a range check is enough to tell the family. Every conversion checks
 * both units first and then goes through Convert, which multiplies into the family's common unit
 * and out again. Names and abbreviations are compared in their translated form, except in
 * kvQ1UnitToQ2Unit, which has a fixed list of its own.
 */
#include "kvUnits.h"

#include "kvAssert.h"

#include <QCoreApplication>

// These are not the units the factor table below is built on: distance there goes through
// millimetres, area through square millimetres, volume through millilitres and travel through
// kilometres. Only seconds are the base in both places, so changing a constant here does not
// change a conversion.
const TQLUnit QLBaseDistanceUnit = euInches;
const TQLUnit QLBaseAreaUnit = euSqInches;
const TQLUnit QLBaseVolumeUnit = euOunces;
const TQLUnit QLBaseTravelUnit = euMiles;
const TkvTimeUnit kvBaseTimeUnit = euSeconds;

namespace {

struct UnitText
{
    // The untranslated source text, which also serves as the lookup key in the "kvUnits"
    // translation context. Changing it detaches the existing translations.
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

// Indexed by TkvTimeUnit ordinal, with an empty entry for the unknown unit so that the other
// ordinals line up.
const UnitText cTimeTexts[kvTimeUnitCount] = {
    {"", ""},
    {QT_TRANSLATE_NOOP("kvUnits", "Hours"), QT_TRANSLATE_NOOP("kvUnits", "hrs")},
    {QT_TRANSLATE_NOOP("kvUnits", "Minutes"), QT_TRANSLATE_NOOP("kvUnits", "min")},
    {QT_TRANSLATE_NOOP("kvUnits", "Seconds"), QT_TRANSLATE_NOOP("kvUnits", "sec")},
};

QString TrUnits(const char* aText)
{
    // The unknown unit's entry is empty and gives an empty string without asking the translator.
    if (!*aText)
        return QString();
    return QCoreApplication::translate("kvUnits", aText);
}

// Both ends are included. Used for table bounds as well as for families, which works only while
// the units of a family stay adjacent in the enumeration.
bool InRange(int aValue, int aFirst, int aLast)
{
    return aValue >= aFirst && aValue <= aLast;
}

// The ordinal (from 1: 0 is the unknown unit) whose translated name or
// abbreviation is aText; 0 when none is.
template <std::size_t N>
int OrdinalOfText(const UnitText (&aTexts)[N], const char* UnitText::*aField, const QString& aText)
{
    // The comparison is exact, including letter case, and is made in the language in force at the
    // time of the call. A text written under another language may therefore not be found. If two
    // units had the same translation, the lower ordinal would win.
    for (std::size_t u = 1; u < N; ++u)
        if (TrUnits(aTexts[u].*aField) == aText)
            return int(u);
    return 0;
}

// Each unit's factor to its family's base unit (millimetre, kilometre,
// millilitre, square millimetre, cubic inch, second) and the reciprocal
// that converts back, both extended-precision constants: the reciprocal is
// 1 / factor worked out in decimal, not divided at run time, so that every
// conversion gives the same bits wherever it runs.
struct TFactor
{
    // Multiply by ToBase to reach the base unit and by FromBase to leave it. The two must be
    // changed together, or a value would not survive a conversion there and back.
    long double ToBase;
    long double FromBase;
};

// Indexed by TQLUnit ordinal; 0 for the unknown unit.
constexpr TFactor cUnitFactors[QLUnitCount] = {
    {0.0L, 0.0L},
    {25.4L, 0.039370078740157480314960630L},             // in
    {304.8L, 0.0032808398950131233595800525L},           // ft
    {914.4L, 0.0010936132983377077865266842L},           // yd
    {1.0L, 1.0L},                                        // mm
    {10.0L, 0.1L},                                       // cm
    {100.0L, 0.01L},                                     // dm
    {1000.0L, 0.001L},                                   // m
    {29.5735297L, 0.033814022544627129848487450L},       // oz
    {473.176475L, 0.0021133764099324675851647100L},      // pt
    {946.35295L, 0.0010566882049662337925823550L},       // qt
    {3785.4118L, 0.00026417205124155844814558880L},      // gal
    {1.0L, 1.0L},                                        // ml
    {1000.0L, 0.001L},                                   // l
    {1.609344L, 0.62137119223733396961743418L},          // mi
    {1.0L, 1.0L},                                        // km
    {645.16L, 0.0015500031000062000124000248L},          // sq in
    {92903.04L, 0.000010763910416709722308333507L},      // sq ft
    {836127.36L, 0.0000011959900463010802564815006L},    // sq yd
    {1.0L, 1.0L},                                        // sq mm
    {100.0L, 0.01L},                                     // sq cm
    {10000.0L, 0.0001L},                                 // sq dm
    {1000000.0L, 0.000001L},                             // sq m
    {1.0L, 1.0L},                                        // cu in
    {1728.0L, 0.00057870370370370370370370370L},         // cu ft
    {46656.0L, 0.000021433470507544581618655693L},       // cu yd
    {6.10237441e-5L, 16387.063998585429306688510L},      // cu mm
    {0.0610237441L, 16.387063998585429306688510L},       // cu cm
    {61.0237441L, 0.016387063998585429306688510L},       // cu dm
    {61023.7441L, 0.000016387063998585429306688510L},    // cu m
};

// Indexed by TkvTimeUnit ordinal.
constexpr TFactor cTimeFactors[kvTimeUnitCount] = {
    {1.0L, 1.0L},
    {3600.0L, 0.00027777777777777777777777778L},         // hr
    {60.0L, 0.016666666666666666666666667L},             // min
    {1.0L, 1.0L},                                        // sec
};

// To the base unit with the factor, back with the reciprocal; a factor of 1
// skips its step. Rounded to double once at the end.
double Convert(double aValue, const TFactor& aFrom, const TFactor& aTo)
{
    // For example, 2 feet to inches: 2 * 304.8 = 609.6 mm, then 609.6 * 0.03937... = 24. The step
    // between stays in long double so that the only rounding to double is the final one.
    long double v = aValue;
    if (aFrom.ToBase != 1.0L)
        v *= aFrom.ToBase;
    if (aTo.FromBase != 1.0L)
        v *= aTo.FromBase;
    return static_cast<double>(v);
}

// Marked noreturn because the callers go straight on to index the factor table; nothing after a
// failed check may run.
[[noreturn]] void Incompatible(const char* aFunction)
{
    throw EkvAssertionFailed(QStringLiteral("Attempt to convert incompatible units in ") + QLatin1String(aFunction),
                             QStringLiteral(__FILE__));
}

} // namespace

QString QLGetQLUnitName(TQLUnit aUnit)
{
    // The unit may be an ordinal cast to the enumeration, so it is checked before it indexes the
    // table. A value out of range gives an empty string, as euUnknown does.
    return InRange(aUnit, 0, QLUnitCount - 1) ? TrUnits(cUnitTexts[aUnit].Name) : QString();
}

QString QLGetQLUnitAbbreviation(TQLUnit aUnit)
{
    return InRange(aUnit, 0, QLUnitCount - 1) ? TrUnits(cUnitTexts[aUnit].Abbr) : QString();
}

TQLUnit QLGetQLUnitFromName(const QString& aName)
{
    // An unmatched name gives ordinal 0, which is euUnknown, so the caller has to test for that;
    // nothing is thrown.
    return TQLUnit(OrdinalOfText(cUnitTexts, &UnitText::Name, aName));
}

TQLUnit QLGetQLUnitFromAbbreviation(const QString& aAbbreviation)
{
    return TQLUnit(OrdinalOfText(cUnitTexts, &UnitText::Abbr, aAbbreviation));
}

TQLUnit QLGetSquareUnitFor(TQLUnit aUnit)
{
    // Works by offset, because the area units repeat the order of the distance units: euFeet (2)
    // gives 16 + (2 - 1) = 17, euSqFeet. A unit added to one family needs its counterpart at the
    // same place in the other. Anything but a distance unit gives euUnknown.
    return InRange(aUnit, euInches, euMeters) ? TQLUnit(euSqInches + (aUnit - euInches)) : euUnknown;
}

TQLUnit QLGetCubicUnitFor(TQLUnit aUnit)
{
    // The same offset into the cubic units: euCentimeters (5) gives 23 + (5 - 1) = 27,
    // euCubicCentimeters.
    return InRange(aUnit, euInches, euMeters) ? TQLUnit(euCubicInches + (aUnit - euInches)) : euUnknown;
}

QString kvGetTimeUnitName(TkvTimeUnit aUnit)
{
    // Checked against the time units' own count, since their ordinals start again from 0 and
    // overlap those of TQLUnit.
    return InRange(aUnit, 0, kvTimeUnitCount - 1) ? TrUnits(cTimeTexts[aUnit].Name) : QString();
}

QString kvGetTimeUnitAbbreviation(TkvTimeUnit aUnit)
{
    return InRange(aUnit, 0, kvTimeUnitCount - 1) ? TrUnits(cTimeTexts[aUnit].Abbr) : QString();
}

TkvTimeUnit kvGetTimeUnitFromName(const QString& aName)
{
    // As with the other units, a text that matches nothing gives ordinal 0, here euUnknownTime.
    return TkvTimeUnit(OrdinalOfText(cTimeTexts, &UnitText::Name, aName));
}

TkvTimeUnit kvGetTimeUnitFromAbbreviation(const QString& aAbbreviation)
{
    return TkvTimeUnit(OrdinalOfText(cTimeTexts, &UnitText::Abbr, aAbbreviation));
}

TQLUnit kvQ1UnitToQ2Unit(const QString& aText)
{
    // These texts are fixed English and are not translated, so the result does not depend on the
    // program's language. They must be written in lower case, because the input is lowered before
    // it is compared.
    struct Entry { const char* Text; TQLUnit Unit; };
    // Only the spellings listed here match; "cm", for one, gives euUnknown. "4-liter" maps to
    // plain liters, so the 4 is not carried into the result.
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
    // Both units must be distances. The check comes before the table is indexed, so an ordinal
    // outside the enumeration throws as well.
    if (!InRange(aFrom, euInches, euMeters) || !InRange(aTo, euInches, euMeters))
        Incompatible("QLConvertDistance");
    return Convert(aValue, cUnitFactors[aFrom], cUnitFactors[aTo]);
}

double QLConvertTravel(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    // Travel is a family apart from distance, so miles to feet is refused here. 10 miles to
    // kilometers is 10 * 1.609344 = 16.09344, and the second step is skipped because kilometers
    // are the base.
    if (!InRange(aFrom, euMiles, euKilometers) || !InRange(aTo, euMiles, euKilometers))
        Incompatible("QLConvertTravel");
    return Convert(aValue, cUnitFactors[aFrom], cUnitFactors[aTo]);
}

double QLConvertVolume(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    // Liquid measures only; cubic units belong to QLConvertCubic, and no function here converts
    // between the two.
    if (!InRange(aFrom, euOunces, euLiters) || !InRange(aTo, euOunces, euLiters))
        Incompatible("QLConvertVolume");
    return Convert(aValue, cUnitFactors[aFrom], cUnitFactors[aTo]);
}

double QLConvertArea(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    // Tested before the family check, so an unknown unit gives 0 even when the other unit is not
    // an area. The other conversions throw for euUnknown.
    if (aFrom == euUnknown || aTo == euUnknown)
        return 0.0;
    if (!InRange(aFrom, euSqInches, euSqMeters) || !InRange(aTo, euSqInches, euSqMeters))
        Incompatible("QLConvertArea");
    return Convert(aValue, cUnitFactors[aFrom], cUnitFactors[aTo]);
}

double QLConvertCubic(double aValue, TQLUnit aFrom, TQLUnit aTo)
{
    // 2 cubic feet to cubic inches is 2 * 1728 = 3456; cubic inches are the base here, so nothing
    // more is multiplied.
    if (!InRange(aFrom, euCubicInches, euCubicMeters) || !InRange(aTo, euCubicInches, euCubicMeters))
        Incompatible("QLConvertCubic");
    return Convert(aValue, cUnitFactors[aFrom], cUnitFactors[aTo]);
}

double kvConvertTime(double aValue, TkvTimeUnit aFrom, TkvTimeUnit aTo)
{
    // Also keeps euUnknownTime out, although its table entry holds a factor of 1 and would pass
    // the value through unchanged. 1.5 hours to minutes is 1.5 * 3600 = 5400 seconds, then 5400 /
    // 60 = 90.
    if (!InRange(aFrom, euHours, euSeconds) || !InRange(aTo, euHours, euSeconds))
        Incompatible("QLConvertTime");
    return Convert(aValue, cTimeFactors[aFrom], cTimeFactors[aTo]);
}
