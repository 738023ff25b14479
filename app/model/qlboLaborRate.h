#pragma once

// A labour rate: an amount per hour or per minute. The shop's design and
// production rates are built-in records.

#include "qlboListMember.h"

class TQLboLaborRate : public TQLboListMemberIntf<TQLboListMember, IkvLaborRate>
{
public:
    explicit TQLboLaborRate(const TClassMetadata* aClass);

    Currency BaseRate() const;
    TQLBaseRateInterval BaseRateInterval() const;
    bool IsDesignRate() const;
    // The rate per hour: BaseRate for an hourly rate, else BaseRate x 60
    // rounded to cents (halves away from zero).
    Currency RatePerHour() const;
    // Writing keeps the interval: an hourly rate takes aValue, a rate per
    // minute aValue / 60 to four decimals.
    void SetRatePerHour(Currency aValue);
    // The rate per minute: BaseRate for a rate per minute, else BaseRate / 60
    // rounded to cents (halves away from zero).
    Currency RatePerMinute() const;
    // BaseRate := aBaseRate to four decimals, then the interval.
    void SetRate(double aBaseRate, TQLBaseRateInterval aBaseRateInterval);

    // IkvLaborRate
    Currency GetBaseRate() override { return BaseRate(); }
    TQLBaseRateInterval GetBaseRateInterval() override { return BaseRateInterval(); }
    bool GetIsDesignRate() override { return IsDesignRate(); }
    Currency GetRatePerHour() override { return RatePerHour(); }
    Currency GetRatePerMinute() override { return RatePerMinute(); }
    void SetBaseRate(Currency aValue) override;
    void SetBaseRateInterval(TQLBaseRateInterval aValue) override;
    void SetIsDesignRate(bool aValue) override;

protected:
    void InitializeDefaults() override;
};

// The Ids of the shop's built-in design and production rates.
inline constexpr char kqlDesignLaborRateID[] = "qSystem - Design Labor Rate";
inline constexpr char kqlProductionLaborRateID[] = "qSystem - Production Labor Rate";

void qlboLaborRateRegister();
