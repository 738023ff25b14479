#pragma once

// The hourly-rate worksheet: the shop rate a sign shop must charge per
// billable hour, worked out from its yearly overheads (forty named items),
// the hours its people bill and the profit it wants to keep after income
// tax. It is a part of the system-settings record and recalculates its rate
// on every change of its values, items or employees.

#include "qlboObject.h"
#include "qlboObjectList.h"

#include "kvHourlyRate.h"

// One overhead item: an amount per period of the worksheet's items.
class TQLboHRWItem : public TPersistentObject
{
public:
    explicit TQLboHRWItem(const TClassMetadata* aClass);
    QString Description() const;
    void SetDescription(const QString& aValue);
    Currency Amount() const;
    void SetAmount(Currency aValue);
};

// One person who bills hours: billable hours per day (0 when created).
class TQLboHRWEmployee : public TPersistentObject
{
public:
    explicit TQLboHRWEmployee(const TClassMetadata* aClass);
    QString Name() const;
    void SetName(const QString& aValue);
    double Hours() const;
    void SetHours(double aValue);
};

class TQLboHRW : public TQLboObject
{
public:
    static constexpr int ItemCount = 40;

    explicit TQLboHRW(const TClassMetadata* aClass);

    // HRWItem1 .. HRWItem40: aNumber counts from 1.
    TQLboHRWItem* HRWItem(int aNumber) const;
    void SetHRWItem(int aNumber, TQLboHRWItem* aItem);

    TQLHRWFrequency HRWItemsFrequency() const;
    void SetHRWItemsFrequency(TQLHRWFrequency aValue);
    qint32 DaysInAWeek() const;
    void SetDaysInAWeek(qint32 aValue);
    qint32 WeeksInAYear() const;
    void SetWeeksInAYear(qint32 aValue);
    TQLHRWProfitModel ProfitModel() const;
    void SetProfitModel(TQLHRWProfitModel aValue);
    double ProfitAmount() const;
    void SetProfitAmount(double aValue);
    TQLHRWFrequency ProfitFrequency() const;
    void SetProfitFrequency(TQLHRWFrequency aValue);
    double IncomeTax() const;
    void SetIncomeTax(double aValue);
    Currency HourlyRate() const;
    void SetHourlyRate(Currency aValue);

    // The employees.
    int AddEmployee(TQLboHRWEmployee* aEmployee) { return Employees().Add(aEmployee); }
    void InsertEmployee(int aIndex, TQLboHRWEmployee* aEmployee) { Employees().Insert(aIndex, aEmployee); }
    void DeleteEmployee(int aIndex) { Employees().Delete(aIndex); }
    int RemoveEmployee(TQLboHRWEmployee* aEmployee) { return Employees().Remove(aEmployee); }
    int IndexOfEmployee(TQLboHRWEmployee* aEmployee) const { return Employees().IndexOf(aEmployee); }
    void ClearEmployees() { Employees().Clear(); }
    TQLboHRWEmployee* GetEmployees(int aIndex) const { return Employees().Get(aIndex); }
    void SetEmployees(int aIndex, TQLboHRWEmployee* aEmployee) { Employees().Set(aIndex, aEmployee); }
    int EmployeeCount() const { return Employees().Count(); }

    // The steps of the rate, each amount brought to four decimals.
    // The item amounts for a whole year.
    Currency AnnualOverhead() const;
    // The profit to keep after tax, for a whole year.
    Currency AnnualProfit() const;
    // The profit before income tax that leaves AnnualProfit after it; 0 at
    // a tax of 100 % (nothing is left after such a tax).
    Currency PreTaxProfit() const;
    // The employees' daily hours for a whole year, to the nearest hour; a
    // count beyond 2^31 - 1 hours (absurd hours, days or weeks) raises
    // ERangeError, as does a worksheet with such a count at store.
    qint32 BillableHoursPerYear() const;

protected:
    void Validate() override;
    void InitializeDefaults() override;
    // A new worksheet shows the rate of its defaults at once.
    void AfterCreate() override;
    // HourlyRate := (overhead + pre-tax profit) per billable hour; 0 without
    // billable hours.
    void DoRecalculate() override;

private:
    TqlObjectList<TQLboHRWEmployee> Employees() const
    {
        return TqlObjectList<TQLboHRWEmployee>(Attribute(QStringLiteral("Employees")));
    }
};

void qlboHRWRegister();
