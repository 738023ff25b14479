#pragma once

// The shop's working week: the hours of each day, and the working days that
// due dates count.

#include "PersistentObject.h"

#include <QDateTime>

class TQLboWorkHours : public TPersistentObject
{
public:
    explicit TQLboWorkHours(const TClassMetadata* aClass);

    double Monday() const;
    void SetMonday(double aValue);
    double Tuesday() const;
    void SetTuesday(double aValue);
    double Wednesday() const;
    void SetWednesday(double aValue);
    double Thursday() const;
    void SetThursday(double aValue);
    double Friday() const;
    void SetFriday(double aValue);
    double Saturday() const;
    void SetSaturday(double aValue);
    double Sunday() const;
    void SetSunday(double aValue);

    // aDay 1 = Monday ... 7 = Sunday (another number fails an assertion):
    // open when the day's whole hours are at least 1.
    bool IsOpenOnDayNum(int aDay) const;
    bool IsOpenOnDate(const QDateTime& aDate) const;
    // The first later date, a day at a time, on which the shop is open, at
    // the same time of day. A week without an open day raises EQLboError.
    QDateTime NextWorkingDay(const QDateTime& aDate) const;
    QDate NextWorkingDate(const QDate& aDate) const;
    // aWorkingDayCount steps of NextWorkingDate from the date of
    // aStartDate, at its time of day; aStartDate itself for a count of 0 or
    // less. A time of day that does not exist on the date reached (skipped
    // by a change to summer time) moves forward by the length of the gap.
    QDateTime FutureDateForWorkingDays(int aWorkingDayCount, const QDateTime& aStartDate) const;
    // Raises ERangeError "Must work at least one hour per week!" when no day
    // is open.
    void CheckAtLeastOneOpenDay() const;

protected:
    void AfterCreate() override;
    // A week without an open day is not stored.
    void BeforeStore() override;
};

void qlboWorkHoursRegister();
