#pragma once

// The commission rule of a salesperson: a percentage of the sale, or of the
// profit only.

#include "qlboObject.h"

class TQLboCommission : public TQLboObjectIntf<TQLboObject, IkvCommission>
{
public:
    explicit TQLboCommission(const TClassMetadata* aClass);

    double CommissionPercent() const;
    bool PayOnProfitsOnly() const;

    // IkvCommission
    double GetCommissionPercent() override { return CommissionPercent(); }
    bool GetPayOnProfitsOnly() override { return PayOnProfitsOnly(); }
    void SetCommissionPercent(double aValue) override;
    void SetPayOnProfitsOnly(bool aValue) override;

protected:
    void AfterCreate() override;
    void InitializeDefaults() override;
};

void qlboCommissionRegister();
