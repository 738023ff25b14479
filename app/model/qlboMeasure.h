#pragma once

// A value with a unit of measure that knows the units it may be expressed
// in and converts between them: the length of a roll, the sheet of an item,
// the volume and coverage of a liquid, a travel distance. Measures are
// embedded parts of other business objects. Each kind (area, cubic,
// distance, travel, volume) offers the English and the metric units of its
// family; new measures take their unit from the shop's default unit while
// the system-settings record is loaded.

#include "qlboObject.h"

#include <functional>

class TAttribute;

// The units of one family of measures on each side, and its conversion
// (QLConvertDistance ...).
struct TqlMeasureFamily
{
    TkvUnits English;
    TkvUnits Metric;
    double (*Convert)(double aValue, TQLUnit aFrom, TQLUnit aTo);
};

class TQLboMeasure : public TkvCountedBy<TQLboObject, IkvMeasure>
{
public:
    TQLboMeasure(const TClassMetadata* aClass, const TqlMeasureFamily& aFamily);

    // --- IkvMeasure
    bool GetAllowEnglish() override;
    bool GetAllowMetric() override;
    // The unit of the value (euUnknown until one is set).
    TQLUnit GetUnitType() override;
    // The English units when allowed, with the metric ones when allowed.
    TkvUnits GetValidUnits() override;
    double GetValue() override;
    // The value in aToUnit. A unit outside ValidUnits fails the assertion
    // "Attempt to get value as incompatible unit!"; a measure without a unit
    // is 0 in every unit.
    double ValueAsUnit(TQLUnit aToUnit) override;
    void SetAllowEnglish(bool aValue) override;
    void SetAllowMetric(bool aValue) override;
    // euUnknown leaves the unit as it was.
    void SetUnitType(TQLUnit aValue) override;
    void SetValue(double aValue) override;
    // The names (abbreviations) of the valid units, in unit order; the list
    // is cleared first.
    void GetUnitNames(QStringList& aStrings) override;
    void GetUnitAbbreviations(QStringList& aStrings) override;
    // The value, then the unit (so euUnknown keeps the unit).
    void SetMeasurement(double aValue, TQLUnit aUnit) override;

    TkvUnits ValidUnits() { return GetValidUnits(); }
    // Converts the stored value to aUnit and makes aUnit the measure's unit;
    // a unit outside ValidUnits fails the assertion "Attempt to convert to
    // an invalid unit!" and leaves the measure as it was.
    void ConvertToUnit(TQLUnit aUnit);

    // The units of the kind's family on each side.
    virtual TkvUnits EnglishUnits() const { return fFamily.English; }
    virtual TkvUnits MetricUnits() const { return fFamily.Metric; }

    bool QueryBoInterface(const QUuid& aIID, void** aObj) override { return QueryInterface(aIID, aObj); }

protected:
    void InitializeDefaults() override;
    void AfterCreate() override;

private:
    const TqlMeasureFamily& fFamily;
    TAttribute* const fAllowEnglish;
    TAttribute* const fAllowMetric;
    TAttribute* const fUnit;
    TAttribute* const fValue;
};

// Area: square inches ... square meters; new ones take the square unit of
// the shop's default unit.
class TQLboAreaMeasure : public TQLboMeasure
{
public:
    explicit TQLboAreaMeasure(const TClassMetadata* aClass);

protected:
    void Initialize() override;
};

// Cubic: cubic inches ... cubic meters; new ones take the cubic unit of the
// shop's default unit.
class TQLboCubicMeasure : public TQLboMeasure
{
public:
    explicit TQLboCubicMeasure(const TClassMetadata* aClass);

protected:
    void Initialize() override;
};

// Length: inches ... meters; new ones take the shop's default unit.
class TQLboDistanceMeasure : public TQLboMeasure
{
public:
    explicit TQLboDistanceMeasure(const TClassMetadata* aClass);

protected:
    void AfterCreate() override;
};

// Travel: miles or kilometers, after the shop's side.
class TQLboTravelMeasure : public TQLboMeasure
{
public:
    explicit TQLboTravelMeasure(const TClassMetadata* aClass);

protected:
    void Initialize() override;
};

// Liquid volume: ounces ... gallons, milliliters and liters; new ones hold
// one ounce or one milliliter after the shop's side.
class TQLboVolumeMeasure : public TQLboMeasure
{
public:
    explicit TQLboVolumeMeasure(const TClassMetadata* aClass);

protected:
    void Initialize() override;
};

// Where measures find the system-settings record while one is loaded: the
// session that loads the record at login installs a source that answers it,
// and removes the source (or lets it answer nothing) at logout. Without a
// source no record is loaded.
using TqlSystemSettingsSource = std::function<TkvIntfPtr<IkvSystemSettings>()>;
void qlSetSystemSettingsSource(TqlSystemSettingsSource aSource);
// The loaded record, empty when there is none.
TkvIntfPtr<IkvSystemSettings> qlLoadedSystemSettings();

void qlboMeasureRegister();
