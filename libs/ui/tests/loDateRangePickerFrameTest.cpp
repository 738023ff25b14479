/*
 * Checks how the date range frame turns a named range into start and end dates, and what typing
 * into its two date edits does. The clock is fixed, so the results do not depend on the day the
 * tests run. Typing makes the range custom, and the order of the dates is checked when an edit
 * finishes, by Return or by loss of focus. The tests that rely on focus therefore first wait for
 * the frame's window to become active.
 */
#include "UiTestSupport.h"

#include "kvuiDialogScript.h"
#include "loDateRangePickerFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Wednesday 15 May 2024, 10:30.
const QDateTime cNow(QDate(2024, 5, 15), QTime(10, 30));

// With aEnd the result is the last millisecond of the day, 23:59:59.999, because a range includes
// its whole end day; otherwise it is midnight.
QDateTime Day(int aYear, int aMonth, int aDay, bool aEnd = false)
{
    return QDateTime(QDate(aYear, aMonth, aDay), aEnd ? QTime(23, 59, 59, 999) : QTime(0, 0));
}

// Types a date into the edit as a user would, and leaves it.
void TypeDate(QDateEdit* aEdit, const QDate& aDate)
{
    // The old text is selected so that the keys replace it, and the date is spelled in the edit's
    // own display format. Return finishes the editing, which sets off the order check.
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClicks(aEdit, aDate.toString(aEdit->displayFormat()));
    QTest::keyClick(aEdit, Qt::Key_Return);
}

} // namespace

TEST(DateRangePicker, NamedRangesOnAFixedDate)
{
    // From Wednesday 15 May the week runs from Monday 13 to Sunday 19 and the quarter from 1 April
    // to 30 June. The ranges "to date" share those starts but end at 10:30 on the 15th, not at the
    // end of a day.
    struct Case
    {
        TDateRange Range;
        QDateTime Start, End;
    } cases[] = {
        {drAllDates, Day(1980, 1, 1), cNow},
        {drCurrentWeek, Day(2024, 5, 13), Day(2024, 5, 19, true)},
        {drCurrentWeekToDate, Day(2024, 5, 13), cNow},
        {drCurrentMonth, Day(2024, 5, 1), Day(2024, 5, 31, true)},
        {drCurrentMonthToDate, Day(2024, 5, 1), cNow},
        {drCurrentQuarter, Day(2024, 4, 1), Day(2024, 6, 30, true)},
        {drCurrentQuarterToDate, Day(2024, 4, 1), cNow},
        {drCurrentYear, Day(2024, 1, 1), Day(2024, 12, 31, true)},
        {drCurrentYearToDate, Day(2024, 1, 1), cNow},
    };
    TDateRangePickerFrame frame;
    frame.SetClock([] { return cNow; });
    for (const Case& c : cases) {
        frame.SetRange(c.Range);
        EXPECT_EQ(frame.StartDate(), c.Start) << c.Range;
        EXPECT_EQ(frame.EndDate(), c.End) << c.Range;
        EXPECT_EQ(frame.edStartDate->date(), c.Start.date());
        EXPECT_EQ(frame.edEndDate->date(), c.End.date());
    }
    // Quarters and weeks at their edges: a Monday, a Sunday, December.
    QDateTime start, end;
    // Weeks start on Monday: the 13th is its own start, and Sunday the 19th still belongs to the
    // week of the 13th. 31 December falls in the quarter that starts on 1 October.
    TDateRangePickerFrame::RangeDates(drCurrentWeek, Day(2024, 5, 13), start, end);
    EXPECT_EQ(start, Day(2024, 5, 13));
    TDateRangePickerFrame::RangeDates(drCurrentWeek, Day(2024, 5, 19), start, end);
    EXPECT_EQ(start, Day(2024, 5, 13));
    TDateRangePickerFrame::RangeDates(drCurrentQuarter, Day(2024, 12, 31), start, end);
    EXPECT_EQ(start, Day(2024, 10, 1));
    EXPECT_EQ(end, Day(2024, 12, 31, true));
    EXPECT_FALSE(TDateRangePickerFrame::RangeDates(drCustom, cNow, start, end));

    // The loop left the frame on the current year to date, so Initialize has to select the month
    // to date itself.
    frame.Initialize();
    EXPECT_EQ(frame.Range(), drCurrentMonthToDate);
}

TEST(DateRangePicker, EditingADateMeansCustomDatesAndAnEndBeforeTheStartIsRefused)
{
    TDateRangePickerFrame frame;
    frame.SetClock([] { return cNow; });
    for (QDateEdit* edit : {frame.edStartDate, frame.edEndDate})
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.SetRange(drCurrentMonth);

    TypeDate(frame.edEndDate, QDate(2024, 5, 20));
    EXPECT_EQ(frame.Range(), drCustom);
    EXPECT_EQ(frame.EndDate(), Day(2024, 5, 20, true));
    EXPECT_EQ(frame.StartDate(), Day(2024, 5, 1));

    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Start Date cannot be greater than End Date."), mrOk);
        // 2 April lies before the start, 1 May. The script must exist before the typing, as the
        // prompt comes up while the keys are handled.
        TypeDate(frame.edEndDate, QDate(2024, 4, 2));
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_EQ(script.Prompts().at(0).Type, mtError);
    }
    EXPECT_EQ(frame.edEndDate->date(), QDate(2024, 5, 1)); // the end takes the start
    EXPECT_EQ(frame.EndDate(), Day(2024, 5, 1, true));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Start Date cannot be greater than End Date."), mrOk);
        // 9 June lies after the end, now 1 May, so this time it is the start that gives way.
        TypeDate(frame.edStartDate, QDate(2024, 6, 9));
    }
    EXPECT_EQ(frame.StartDate(), Day(2024, 5, 1)); // the start takes the end

    // A named range overwrites both; an entry of the holding window leaves them.
    frame.SetRange(drCurrentQuarter);
    EXPECT_EQ(frame.StartDate(), Day(2024, 4, 1));
    frame.cbDateRange->addItem(QStringLiteral("Don't Search On Date"));
    // 10 stands for the entry just added, which has no dates of its own, so those of the quarter
    // stay.
    frame.SetRange(10);
    EXPECT_EQ(frame.StartDate(), Day(2024, 4, 1));
    EXPECT_EQ(frame.EndDate(), Day(2024, 6, 30, true));
}

TEST(DateRangePicker, AFrameDestroyedWhileADateIsBeingEditedAsksNothing)
{
    auto frame = std::make_unique<TDateRangePickerFrame>();
    frame->SetClock([] { return cNow; });
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->edStartDate->setFocus();
    ASSERT_TRUE(frame->edStartDate->hasFocus());
    // Out of order, not yet checked: the check runs when editing finishes.
    frame->edEndDate->setDate(QDate(2024, 1, 1));
    ASSERT_EQ(frame->Range(), drCustom);
    // Losing the focus finishes the editing and would run the order check on a frame being
    // destroyed. No script expects a prompt here, so one would fail the test.
    frame.reset(); // its window closes, taking the focus away from the edit
}
