#pragma once

// The priced offer to a customer: a financial document numbered from the
// estimate counter, with its production days.

#include "qlboFinDoc.h"

class TQLboEstimate : public TQLboFinDocIntf<TQLboFinDoc, IkvEstimate>
{
public:
    explicit TQLboEstimate(const TClassMetadata* aClass);

    double ProductionDays() const;
    void SetProductionDays(double aValue) override;
    double GetProductionDays() override { return ProductionDays(); }

protected:
    void InitializeDefaults() override;
    // A new estimate shows the counter's next number.
    void AfterCreate() override;
    // After validation, the first store takes a reliable number.
    void BeforeStore() override;
};

void qlboEstimateRegister();
