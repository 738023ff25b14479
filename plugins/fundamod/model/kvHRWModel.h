#pragma once

// The hourly-rate wizard's worksheet: the shop's overhead expenses (forty
// lines), the people who do billable work, the desired profit and the
// income-tax rate, and the hourly rate that follows from them. Every change
// of a value, an item or an employee recalculates the rate at once and, as
// a plug-in object, announces event 1004. The arithmetic is the program's
// shared worksheet arithmetic (kvHourlyRate.h), a profit percentage read as
// the profit's share of the total.

#include "kvHourlyRate.h"
#include "kvPluginModel.h"

// The wizard's plug-in ID and the unique ID of its one stored worksheet.
inline const QString HourlyRateWizardID = QStringLiteral("F6ECC4AA226249CBBDA35AB30C88B9A8");
inline const QString HourlyRateWizardObjectID = QStringLiteral("Quillary:HourlyRateWizardObject");

class TkvpboHRWItem : public TkvpboPluginObject
{
    KV_PBO_CURRENCY(Amount)
    KV_PBO_STRING(Description)

public:
    explicit TkvpboHRWItem(const TClassMetadata* aClass);
};

class TkvpboHRWSubItem : public TkvpboHRWItem
{
public:
    using TkvpboHRWItem::TkvpboHRWItem;
};

class TkvpboHRWEmployee : public TkvpboPluginObject
{
    KV_PBO_STRING(Name)
    KV_PBO_FLOAT(Hours)

public:
    explicit TkvpboHRWEmployee(const TClassMetadata* aClass);
};

class TkvpboHRW : public TkvpboPluginObject
{
    KV_PBO_INTEGER(DaysInAWeek)
    KV_PBO_INTEGER(WeeksInAYear)
    KV_PBO_FLOAT(ProfitAmount)
    KV_PBO_FLOAT(IncomeTax)
    KV_PBO_CURRENCY(HourlyRate)

public:
    static constexpr int ItemCount = 40;
    // The highest profit percentage and income tax the worksheet takes: at
    // 100 % the formulas have no result.
    static constexpr double MaxPercent = 99.99;

    explicit TkvpboHRW(const TClassMetadata* aClass);

    // HRWItem1 .. HRWItem40; aNumber counts from 1.
    TkvpboHRWItem* HRWItem(int aNumber) const;

    TQLHRWFrequency HRWItemsFrequency() const { return TQLHRWFrequency(fHRWItemsFrequencyAttr->AsInteger()); }
    void SetHRWItemsFrequency(TQLHRWFrequency aValue) { fHRWItemsFrequencyAttr->SetAsInteger(aValue); }
    TQLHRWFrequency ProfitFrequency() const { return TQLHRWFrequency(fProfitFrequencyAttr->AsInteger()); }
    void SetProfitFrequency(TQLHRWFrequency aValue) { fProfitFrequencyAttr->SetAsInteger(aValue); }
    TQLHRWProfitModel ProfitModel() const { return TQLHRWProfitModel(fProfitModelAttr->AsInteger()); }
    void SetProfitModel(TQLHRWProfitModel aValue) { fProfitModelAttr->SetAsInteger(aValue); }

    int AddEmployee(TkvpboHRWEmployee* aEmployee);
    void InsertEmployee(int aIndex, TkvpboHRWEmployee* aEmployee);
    void DeleteEmployee(int aIndex);
    int RemoveEmployee(TkvpboHRWEmployee* aEmployee);
    int IndexOfEmployee(TkvpboHRWEmployee* aEmployee) const;
    void ClearEmployees();
    TkvpboHRWEmployee* Employees(int aIndex) const;
    void SetEmployees(int aIndex, TkvpboHRWEmployee* aEmployee);
    int EmployeeCount() const;
    // A new employee (no name, 0 hours), appended.
    TkvpboHRWEmployee* AppendNewEmployee();
    // Drops the employees at the end that have neither a name nor hours,
    // stopping at the first that has one of them.
    void DropTrailingEmptyEmployees();

    Currency AnnualOverhead() const;
    Currency AnnualProfit() const;
    Currency PreTaxProfit() const;
    // 0 when the count is beyond what an Integer holds (absurd hours).
    qint32 BillableHoursPerYear() const;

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

private:
    TAttribute* const fHRWItemsFrequencyAttr = Attr("HRWItemsFrequency");
    TAttribute* const fProfitFrequencyAttr = Attr("ProfitFrequency");
    TAttribute* const fProfitModelAttr = Attr("ProfitModel");
    TAttribute* const fEmployeesAttr = Attr("Employees");
};
