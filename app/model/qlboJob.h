#pragma once

// The accepted order that is produced and invoiced: a financial document
// numbered from the job counter (the estimate counter unless the shop
// counts jobs separately), with a due date and a deposit, which its total
// leaves out: a job's total is the balance due.

#include "qlboFinDoc.h"

class TQLboDeposit;

class TQLboJob : public TQLboFinDocIntf<TQLboFinDoc, IkvJob>
{
public:
    explicit TQLboJob(const TClassMetadata* aClass);

    // Made on first use.
    TQLboDeposit* Deposit() const;
    // The date part of the stored value.
    QDate DueDate() const;
    // Stores midnight of that day.
    void SetDueDate(const QDateTime& aValue) override;

    // IkvJob
    TkvIntfPtr<IkvDeposit> _GetDeposit() override;
    QDateTime GetDueDate() override { return DueDate().startOfDay(); }

protected:
    void InitializeDefaults() override;
    // A new job shows the counter's next number and is due the shop's
    // production days in working days from now.
    void AfterCreate() override;
    void BeforeStore() override;
    void DoRecalculate() override;
};

void qlboJobRegister();
