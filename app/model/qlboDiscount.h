/*
 * Offers a discount both as a percentage and as a factor, storing only the percentage so that the
 * two cannot disagree.
 */
#pragma once

// A document discount in percent.

#include "qlboListMember.h"

class TQLboDiscount : public TQLboListMemberIntf<TQLboListMember, IkvDiscount>
{
public:
    explicit TQLboDiscount(const TClassMetadata* aClass);
    double Percentage() const;
    void SetPercentage(double aValue) override;
    // A percentage of 12.5 reads as 0.125, and SetFactor(0.125) stores 12.5.
    double Factor() const { return Percentage() / 100.0; }
    void SetFactor(double aValue) override { SetPercentage(aValue * 100.0); }

    double GetFactor() override { return Factor(); }
    double GetPercentage() override { return Percentage(); }

protected:
    void InitializeDefaults() override;
};

void qlboDiscountRegister();
