/*
 * Adds the job's own steps to the life of a financial document. A new job gets a placeholder
 * number and a due date, storing it calls for the reliable number from the same counter, and
 * recalculating takes the deposit off the total.
 */
#include "qlboJob.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboDeposit.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboWorkHours.h"

namespace {
const QString kJobCounter = QStringLiteral("HighJobNumber");
const QString kDeposit = QStringLiteral("Deposit");
}

TQLboJob::TQLboJob(const TClassMetadata* aClass) : TQLboFinDocIntf(aClass)
{
}

TQLboDeposit* TQLboJob::Deposit() const { return ObjectValue<TQLboDeposit>(kDeposit); }
QDate TQLboJob::DueDate() const { return DateTimeValue(QStringLiteral("DueDate")).date(); }

void TQLboJob::SetDueDate(const QDateTime& aValue)
{
    // The time of day is dropped, so 14:30 is stored as the start of that day; an invalid value is
    // stored as an empty date.
    SetDateTimeValue(QStringLiteral("DueDate"), aValue.isValid() ? aValue.date().startOfDay() : QDateTime());
}

TkvIntfPtr<IkvDeposit> TQLboJob::_GetDeposit()
{
    return TkvIntfPtr<IkvDeposit>(Deposit());
}

void TQLboJob::InitializeDefaults()
{
    TQLboFinDocIntf::InitializeDefaults();
    AddRecalcTriggers({kDeposit});
    SetTerms(SystemSettings ? SystemSettings->DefaultInvoiceTerms() : nullptr);
}

void TQLboJob::AfterCreate()
{
    const QString number = qlPlaceholderNumber(kJobCounter);
    if (!number.isEmpty())
        TQLboFinDoc::SetNumber(number);
    const QDateTime now = qlServerNow();
    TQLboWorkHours* hours = SystemSettings ? SystemSettings->WorkHours() : nullptr;
    // Without settings or work hours the job is due today.
    SetDueDate(hours ? hours->FutureDateForWorkingDays(SystemSettings->DefaultProductionDays(), now) : now);
    TQLboFinDocIntf::AfterCreate();
}

void TQLboJob::BeforeStore()
{
    TQLboFinDocIntf::BeforeStore();
    TakeReliableNumber(kJobCounter);
}

void TQLboJob::DoRecalculate()
{
    TQLboFinDocIntf::DoRecalculate();
    TAttribute* deposit = Attribute(kDeposit);
    // Asked of the attribute because Deposit() would make a deposit, and recalculating must not
    // add one to a job without it.
    if (!deposit->HasValueObject())
        return;
    TAttribute* total = Attribute(QStringLiteral("Total"));
    // Relies on the base class having just set Total afresh: 500 less a deposit of 100 is 400, but
    // subtracting again from that result would give 300.
    total->SetAsCurrency(total->AsCurrency() - Deposit()->Total());
}

void qlboJobRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboJob"), MakeObjectFactory<TQLboJob>());
}
