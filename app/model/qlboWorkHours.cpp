#include "qlboWorkHours.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "qlboErrors.h"

#include <cmath>

namespace {

const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString DayName(int aDay)
{
    return QString::fromLatin1(kDayNames[aDay - 1]);
}

// The days are counted as dates and the time of day is put back once, on
// the last one: a time that a change to summer time skipped on a day passed
// over does not move the time of the days after it. On the last date itself
// a time that does not exist (02:30 on the day the clocks go from 02:00 to
// 03:00) is moved forward by the length of the gap (to 03:30), as QDateTime
// moves a date-time that addDays lands in a gap.
QDateTime OnDate(const QDateTime& aDateTime, const QDate& aDate)
{
    return aDateTime.addDays(aDateTime.date().daysTo(aDate));
}

} // namespace

TQLboWorkHours::TQLboWorkHours(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

double TQLboWorkHours::Monday() const { return Value(DayName(1)).toDouble(); }
void TQLboWorkHours::SetMonday(double aValue) { SetValue(DayName(1), aValue); }
double TQLboWorkHours::Tuesday() const { return Value(DayName(2)).toDouble(); }
void TQLboWorkHours::SetTuesday(double aValue) { SetValue(DayName(2), aValue); }
double TQLboWorkHours::Wednesday() const { return Value(DayName(3)).toDouble(); }
void TQLboWorkHours::SetWednesday(double aValue) { SetValue(DayName(3), aValue); }
double TQLboWorkHours::Thursday() const { return Value(DayName(4)).toDouble(); }
void TQLboWorkHours::SetThursday(double aValue) { SetValue(DayName(4), aValue); }
double TQLboWorkHours::Friday() const { return Value(DayName(5)).toDouble(); }
void TQLboWorkHours::SetFriday(double aValue) { SetValue(DayName(5), aValue); }
double TQLboWorkHours::Saturday() const { return Value(DayName(6)).toDouble(); }
void TQLboWorkHours::SetSaturday(double aValue) { SetValue(DayName(6), aValue); }
double TQLboWorkHours::Sunday() const { return Value(DayName(7)).toDouble(); }
void TQLboWorkHours::SetSunday(double aValue) { SetValue(DayName(7), aValue); }

bool TQLboWorkHours::IsOpenOnDayNum(int aDay) const
{
    kvAssert(aDay >= 1 && aDay <= 7, "Assertion failure");
    return std::trunc(Value(DayName(aDay)).toDouble()) >= 1;
}

bool TQLboWorkHours::IsOpenOnDate(const QDateTime& aDate) const
{
    return IsOpenOnDayNum(aDate.date().dayOfWeek());
}

QDate TQLboWorkHours::NextWorkingDate(const QDate& aDate) const
{
    // Within a week every day of the week comes once.
    for (int step = 1; step <= 7; ++step) {
        const QDate next = aDate.addDays(step);
        if (IsOpenOnDayNum(next.dayOfWeek()))
            return next;
    }
    throw EQLboError(QStringLiteral("There is no working day: the shop is open on no day of the week."));
}

QDateTime TQLboWorkHours::NextWorkingDay(const QDateTime& aDate) const
{
    return OnDate(aDate, NextWorkingDate(aDate.date()));
}

QDateTime TQLboWorkHours::FutureDateForWorkingDays(int aWorkingDayCount, const QDateTime& aStartDate) const
{
    QDate date = aStartDate.date();
    for (int i = 0; i < aWorkingDayCount; ++i)
        date = NextWorkingDate(date);
    return OnDate(aStartDate, date);
}

void TQLboWorkHours::CheckAtLeastOneOpenDay() const
{
    for (int day = 1; day <= 7; ++day)
        if (IsOpenOnDayNum(day))
            return;
    throw ERangeError(QStringLiteral("Must work at least one hour per week!"));
}

void TQLboWorkHours::AfterCreate()
{
    TPersistentObject::AfterCreate();
    for (int day = 1; day <= 7; ++day)
        SetValue(DayName(day), day <= 5 ? 8.0 : 0.0);
}

void TQLboWorkHours::BeforeStore()
{
    TPersistentObject::BeforeStore();
    CheckAtLeastOneOpenDay();
}

void qlboWorkHoursRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboWorkHours"), MakeObjectFactory<TQLboWorkHours>());
}
