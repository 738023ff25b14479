/*
 * Sets up an hourly-rate worksheet, computes its rate when it is created or recalculated, and
 * checks its billable hours on validation.
 */
#include "qlboHRW.h"

#include "PersistentModel.h"

namespace {

constexpr int kDefaultEmployees = 100;

} // namespace

void TQLboHRW::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    SetRecalcOnAnyChangingAttribute(true);
    SetSharedDefaults();
    // Counts the employees already present: with 1 there, 99 are added.
    while (EmployeeCount() < kDefaultEmployees)
        AppendNewEmployee();
}

void TQLboHRW::AfterCreate()
{
    TQLboObject::AfterCreate();
    Recalculate();
}

void TQLboHRW::Validate()
{
    TQLboObject::Validate();
    try {
        // Called only for its range check; the result is dropped, and a range error becomes a
        // validation message.
        BillableHoursPerYear();
    } catch (const EkvHRWRangeError& e) {
        AddValidationError(false, e.Message());
    }
}

void TQLboHRW::DoRecalculate()
{
    SetHourlyRate(RateOfTheSheet());
}

void qlboHRWRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRWItem"), MakeObjectFactory<TQLboHRWItem>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRWEmployee"), MakeObjectFactory<TQLboHRWEmployee>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRW"), MakeObjectFactory<TQLboHRW>());
}
