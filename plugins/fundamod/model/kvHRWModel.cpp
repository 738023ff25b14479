#include "kvHRWModel.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvUtils.h"

#include <QCoreApplication>

#include <iterator>

namespace {

const char* const kItemDescriptions[] = {
    QT_TRANSLATE_NOOP("kvHRW", "Accountant"),    QT_TRANSLATE_NOOP("kvHRW", "Advertising"),
    QT_TRANSLATE_NOOP("kvHRW", "Alarm Service"), QT_TRANSLATE_NOOP("kvHRW", "Books"),
    QT_TRANSLATE_NOOP("kvHRW", "Clerical"),      QT_TRANSLATE_NOOP("kvHRW", "Comp. Upgrades"),
    QT_TRANSLATE_NOOP("kvHRW", "Dues"),          QT_TRANSLATE_NOOP("kvHRW", "Emp. Benefits"),
    QT_TRANSLATE_NOOP("kvHRW", "Equip. Rent"),   QT_TRANSLATE_NOOP("kvHRW", "Fees"),
    QT_TRANSLATE_NOOP("kvHRW", "Insurance"),     QT_TRANSLATE_NOOP("kvHRW", "Janitorial"),
    QT_TRANSLATE_NOOP("kvHRW", "Lawyer"),        QT_TRANSLATE_NOOP("kvHRW", "Lease Pmts"),
    QT_TRANSLATE_NOOP("kvHRW", "Licenses"),      QT_TRANSLATE_NOOP("kvHRW", "Loan Pmts"),
    QT_TRANSLATE_NOOP("kvHRW", "Maintenance"),   QT_TRANSLATE_NOOP("kvHRW", "Ofc. Supp."),
    QT_TRANSLATE_NOOP("kvHRW", "Payroll"),       QT_TRANSLATE_NOOP("kvHRW", "Postage"),
    QT_TRANSLATE_NOOP("kvHRW", "Printing"),      QT_TRANSLATE_NOOP("kvHRW", "Prof. Svcs."),
    QT_TRANSLATE_NOOP("kvHRW", "Rent"),          QT_TRANSLATE_NOOP("kvHRW", "Subscriptions"),
    QT_TRANSLATE_NOOP("kvHRW", "Supplies"),      QT_TRANSLATE_NOOP("kvHRW", "Taxes"),
    QT_TRANSLATE_NOOP("kvHRW", "Tools"),         QT_TRANSLATE_NOOP("kvHRW", "Trash"),
    QT_TRANSLATE_NOOP("kvHRW", "Travel"),        QT_TRANSLATE_NOOP("kvHRW", "Uniforms"),
    QT_TRANSLATE_NOOP("kvHRW", "Utilities"),     QT_TRANSLATE_NOOP("kvHRW", "Vehicle Exp."),
    QT_TRANSLATE_NOOP("kvHRW", "Workshops"),
};

QString Text(const char* aText)
{
    return QCoreApplication::translate("kvHRW", aText);
}

QByteArray ItemAttributeName(int aNumber)
{
    return "HRWItem" + QByteArray::number(aNumber);
}

} // namespace

// --- items and employees

TkvpboHRWItem::TkvpboHRWItem(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TkvpboHRWEmployee::TkvpboHRWEmployee(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

// --- TkvpboHRW

TkvpboHRW::TkvpboHRW(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TkvpboHRWItem* TkvpboHRW::HRWItem(int aNumber) const
{
    kvAssert(aNumber >= 1 && aNumber <= ItemCount, QStringLiteral("No worksheet item %1").arg(aNumber));
    return dynamic_cast<TkvpboHRWItem*>(Attr(ItemAttributeName(aNumber).constData())->ValueObject());
}

int TkvpboHRW::AddEmployee(TkvpboHRWEmployee* aEmployee) { return fEmployeesAttr->Add(aEmployee); }
void TkvpboHRW::InsertEmployee(int aIndex, TkvpboHRWEmployee* aEmployee) { fEmployeesAttr->Insert(aIndex, aEmployee); }
void TkvpboHRW::DeleteEmployee(int aIndex) { fEmployeesAttr->RemoveAt(aIndex); }
int TkvpboHRW::RemoveEmployee(TkvpboHRWEmployee* aEmployee)
{
    const int index = fEmployeesAttr->IndexOf(aEmployee);
    fEmployeesAttr->Remove(aEmployee);
    return index;
}
int TkvpboHRW::IndexOfEmployee(TkvpboHRWEmployee* aEmployee) const { return fEmployeesAttr->IndexOf(aEmployee); }
void TkvpboHRW::ClearEmployees() { fEmployeesAttr->Clear(); }
TkvpboHRWEmployee* TkvpboHRW::Employees(int aIndex) const
{
    return dynamic_cast<TkvpboHRWEmployee*>(fEmployeesAttr->Item(aIndex));
}
void TkvpboHRW::SetEmployees(int aIndex, TkvpboHRWEmployee* aEmployee) { ReplaceListItem(fEmployeesAttr, aIndex, aEmployee); }
int TkvpboHRW::EmployeeCount() const { return fEmployeesAttr->Count(); }

TkvpboHRWEmployee* TkvpboHRW::AppendNewEmployee()
{
    auto created = TPersistentObject::Create(QStringLiteral("TkvpboHRWEmployee"), ClassMetadata()->Model());
    auto* employee = static_cast<TkvpboHRWEmployee*>(created.Get());
    AddEmployee(employee);
    return employee;
}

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
    SetDaysInAWeek(5);
    SetWeeksInAYear(48);
    SetHRWItemsFrequency(ifMonthly);
    SetProfitFrequency(ifWeekly);
    SetProfitModel(pmFixedAmount);
    SetIncomeTax(25);
    SetProfitAmount(500);
    const int named = int(std::size(kItemDescriptions));
    for (int n = 1; n <= ItemCount; ++n) {
        HRWItem(n)->SetDescription(Text(n <= named ? kItemDescriptions[n - 1] : QT_TRANSLATE_NOOP("kvHRW", "Other")));
        HRWItem(n)->SetAmount(Currency());
    }
    HRWItem(40)->SetAmount(Currency::FromUnits(10000));
    ClearEmployees();
    TkvpboHRWEmployee* owner = AppendNewEmployee();
    owner->SetName(Text(QT_TRANSLATE_NOOP("kvHRW", "Owner")));
    owner->SetHours(6);
}

void TkvpboHRW::AfterCreate()
{
    TkvpboPluginObject::AfterCreate();
    Recalculate();
}

Currency TkvpboHRW::AnnualOverhead() const
{
    return kvHRWAnnualOverheadOf(*this);
}

Currency TkvpboHRW::AnnualProfit() const
{
    return kvHRWAnnualProfitOf(*this, TkvHRWPercentageRule::ShareOfTotal);
}

Currency TkvpboHRW::PreTaxProfit() const
{
    return kvHRWPreTaxProfit(AnnualProfit(), IncomeTax());
}

qint32 TkvpboHRW::BillableHoursPerYear() const
{
    return kvHRWBillableHoursOf(*this, EmployeeCount(), [this](int aIndex) { return Employees(aIndex)->Hours(); })
        .value_or(0);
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
    SetHourlyRate(kvHRWHourlyRate(AnnualOverhead(), PreTaxProfit(), BillableHoursPerYear()));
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
