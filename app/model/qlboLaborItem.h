#pragma once

// A labour item: a priced list item that stands for a fixed amount of work
// (kept in seconds) at a rate of its own or at one of the labour-rate list.

#include "qlboItem.h"
#include "qlboLaborRate.h"

class TQLboLaborItem : public TQLboListItemIntf<TQLboItem, IkvLaborItem>
{
public:
    explicit TQLboLaborItem(const TClassMetadata* aClass);

    // The interval in which the item's rate is shown.
    TQLBaseRateInterval GetBaseRateInterval() override;
    void SetBaseRateInterval(TQLBaseRateInterval aValue) override;
    virtual TQLboLaborRate* GetCustomLaborRate() const;
    virtual void SetCustomLaborRate(TQLboLaborRate* aValue);
    virtual TQLboLaborRate* GetReferencedLaborRate() const;
    virtual void SetReferencedLaborRate(TQLboLaborRate* aValue);
    qint32 Seconds() const;
    qint32 GetSeconds() override { return Seconds(); }
    void SetSeconds(qint32 aValue) override;
    bool UseCustomRate() const;
    bool GetUseCustomRate() override { return UseCustomRate(); }
    void SetUseCustomRate(bool aValue) override;

    // Seconds / 3600 and Seconds / 60, cut (not rounded) to four decimals:
    // 1000 seconds are 0.2777 hours.
    double GetHours() override;
    double GetMinutes() override;
    // Seconds := the hours x 3600 (minutes x 60) cut to a whole second:
    // 1.9999 hours are 7199 seconds.
    void SetHours(double aValue) override;
    void SetMinutes(double aValue) override;

    // The custom rate when UseCustomRate, else the referenced one (none
    // when there is none).
    TQLboLaborRate* LaborRate() const;
    // A rate of the list, or none to charge the item's own rate.
    void SetLaborRate(TQLboLaborRate* aValue);

    TkvIntfPtr<IkvLaborRate> _GetLaborRate() override { return LaborRate(); }
    // Takes the labour rate object behind the interface; a rate that is not
    // one of ours counts as none.
    void _SetLaborRate(IkvLaborRate* aValue) override;

protected:
    void InitializeDefaults() override;

private:
    // Seconds x 10,000 / aPerUnit, cut to a whole number, as four decimals.
    double SecondsAs(qint64 aPerUnit) const;
    void SetSecondsFrom(double aValue, qint64 aPerUnit);
};

void qlboLaborItemRegister();
