#pragma once

// A machine: carries the labour rate charged while it runs. A new machine
// charges the shop's built-in production rate.

#include "qlboLaborRate.h"

class TQLboMachine : public TQLboListMemberIntf<TQLboListMember, IkvMachine>
{
public:
    explicit TQLboMachine(const TClassMetadata* aClass);

    TQLboLaborRate* LaborRate() const;
    void SetLaborRate(TQLboLaborRate* aValue);

    TkvIntfPtr<IkvLaborRate> _GetLaborRate() override { return LaborRate(); }

protected:
    void AfterCreate() override;
};

void qlboMachineRegister();
