// The working week and the working days that due dates count.
#include "PeopleTestSupport.h"
#include "kvAssert.h"
#include "qlboErrors.h"
#include "qlboWorkHours.h"

#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

namespace {

// 2024-03-04 is a Monday.
QDateTime Day(int aDayOfMarch, int aHour = 10)
{
    return QDateTime(QDate(2024, 3, aDayOfMarch), QTime(aHour, 0));
}

} // namespace

TEST(WorkHours, DefaultWeekWorkingDays)
{
    auto week = NewObject<TQLboWorkHours>("TQLboWorkHours");
    EXPECT_EQ(week->Monday(), 8);
    EXPECT_EQ(week->Friday(), 8);
    EXPECT_EQ(week->Saturday(), 0);
    EXPECT_EQ(week->Sunday(), 0);

    const struct
    {
        int Count;
        QDateTime Start;
        QDateTime Due;
    } cases[] = {
        {1, Day(8), Day(11)},       // Friday 10:00 -> Monday 10:00
        {1, Day(9, 15), Day(11, 15)}, // Saturday -> Monday, time kept
        {1, Day(10), Day(11)},      // Sunday -> Monday
        {5, Day(4), Day(11)},       // Monday + 5 -> next Monday
        {2, Day(7), Day(11)},       // Thursday + 2 -> Monday
        {0, Day(9), Day(9)},        // no days: the start itself
        {-3, Day(9), Day(9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(week->FutureDateForWorkingDays(c.Count, c.Start), c.Due) << c.Start.toString().toStdString();
    EXPECT_TRUE(week->IsOpenOnDate(Day(8)));
    EXPECT_FALSE(week->IsOpenOnDate(Day(9)));
}

TEST(WorkHours, OpenDaysAndAWednesdayOnlyWeek)
{
    auto week = NewObject<TQLboWorkHours>("TQLboWorkHours");
    week->SetMonday(0.5);
    week->SetTuesday(1.0);
    EXPECT_FALSE(week->IsOpenOnDayNum(1));
    EXPECT_TRUE(week->IsOpenOnDayNum(2));
    EXPECT_THROW(week->IsOpenOnDayNum(0), EkvAssertionFailed);
    EXPECT_THROW(week->IsOpenOnDayNum(8), EkvAssertionFailed);

    for (auto setter : {&TQLboWorkHours::SetMonday, &TQLboWorkHours::SetTuesday, &TQLboWorkHours::SetThursday,
                        &TQLboWorkHours::SetFriday})
        (week.Get()->*setter)(0);
    week->SetWednesday(6);
    EXPECT_EQ(week->NextWorkingDay(Day(6)), Day(13)); // Wednesday -> next Wednesday
    EXPECT_EQ(week->NextWorkingDay(Day(4)), Day(6));
    EXPECT_EQ(week->FutureDateForWorkingDays(2, Day(4)), Day(13));
    week->CheckAtLeastOneOpenDay();
}

// Across a change to summer time the time of day stays that of the start:
// the days are counted as dates. On the day the clocks skip from 02:00 to
// 03:00, 02:30 does not exist and becomes 03:30 (moved by the gap).
TEST(WorkHours, WorkingDaysKeepTheTimeOfDayAcrossSummerTime)
{
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const auto restore = qScopeGuard([&] {
        if (hadTz)
            qputenv("TZ", savedTz);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", "America/New_York");
    tzset();
    // The clocks go forward on Sunday 2024-03-10 at 02:00.
    ASSERT_FALSE(QDateTime(QDate(2024, 3, 10), QTime(2, 30)).isValid()) << "the zone is not in effect";

    auto everyDay = NewObject<TQLboWorkHours>("TQLboWorkHours");
    everyDay->SetSaturday(8);
    everyDay->SetSunday(8);
    auto weekdays = NewObject<TQLboWorkHours>("TQLboWorkHours");
    const QDateTime saturday(QDate(2024, 3, 9), QTime(2, 30));
    const struct
    {
        TQLboWorkHours* Week;
        int Count;
        QDateTime Due;
    } cases[] = {
        {everyDay.Get(), 1, QDateTime(QDate(2024, 3, 10), QTime(3, 30))}, // the gap: moved by its hour
        {everyDay.Get(), 2, QDateTime(QDate(2024, 3, 11), QTime(2, 30))},
        {everyDay.Get(), 5, QDateTime(QDate(2024, 3, 14), QTime(2, 30))},
        {weekdays.Get(), 1, QDateTime(QDate(2024, 3, 11), QTime(2, 30))},
        {weekdays.Get(), 4, QDateTime(QDate(2024, 3, 14), QTime(2, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        EXPECT_EQ(c.Week->FutureDateForWorkingDays(c.Count, saturday).toString(Qt::ISODate),
                  c.Due.toString(Qt::ISODate));
    }
    EXPECT_EQ(everyDay->NextWorkingDay(saturday).toString(Qt::ISODate), QStringLiteral("2024-03-10T03:30:00"));
    // From the moved time the next day is at 03:30 again: it was the start.
    EXPECT_EQ(everyDay->NextWorkingDay(everyDay->NextWorkingDay(saturday)).toString(Qt::ISODate),
              QStringLiteral("2024-03-11T03:30:00"));
}

TEST(WorkHours, AWeekWithoutAnOpenDayNeitherStepsNorStores)
{
    auto week = NewObject<TQLboWorkHours>("TQLboWorkHours");
    for (auto setter : {&TQLboWorkHours::SetMonday, &TQLboWorkHours::SetTuesday, &TQLboWorkHours::SetWednesday,
                        &TQLboWorkHours::SetThursday, &TQLboWorkHours::SetFriday, &TQLboWorkHours::SetSaturday,
                        &TQLboWorkHours::SetSunday})
        (week.Get()->*setter)(0.9);
    EXPECT_THROW(week->NextWorkingDay(Day(4)), EQLboError);
    EXPECT_THROW(week->FutureDateForWorkingDays(1, Day(4)), EQLboError);
    EXPECT_EQ(week->FutureDateForWorkingDays(0, Day(4)), Day(4));
    try {
        week->CheckAtLeastOneOpenDay();
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Must work at least one hour per week!"));
    }
}
