#pragma once

// The hourly-rate worksheet: the shop rate a sign shop must charge per
// billable hour, worked out from its yearly overheads (forty named items),
// the hours its people bill and the profit it wants to keep after income
// tax. It is a part of the system-settings record and recalculates its rate
// on every change of its values, items or employees. Its accessors, shared
// defaults and steps are the worksheet the hourly-rate wizard has too
// (kvHRWSheet.h); a profit percentage is a markup on the overhead here.

#include "qlboObject.h"

#include "kvHRWSheet.h"

// One overhead item: an amount per period of the worksheet's items.
class TQLboHRWItem : public TkvHRWItemOf<TPersistentObject>
{
public:
    using TkvHRWItemOf::TkvHRWItemOf;
};

// One person who bills hours: billable hours per day (0 when created).
class TQLboHRWEmployee : public TkvHRWEmployeeOf<TPersistentObject>
{
public:
    using TkvHRWEmployeeOf::TkvHRWEmployeeOf;
};

class TQLboHRW
    : public TkvHRWSheetOf<TQLboObject, TQLboHRWItem, TQLboHRWEmployee, TkvHRWPercentageRule::MarkupOnOverhead>
{
public:
    using TkvHRWSheetOf::TkvHRWSheetOf;

protected:
    // A worksheet whose billable hours no Integer holds is not stored.
    void Validate() override;
    // The shared defaults, with a hundred places for people.
    void InitializeDefaults() override;
    // A new worksheet shows the rate of its defaults at once.
    void AfterCreate() override;
    // HourlyRate := (overhead + pre-tax profit) per billable hour; 0 without
    // billable hours.
    void DoRecalculate() override;
};

void qlboHRWRegister();
