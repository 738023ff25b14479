#pragma once

// An upcharge: minutes of design or production work, a percentage of that
// labour, or an amount, times a quantity.

#include "qlboListMember.h"

class TQLboUpcharge : public TQLboListMemberIntf<TQLboListMember, IkvUpcharge>
{
public:
    explicit TQLboUpcharge(const TClassMetadata* aClass);

    TkvUpchargeType GetUpchargeType() override;
    void SetUpchargeType(TkvUpchargeType aValue) override;
    double GetQuantity() override;
    void SetQuantity(double aValue) override;
    double GetValue() override;
    void SetValue(double aValue) override;
    // Value x Quantity.
    double GetTotal() override;
};

void qlboUpchargeRegister();
