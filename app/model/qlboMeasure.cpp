/*
 * Holds quantities as a value plus a unit and converts them within one family of units, such as
 * areas or volumes. The base class does all the work; each kind supplies a family, made of its
 * English units, its metric units and a conversion function, and its own starting measurement.
 * That starting measurement follows the shop's default unit, which is read through a replaceable
 * source function shared by the whole program. The two allow flags narrow the family to the valid
 * units, and conversions and unit lists both go by that set.
 */
#include "qlboMeasure.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

namespace {

// A function-local static is built on first use, so the source can be installed from other
// start-up code without depending on the order in which globals are initialised.
TqlSystemSettingsSource& SettingsSource()
{
    static TqlSystemSettingsSource source;
    return source;
}

// The shop's distance unit while a settings record is loaded.
bool LoadedDefaultUnits(TQLUnit& aUnit)
{
    const auto settings = qlLoadedSystemSettings();
    if (!settings)
        return false;
    // A number outside the unit range becomes euUnknown but still counts as loaded settings, so
    // callers must cope with that unit.
    const qint32 u = settings->GetDefaultUnits();
    aUnit = u >= 0 && u < QLUnitCount ? TQLUnit(u) : euUnknown;
    return true;
}

// Whether the loaded settings measure in metric units: a record is loaded
// and its default unit is none of inches, feet and yards.
bool LoadedSettingsAreMetric()
{
    TQLUnit u = euUnknown;
    return LoadedDefaultUnits(u) && u != euInches && u != euFeet && u != euYards;
}

} // namespace

// Replaces the earlier source; an empty function leaves the program without loaded settings.
void qlSetSystemSettingsSource(TqlSystemSettingsSource aSource)
{
    SettingsSource() = std::move(aSource);
}

TkvIntfPtr<IkvSystemSettings> qlLoadedSystemSettings()
{
    const auto& source = SettingsSource();
    // The result is null when no source is installed, and callers test for that before using it.
    return source ? source() : TkvIntfPtr<IkvSystemSettings>();
}

// --- TQLboMeasure

TQLboMeasure::TQLboMeasure(const TClassMetadata* aClass, const TqlMeasureFamily& aFamily)
    : TkvCountedBy(aClass),
      fFamily(aFamily),
      fAllowEnglish(Attribute(QStringLiteral("AllowEnglish"))),
      fAllowMetric(Attribute(QStringLiteral("AllowMetric"))),
      fUnit(Attribute(QStringLiteral("QLUnit"))),
      fValue(Attribute(QStringLiteral("Value")))
{
}

bool TQLboMeasure::GetAllowEnglish() { return fAllowEnglish->AsBoolean(); }
bool TQLboMeasure::GetAllowMetric() { return fAllowMetric->AsBoolean(); }
void TQLboMeasure::SetAllowEnglish(bool aValue) { fAllowEnglish->SetAsBoolean(aValue); }
void TQLboMeasure::SetAllowMetric(bool aValue) { fAllowMetric->SetAsBoolean(aValue); }
TQLUnit TQLboMeasure::GetUnitType() { return TQLUnit(fUnit->AsInteger()); }
double TQLboMeasure::GetValue() { return fValue->AsFloat(); }
void TQLboMeasure::SetValue(double aValue) { fValue->SetAsFloat(aValue); }

void TQLboMeasure::SetUnitType(TQLUnit aValue)
{
    // euUnknown is ignored rather than stored, so a unit once set cannot be cleared this way.
    if (aValue != euUnknown)
        fUnit->SetAsInteger(aValue);
}

// Changes the number and the unit without converting. With euUnknown only the number changes and
// the old unit stays.
void TQLboMeasure::SetMeasurement(double aValue, TQLUnit aUnit)
{
    SetValue(aValue);
    SetUnitType(aUnit);
}

TkvUnits TQLboMeasure::GetValidUnits()
{
    const bool english = GetAllowEnglish();
    const bool metric = GetAllowMetric();
    // The sets are bit masks, so joining them is a bitwise or. With neither flag set the result is
    // empty, and each conversion then fails its assertion.
    if (english && metric)
        return TkvUnits::FromBits(EnglishUnits().Bits() | MetricUnits().Bits());
    if (english)
        return EnglishUnits();
    return metric ? MetricUnits() : TkvUnits();
}

double TQLboMeasure::ValueAsUnit(TQLUnit aToUnit)
{
    // Only the target unit is checked, and this happens even for a measure without a unit. The
    // stored unit may be one that the flags no longer allow.
    kvAssert(GetValidUnits().Contains(aToUnit), "Attempt to get value as incompatible unit!");
    const TQLUnit from = GetUnitType();
    // A measure that never had a unit holds no quantity.
    if (from == euUnknown)
        return 0;
    return fFamily.Convert(GetValue(), from, aToUnit);
}

void TQLboMeasure::ConvertToUnit(TQLUnit aUnit)
{
    kvAssert(GetValidUnits().Contains(aUnit), "Attempt to convert to an invalid unit!");
    // The argument is worked out from the old value and unit before SetMeasurement overwrites
    // them: 2 feet converted to inches becomes 24 inches. A measure without a unit becomes 0 of
    // the new unit.
    SetMeasurement(ValueAsUnit(aUnit), aUnit);
}

namespace {

// Replaces the contents of the list and goes through the units in ascending enum order. Names and
// abbreviations of the same measure therefore line up index by index as long as its flags do not
// change in between.
void AddUnitTexts(QStringList& aStrings, TkvUnits aUnits, QString (*aText)(TQLUnit))
{
    aStrings.clear();
    for (int u = 0; u < QLUnitCount; ++u)
        if (aUnits.Contains(TQLUnit(u)))
            aStrings.append(aText(TQLUnit(u)));
}

} // namespace

void TQLboMeasure::GetUnitNames(QStringList& aStrings)
{
    AddUnitTexts(aStrings, GetValidUnits(), QLGetQLUnitName);
}

void TQLboMeasure::GetUnitAbbreviations(QStringList& aStrings)
{
    AddUnitTexts(aStrings, GetValidUnits(), QLGetQLUnitAbbreviation);
}

void TQLboMeasure::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("Value"));
}

void TQLboMeasure::AfterCreate()
{
    TQLboObject::AfterCreate();
    // Both systems start out allowed, so a new measure accepts each unit of its family until a
    // caller turns one off.
    SetAllowEnglish(true);
    SetAllowMetric(true);
}

// --- the kinds

namespace {

// Each family is built once, on first use, and serves all measures of its kind. The English units
// come first, then the metric ones, then the converter; swapping the lists would reverse the
// meaning of the allow flags.
const TqlMeasureFamily& AreaFamily()
{
    static const TqlMeasureFamily family{{euSqInches, euSqFeet, euSqYards},
                                         {euSqMillimeters, euSqCentimeters, euSqDecimeters, euSqMeters},
                                         QLConvertArea};
    return family;
}

const TqlMeasureFamily& CubicFamily()
{
    static const TqlMeasureFamily family{
        {euCubicInches, euCubicFeet, euCubicYards},
        {euCubicMillimeters, euCubicCentimeters, euCubicDecimeters, euCubicMeters},
        QLConvertCubic};
    return family;
}

const TqlMeasureFamily& DistanceFamily()
{
    static const TqlMeasureFamily family{
        {euInches, euFeet, euYards}, {euMillimeters, euCentimeters, euDecimeters, euMeters}, QLConvertDistance};
    return family;
}

const TqlMeasureFamily& TravelFamily()
{
    static const TqlMeasureFamily family{{euMiles}, {euKilometers}, QLConvertTravel};
    return family;
}

const TqlMeasureFamily& VolumeFamily()
{
    static const TqlMeasureFamily family{
        {euOunces, euPints, euQuarts, euGallons}, {euMilliliters, euLiters}, QLConvertVolume};
    return family;
}

} // namespace

TQLboAreaMeasure::TQLboAreaMeasure(const TClassMetadata* aClass) : TQLboMeasure(aClass, AreaFamily()) {}
TQLboCubicMeasure::TQLboCubicMeasure(const TClassMetadata* aClass) : TQLboMeasure(aClass, CubicFamily()) {}
TQLboDistanceMeasure::TQLboDistanceMeasure(const TClassMetadata* aClass) : TQLboMeasure(aClass, DistanceFamily()) {}
TQLboTravelMeasure::TQLboTravelMeasure(const TClassMetadata* aClass) : TQLboMeasure(aClass, TravelFamily()) {}
TQLboVolumeMeasure::TQLboVolumeMeasure(const TClassMetadata* aClass) : TQLboMeasure(aClass, VolumeFamily()) {}

void TQLboAreaMeasure::Initialize()
{
    TQLboMeasure::Initialize();
    // Left unset on purpose: LoadedDefaultUnits fills it only when it returns true, so it must not
    // be read outside that branch. Without loaded settings the measure stays as the base class
    // left it.
    TQLUnit u;
    if (LoadedDefaultUnits(u))
        SetMeasurement(1, QLGetSquareUnitFor(u));
}

void TQLboCubicMeasure::Initialize()
{
    TQLboMeasure::Initialize();
    TQLUnit u;
    // The default is a distance unit, so it has to be turned into its cubic counterpart before it
    // fits this family.
    if (LoadedDefaultUnits(u))
        SetMeasurement(1, QLGetCubicUnitFor(u));
}

// Only a new distance takes the default; a loaded one keeps what it holds.
void TQLboDistanceMeasure::AfterCreate()
{
    TQLboMeasure::AfterCreate();
    TQLUnit u;
    if (LoadedDefaultUnits(u))
        SetMeasurement(1, u);
}

void TQLboTravelMeasure::Initialize()
{
    TQLboMeasure::Initialize();
    // Unlike the area and cubic kinds, this one sets a measurement even without loaded settings,
    // and then it is 1 mile. A shop working in centimeters starts with 1 kilometer.
    SetMeasurement(1, LoadedSettingsAreMetric() ? euKilometers : euMiles);
}

void TQLboVolumeMeasure::Initialize()
{
    TQLboMeasure::Initialize();
    // Follows the same rule as travel: ounces for inches, feet, yards or no settings, milliliters
    // otherwise.
    SetMeasurement(1, LoadedSettingsAreMetric() ? euMilliliters : euOunces);
}

// Ties each class name to a factory for it. A new kind of measure needs its own line here, with
// the name spelled exactly as the model looks it up.
void qlboMeasureRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboAreaMeasure"), MakeObjectFactory<TQLboAreaMeasure>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCubicMeasure"), MakeObjectFactory<TQLboCubicMeasure>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboDistanceMeasure"),
                                      MakeObjectFactory<TQLboDistanceMeasure>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTravelMeasure"), MakeObjectFactory<TQLboTravelMeasure>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboVolumeMeasure"), MakeObjectFactory<TQLboVolumeMeasure>());
}
