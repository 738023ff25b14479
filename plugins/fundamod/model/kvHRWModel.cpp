#include "kvHRWModel.h"

#include "kvUtils.h"

void TkvpboHRW::DropTrailingEmptyEmployees()
{
    for (int i = EmployeeCount() - 1; i >= 0; --i) {
        const TkvpboHRWEmployee* employee = Employees(i);
        if (!employee->Name().isEmpty() || kvFloatCompare(employee->Hours(), 0, 0.0001) != 0)
            break;
        DeleteEmployee(i);
    }
}

void TkvpboHRW::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetSharedDefaults();
    HRWItem(40)->SetAmount(Currency::FromUnits(10000));
}

void TkvpboHRW::AfterCreate()
{
    TkvpboPluginObject::AfterCreate();
    Recalculate();
}

double TkvpboHRW::FrequencyFactor(TQLHRWFrequency aFrom, TQLHRWFrequency aTo)
{
    // Rows: from weekly, monthly, annual; columns: to the same.
    static constexpr double factors[3][3] = {
        {1, 4.333333333333333, 52},
        {0.230769230769231, 1, 12},
        {0.019230769230769, 0.083333333333333, 1},
    };
    const auto index = [](TQLHRWFrequency f) { return f == ifWeekly ? 0 : f == ifMonthly ? 1 : 2; };
    return factors[index(aFrom)][index(aTo)];
}

void TkvpboHRW::ChangeItemsFrequency(TQLHRWFrequency aNewFrequency, bool aAdjustAmounts)
{
    if (aAdjustAmounts) {
        const double factor = FrequencyFactor(HRWItemsFrequency(), aNewFrequency);
        for (int n = 1; n <= ItemCount; ++n)
            HRWItem(n)->SetAmount(HRWItem(n)->Amount() * factor);
    }
    SetHRWItemsFrequency(aNewFrequency);
}

void TkvpboHRW::InternalRecalculate()
{
    TkvpboPluginObject::InternalRecalculate();
    SetHourlyRate(RateOfTheSheet());
}

void TkvpboHRW::AttributeChanged(TAttribute* aAttribute)
{
    TkvpboPluginObject::AttributeChanged(aAttribute);
    Recalculate();
}

void TkvpboHRW::OwnedObjectChanged(TPersistentObject* aPart)
{
    TkvpboPluginObject::OwnedObjectChanged(aPart);
    Recalculate();
}
