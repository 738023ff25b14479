#pragma once

// A production speed of a plug-in: how long its machine needs per unit of
// material. Its unique list name is its Id; users see its Name.

#include "qlboListMember.h"

class TQLboProductionSpeed : public TQLboObjectIntf<TQLboListMember, IkvProductionSpeed>
{
public:
    explicit TQLboProductionSpeed(const TClassMetadata* aClass);

    // IkvProductionSpeed
    QString GetDescription() override { return Description(); }
    void SetDescription(const QString& aValue) override { TQLboListMember::SetDescription(aValue); }
    QString GetPluginID() override;
    void SetPluginID(const QString& aValue) override;
    double GetTime() override;
    void SetTime(double aValue) override;
    TkvTimeUnit GetTimeUnit() override;
    // Hours, minutes or seconds; any other unit fails the assertion
    // "Assertion failure" and leaves the unit as it was.
    void SetTimeUnit(TkvTimeUnit aValue) override;
    TQLUnit GetUnitOfMeasure() override;
    void SetUnitOfMeasure(TQLUnit aValue) override;

    QString MachineID() const;
    void SetMachineID(const QString& aValue);

protected:
    void Initialize() override;
    void InitializeDefaults() override;
};

void qlboProductionSpeedRegister();
