#pragma once

// What the tests of measures, items, labour and the hourly-rate worksheet
// share: a stand-in for the loaded system-settings record, objects read
// back, amounts from text.

#include "NewObject.h"
#include "kvAssert.h"
#include "qlboMeasure.h"

#include <gtest/gtest.h>


// The loaded settings record as the measures see it: only its default unit
// counts.
class TSettingsStandIn : public TkvInterfacedObject<IkvSystemSettings>
{
public:
    explicit TSettingsStandIn(TQLUnit aDefaultUnits) : DefaultUnits(aDefaultUnits) {}
    TQLUnit DefaultUnits;
    QString GetID() override { return QStringLiteral("qSystem - System Settings Object"); }
    void SetID(const QString&) override {}
    void StoreMe() override {}
    QString InstantClassName() override { return QStringLiteral("TQLboSystemSettings"); }
    bool GetCheckedOut() override { return false; }
    qint32 GetDefaultUnits() override { return DefaultUnits; }
    QString GetDefSalesTaxID() override { return {}; }
    double GetProfitLaborPercentage() override { return 20; }
    void SetProfitLaborPercentage(double) override {}
};

// A settings record with that default unit is loaded while the scope lives.
class TLoadedSettings
{
public:
    explicit TLoadedSettings(TQLUnit aDefaultUnits) : fSettings(new TSettingsStandIn(aDefaultUnits))
    {
        qlSetSystemSettingsSource([s = fSettings] { return TkvIntfPtr<IkvSystemSettings>(s.Get()); });
    }
    ~TLoadedSettings() { qlSetSystemSettingsSource(nullptr); }
    TLoadedSettings(const TLoadedSettings&) = delete;
    TLoadedSettings& operator=(const TLoadedSettings&) = delete;

private:
    TkvIntfPtr<TSettingsStandIn> fSettings;
};

// A stored object read back from the database: the one in memory is
// released first, so that nothing is served from memory.
template <class T>
TObjectRef<T> Reload(TObjectRef<T>& aObject)
{
    const QString className = aObject->ClassName();
    const QString id = aObject->Id();
    aObject = {};
    auto o = TPersistentObject::Retrieve(className, id);
    return TObjectRef<T>(dynamic_cast<T*>(o.Get()));
}

inline Currency Money(const char* aText)
{
    return Currency::FromString(QString::fromLatin1(aText)).value();
}

// The message of the assertion failure aCall raises; empty when it raises
// none.
template <class F>
QString AssertionMessage(F&& aCall)
{
    try {
        aCall();
    } catch (const EkvAssertionFailed& e) {
        return e.Message();
    }
    return {};
}
