#pragma once

// The hourly-rate worksheet as the program's worksheet (a part of the
// system settings) and the hourly-rate wizard's worksheet both have it: the
// accessors of its items, its people and its values, the defaults the two
// share (the forty descriptions among them) and the steps of the rate over
// the arithmetic of kvHourlyRate.h. Each side derives its classes from
// these templates over its own object base and adds what is its own: the
// amounts and people of a new worksheet beyond the shared ones, how it
// reads a profit percentage, and when it recalculates.

#include "Attribute.h"
#include "AttributeMetadata.h"
#include "ClassMetadata.h"
#include "NewObject.h"
#include "PersistentObject.h"
#include "kvAssert.h"
#include "kvHourlyRate.h"

#include <QString>

// The description of item aNumber (1 .. 40) of a new worksheet, translated:
// 33 named expenses, then "Other" for the rest.
QString kvHRWDefaultItemDescription(int aNumber);
// The name of the first person of a new worksheet, translated.
QString kvHRWOwnerName();

// One overhead item: an amount per period of the worksheet's items.
template <class TBase>
class TkvHRWItemOf : public TBase
{
public:
    using TBase::TBase;

    QString Description() const { return fDescriptionAttr->AsString(); }
    void SetDescription(const QString& aValue) { fDescriptionAttr->SetAsString(aValue); }
    Currency Amount() const { return fAmountAttr->AsCurrency(); }
    void SetAmount(Currency aValue) { fAmountAttr->SetAsCurrency(aValue); }

private:
    TAttribute* const fDescriptionAttr = this->Attribute(QStringLiteral("Description"));
    TAttribute* const fAmountAttr = this->Attribute(QStringLiteral("Amount"));
};

// One person who bills hours: billable hours per day (0 when created).
template <class TBase>
class TkvHRWEmployeeOf : public TBase
{
public:
    using TBase::TBase;

    QString Name() const { return fNameAttr->AsString(); }
    void SetName(const QString& aValue) { fNameAttr->SetAsString(aValue); }
    double Hours() const { return fHoursAttr->AsFloat(); }
    void SetHours(double aValue) { fHoursAttr->SetAsFloat(aValue); }

private:
    TAttribute* const fNameAttr = this->Attribute(QStringLiteral("Name"));
    TAttribute* const fHoursAttr = this->Attribute(QStringLiteral("Hours"));
};

// The worksheet over TBase, with items TItem and people TEmployee; a profit
// percentage is read by PercentageRule.
template <class TBase, class TItem, class TEmployee, TkvHRWPercentageRule PercentageRule>
class TkvHRWSheetOf : public TBase
{
public:
    static constexpr int ItemCount = 40;

    using TBase::TBase;

    // HRWItem1 .. HRWItem40: aNumber counts from 1.
    TItem* HRWItem(int aNumber) const { return dynamic_cast<TItem*>(ItemAttr(aNumber)->ValueObject()); }
    void SetHRWItem(int aNumber, TItem* aItem) { ItemAttr(aNumber)->SetValueObject(aItem); }

    TQLHRWFrequency HRWItemsFrequency() const { return TQLHRWFrequency(fHRWItemsFrequencyAttr->AsInteger()); }
    void SetHRWItemsFrequency(TQLHRWFrequency aValue) { fHRWItemsFrequencyAttr->SetAsInteger(aValue); }
    qint32 DaysInAWeek() const { return fDaysInAWeekAttr->AsInteger(); }
    void SetDaysInAWeek(qint32 aValue) { fDaysInAWeekAttr->SetAsInteger(aValue); }
    qint32 WeeksInAYear() const { return fWeeksInAYearAttr->AsInteger(); }
    void SetWeeksInAYear(qint32 aValue) { fWeeksInAYearAttr->SetAsInteger(aValue); }
    TQLHRWProfitModel ProfitModel() const { return TQLHRWProfitModel(fProfitModelAttr->AsInteger()); }
    void SetProfitModel(TQLHRWProfitModel aValue) { fProfitModelAttr->SetAsInteger(aValue); }
    double ProfitAmount() const { return fProfitAmountAttr->AsFloat(); }
    void SetProfitAmount(double aValue) { fProfitAmountAttr->SetAsFloat(aValue); }
    TQLHRWFrequency ProfitFrequency() const { return TQLHRWFrequency(fProfitFrequencyAttr->AsInteger()); }
    void SetProfitFrequency(TQLHRWFrequency aValue) { fProfitFrequencyAttr->SetAsInteger(aValue); }
    double IncomeTax() const { return fIncomeTaxAttr->AsFloat(); }
    void SetIncomeTax(double aValue) { fIncomeTaxAttr->SetAsFloat(aValue); }
    // Written by the recalculation.
    Currency HourlyRate() const { return fHourlyRateAttr->AsCurrency(); }
    void SetHourlyRate(Currency aValue) { fHourlyRateAttr->SetAsCurrency(aValue); }

    // The employees, in order.
    int AddEmployee(TEmployee* aEmployee) { return fEmployeesAttr->Add(aEmployee); }
    void InsertEmployee(int aIndex, TEmployee* aEmployee) { fEmployeesAttr->Insert(aIndex, aEmployee); }
    void DeleteEmployee(int aIndex) { fEmployeesAttr->RemoveAt(aIndex); }
    // The index it had; -1 when it was not listed.
    int RemoveEmployee(TEmployee* aEmployee)
    {
        const int index = IndexOfEmployee(aEmployee);
        if (index >= 0)
            DeleteEmployee(index);
        return index;
    }
    int IndexOfEmployee(const TEmployee* aEmployee) const { return aEmployee ? fEmployeesAttr->IndexOf(aEmployee) : -1; }
    void ClearEmployees() { fEmployeesAttr->Clear(); }
    TEmployee* Employees(int aIndex) const { return dynamic_cast<TEmployee*>(fEmployeesAttr->Item(aIndex)); }
    // The same reader under the name the program's worksheet has always had.
    TEmployee* GetEmployees(int aIndex) const { return Employees(aIndex); }
    // Puts aEmployee in the place of the one at aIndex. The new one goes in
    // before the old one leaves, so that a failure loses nothing.
    void SetEmployees(int aIndex, TEmployee* aEmployee)
    {
        if (fEmployeesAttr->Item(aIndex) == aEmployee)
            return;
        fEmployeesAttr->Insert(aIndex, aEmployee);
        fEmployeesAttr->RemoveAt(aIndex + 1);
    }
    int EmployeeCount() const { return fEmployeesAttr->Count(); }
    // A new employee (no name, 0 hours), appended.
    TEmployee* AppendNewEmployee()
    {
        const auto employee =
            NewObject<TEmployee>(fEmployeesAttr->Metadata()->TargetClassName(), this->ClassMetadata()->Model());
        AddEmployee(employee.Get());
        return employee.Get();
    }

    // The steps of the rate, each amount brought to four decimals.
    // The item amounts for a whole year.
    Currency AnnualOverhead() const
    {
        Currency sum;
        for (int n = 1; n <= ItemCount; ++n)
            sum += HRWItem(n)->Amount();
        return kvHRWAnnualOverhead(sum, HRWItemsFrequency());
    }
    // The profit to keep after tax, for a whole year.
    Currency AnnualProfit() const
    {
        return kvHRWAnnualProfit(ProfitModel(), ProfitAmount(), ProfitFrequency(), AnnualOverhead(), PercentageRule);
    }
    // The profit before income tax that leaves AnnualProfit after it; 0 at a
    // tax of 100 % or more.
    Currency PreTaxProfit() const { return kvHRWPreTaxProfit(AnnualProfit(), IncomeTax()); }
    // The employees' daily hours for a whole year, to the nearest hour; a
    // count no Integer holds (absurd hours, days or weeks) raises
    // EkvHRWRangeError.
    qint32 BillableHoursPerYear() const
    {
        double hours = 0;
        for (int i = 0; i < EmployeeCount(); ++i)
            hours += Employees(i)->Hours();
        return kvHRWBillableHours(hours, DaysInAWeek(), WeeksInAYear());
    }
    // What a recalculation makes HourlyRate: (overhead + pre-tax profit) per
    // billable hour; 0 without billable hours.
    Currency RateOfTheSheet() const { return kvHRWHourlyRate(AnnualOverhead(), PreTaxProfit(), BillableHoursPerYear()); }

protected:
    // The defaults both worksheets start with: 5 days a week, 48 weeks a
    // year, monthly items, a fixed profit of 500.00 a week, 25 % income tax,
    // the forty descriptions with amounts of 0, and one person, the owner,
    // at 6 hours a day.
    void SetSharedDefaults()
    {
        SetDaysInAWeek(5);
        SetWeeksInAYear(48);
        SetHRWItemsFrequency(ifMonthly);
        SetProfitFrequency(ifWeekly);
        SetProfitModel(pmFixedAmount);
        SetIncomeTax(25);
        SetProfitAmount(500);
        for (int n = 1; n <= ItemCount; ++n) {
            HRWItem(n)->SetDescription(kvHRWDefaultItemDescription(n));
            HRWItem(n)->SetAmount(Currency());
        }
        ClearEmployees();
        TEmployee* owner = AppendNewEmployee();
        owner->SetName(kvHRWOwnerName());
        owner->SetHours(6);
    }

private:
    TAttribute* ItemAttr(int aNumber) const
    {
        kvAssert(aNumber >= 1 && aNumber <= ItemCount, QStringLiteral("No worksheet item %1").arg(aNumber));
        return this->Attribute(QStringLiteral("HRWItem") + QString::number(aNumber));
    }

    TAttribute* const fHRWItemsFrequencyAttr = this->Attribute(QStringLiteral("HRWItemsFrequency"));
    TAttribute* const fDaysInAWeekAttr = this->Attribute(QStringLiteral("DaysInAWeek"));
    TAttribute* const fWeeksInAYearAttr = this->Attribute(QStringLiteral("WeeksInAYear"));
    TAttribute* const fProfitModelAttr = this->Attribute(QStringLiteral("ProfitModel"));
    TAttribute* const fProfitAmountAttr = this->Attribute(QStringLiteral("ProfitAmount"));
    TAttribute* const fProfitFrequencyAttr = this->Attribute(QStringLiteral("ProfitFrequency"));
    TAttribute* const fIncomeTaxAttr = this->Attribute(QStringLiteral("IncomeTax"));
    TAttribute* const fHourlyRateAttr = this->Attribute(QStringLiteral("HourlyRate"));
    TAttribute* const fEmployeesAttr = this->Attribute(QStringLiteral("Employees"));
};
