#pragma once

// The hourly-rate wizard's worksheet: the shop's overhead expenses (forty
// lines), the people who do billable work, the desired profit and the
// income-tax rate, and the hourly rate that follows from them. Every change
// of a value, an item or an employee recalculates the rate at once and, as
// a plug-in object, announces event 1004. Its accessors, shared defaults
// and steps are the worksheet the program has too (kvHRWSheet.h), a profit
// percentage read as the profit's share of the total.

#include "kvHRWSheet.h"
#include "kvPluginModel.h"

// The wizard's plug-in ID and the unique ID of its one stored worksheet.
inline const QString HourlyRateWizardID = QStringLiteral("F6ECC4AA226249CBBDA35AB30C88B9A8");
inline const QString HourlyRateWizardObjectID = QStringLiteral("Quillary:HourlyRateWizardObject");

class TkvpboHRWItem : public TkvHRWItemOf<TkvpboPluginObject>
{
public:
    using TkvHRWItemOf::TkvHRWItemOf;
};

class TkvpboHRWSubItem : public TkvpboHRWItem
{
public:
    using TkvpboHRWItem::TkvpboHRWItem;
};

class TkvpboHRWEmployee : public TkvHRWEmployeeOf<TkvpboPluginObject>
{
public:
    using TkvHRWEmployeeOf::TkvHRWEmployeeOf;
};

class TkvpboHRW
    : public TkvHRWSheetOf<TkvpboPluginObject, TkvpboHRWItem, TkvpboHRWEmployee, TkvHRWPercentageRule::ShareOfTotal>
{
public:
    // The highest profit percentage and income tax the worksheet takes: at
    // 100 % the formulas have no result.
    static constexpr double MaxPercent = 99.99;

    using TkvHRWSheetOf::TkvHRWSheetOf;

    // Drops the employees at the end that have neither a name nor hours,
    // stopping at the first that has one of them.
    void DropTrailingEmptyEmployees();

    // The 40 amounts multiplied by the factor from the old period to
    // aNewFrequency and rounded to four decimals (halves to even), when
    // aAdjustAmounts; the period becomes aNewFrequency either way.
    void ChangeItemsFrequency(TQLHRWFrequency aNewFrequency, bool aAdjustAmounts);
    // The factor of that conversion, as the wizard has always written it.
    static double FrequencyFactor(TQLHRWFrequency aFrom, TQLHRWFrequency aTo);

protected:
    void InitializeDefaults() override;
    // A new worksheet shows the rate of its defaults at once.
    void AfterCreate() override;
    void InternalRecalculate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void OwnedObjectChanged(TPersistentObject* aPart) override;
};
