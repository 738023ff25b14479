/*
 * Holds a time, its time unit and the unit of measure it applies to, along with plug-in and
 * machine IDs. The values live in named attributes, and both units are kept there as integers.
 * Initialize sets neutral values through the same setters that callers use, so its time unit has
 * to pass the check in SetTimeUnit as well.
 */
#include "qlboProductionSpeed.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvAssert.h"

TQLboProductionSpeed::TQLboProductionSpeed(const TClassMetadata* aClass) : TQLboObjectIntf(aClass)
{
}

QString TQLboProductionSpeed::GetPluginID() { return StringValue(QStringLiteral("PluginID")); }
void TQLboProductionSpeed::SetPluginID(const QString& aValue) { SetStringValue(QStringLiteral("PluginID"), aValue); }
double TQLboProductionSpeed::GetTime() { return FloatValue(QStringLiteral("Time")); }
void TQLboProductionSpeed::SetTime(double aValue) { SetFloatValue(QStringLiteral("Time"), aValue); }
// The enum comes back from a plain integer, so renumbering TkvTimeUnit would change the meaning of
// stored speeds.
TkvTimeUnit TQLboProductionSpeed::GetTimeUnit() { return TkvTimeUnit(IntValue(QStringLiteral("TimeUnit"))); }
TQLUnit TQLboProductionSpeed::GetUnitOfMeasure() { return TQLUnit(IntValue(QStringLiteral("UnitOfMeasure"))); }
void TQLboProductionSpeed::SetUnitOfMeasure(TQLUnit aValue) { SetIntValue(QStringLiteral("UnitOfMeasure"), aValue); }
QString TQLboProductionSpeed::MachineID() const { return StringValue(QStringLiteral("MachineID")); }
void TQLboProductionSpeed::SetMachineID(const QString& aValue) { SetStringValue(QStringLiteral("MachineID"), aValue); }

void TQLboProductionSpeed::SetTimeUnit(TkvTimeUnit aValue)
{
    // Checked before the write, so a refused unit never reaches the attribute.
    kvAssert(aValue == euHours || aValue == euMinutes || aValue == euSeconds, "Assertion failure");
    SetIntValue(QStringLiteral("TimeUnit"), aValue);
}

void TQLboProductionSpeed::Initialize()
{
    TQLboListMember::Initialize();
    SetUnitOfMeasure(euUnknown);
    SetTime(0);
    // Must be one of the three units SetTimeUnit accepts; the unit of measure has no such check
    // and can start as unknown.
    SetTimeUnit(euSeconds);
    SetPluginID(QString());
    SetUseIDForUniqueListName(true);
}

void TQLboProductionSpeed::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("Description"));
}

void qlboProductionSpeedRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboProductionSpeed"),
                                      MakeObjectFactory<TQLboProductionSpeed>());
}
