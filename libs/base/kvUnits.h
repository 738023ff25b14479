#pragma once

// Units of measure and of time: names, abbreviations and the conversions
// within one family. A measure stores its unit as the ordinal of TQLUnit.

#include <QString>

#include <bitset>
#include <initializer_list>

enum TQLUnit : int {
    euUnknown = 0,
    // distance
    euInches = 1,
    euFeet = 2,
    euYards = 3,
    euMillimeters = 4,
    euCentimeters = 5,
    euDecimeters = 6,
    euMeters = 7,
    // volume
    euOunces = 8,
    euPints = 9,
    euQuarts = 10,
    euGallons = 11,
    euMilliliters = 12,
    euLiters = 13,
    // travel
    euMiles = 14,
    euKilometers = 15,
    // area
    euSqInches = 16,
    euSqFeet = 17,
    euSqYards = 18,
    euSqMillimeters = 19,
    euSqCentimeters = 20,
    euSqDecimeters = 21,
    euSqMeters = 22,
    // cubic
    euCubicInches = 23,
    euCubicFeet = 24,
    euCubicYards = 25,
    euCubicMillimeters = 26,
    euCubicCentimeters = 27,
    euCubicDecimeters = 28,
    euCubicMeters = 29,
};
constexpr int QLUnitCount = 30;

enum TkvTimeUnit : int {
    euUnknownTime = 0,
    euHours = 1,
    euMinutes = 2,
    euSeconds = 3,
};
constexpr int kvTimeUnitCount = 4;

// A set of enumeration values, stored as bits by ordinal.
template <typename E, int N>
class TkvEnumSet
{
public:
    TkvEnumSet() = default;
    TkvEnumSet(std::initializer_list<E> aValues)
    {
        for (E v : aValues)
            Include(v);
    }
    static TkvEnumSet FromBits(quint64 aBits)
    {
        TkvEnumSet s;
        s.FBits = std::bitset<N>(aBits);
        return s;
    }
    quint64 Bits() const { return FBits.to_ullong(); }
    bool Contains(E v) const { return int(v) >= 0 && int(v) < N && FBits.test(size_t(v)); }
    void Include(E v) { if (int(v) >= 0 && int(v) < N) FBits.set(size_t(v)); }
    void Exclude(E v) { if (int(v) >= 0 && int(v) < N) FBits.reset(size_t(v)); }
    bool IsEmpty() const { return FBits.none(); }
    bool operator==(const TkvEnumSet& o) const { return FBits == o.FBits; }

private:
    std::bitset<N> FBits;
};

// The valid units of a measure or item.
using TkvUnits = TkvEnumSet<TQLUnit, QLUnitCount>;
using TkvTimeUnits = TkvEnumSet<TkvTimeUnit, kvTimeUnitCount>;

// The base unit of each family.
extern const TQLUnit QLBaseDistanceUnit;
extern const TQLUnit QLBaseAreaUnit;
extern const TQLUnit QLBaseVolumeUnit;
extern const TQLUnit QLBaseTravelUnit;
extern const TkvTimeUnit kvBaseTimeUnit;

QString QLGetQLUnitName(TQLUnit aUnit);
QString QLGetQLUnitAbbreviation(TQLUnit aUnit);
TQLUnit QLGetQLUnitFromName(const QString& aName);
TQLUnit QLGetQLUnitFromAbbreviation(const QString& aAbbreviation);
TQLUnit QLGetSquareUnitFor(TQLUnit aUnit);
TQLUnit QLGetCubicUnitFor(TQLUnit aUnit);

QString kvGetTimeUnitName(TkvTimeUnit aUnit);
QString kvGetTimeUnitAbbreviation(TkvTimeUnit aUnit);
TkvTimeUnit kvGetTimeUnitFromName(const QString& aName);
TkvTimeUnit kvGetTimeUnitFromAbbreviation(const QString& aAbbreviation);

// Maps a unit text of the first-generation data (any letter case).
TQLUnit kvQ1UnitToQ2Unit(const QString& aText);

// Conversions within one family. A unit outside the family is a programming
// error: EkvAssertionFailed naming this unit's source file.
double QLConvertDistance(double aValue, TQLUnit aFrom, TQLUnit aTo);
double QLConvertTravel(double aValue, TQLUnit aFrom, TQLUnit aTo);
double QLConvertVolume(double aValue, TQLUnit aFrom, TQLUnit aTo);
// Returns 0 when either unit is euUnknown.
double QLConvertArea(double aValue, TQLUnit aFrom, TQLUnit aTo);
double QLConvertCubic(double aValue, TQLUnit aFrom, TQLUnit aTo);
double kvConvertTime(double aValue, TkvTimeUnit aFrom, TkvTimeUnit aTo);
