// The job timer on both engines, logged in as the administrator, its clock
// set by the test: work started and stopped with the buttons, the interval
// stored with its start, its length and its user, the questions on stopping
// and closing, the refusals while work runs, a stretch across midnight, a
// job deleted meanwhile, and the time sheet's totals and commands.
#include "DatabaseTestSupport.h"
#include "EditorTestSupport.h"

#include "Broker.h"
#include "UiTestSupport.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"
#include "kvuiMemTableModel.h"
#include "loJobTimerController.h"
#include "louiEditTimesheetIntervalForm.h"
#include "qlboCustomer.h"
#include "qlboJob.h"
#include "qlboTimesheet.h"
#include "qlboUser.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Works the job timer window as a user would, with buttons, typed text and scripted answers, while
// time stands still until a test moves it. The controller reads the fixture's fNow through an
// installed clock; Advance() changes it and ticks the form. Outcomes are checked on the labels and
// pages of the form and, apart from it, in the rows of TimesheetIntervals. The session has to be
// up before the clock is set and objects are stored, and TearDown removes the window and the clock
// before the session ends.
const QString kSave = QStringLiteral("Do you want to save this work interval to Job #%1?");

// Fixture with a running session, a clock it controls and one customer to whom the jobs belong.
// Its helpers hide how the form is opened, pressed and read.
class JobTimerTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or failure in the base SetUp does not stop this function, so it is checked before
        // a session is started on the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(StartQuietSession(Path()));
        fNow = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        // The function reads fNow at each call, so changing the field is enough to move the
        // controller's time. It holds a pointer to the fixture and is therefore taken out again in
        // TearDown.
        JobTimerController->SetClock([this] { return fNow; });
        auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        // Create returns a general object. The typed reference kept in the fixture holds the
        // customer after the local one goes out of scope.
        fCustomer = TObjectRef<TQLboCustomer>(dynamic_cast<TQLboCustomer*>(object.Get()));
        fCustomer->SetListID(QStringLiteral("Customers"));
        fCustomer->SetUniqueListName(QStringLiteral("Harbor Cafe"));
        fCustomer->Store();
    }
    void TearDown() override
    {
        // Without the question on closing: the window goes with its work.
        if (QPointer<TJobTimerForm> form = JobTimerController->JobTimerForm()) {
            form->hide();
            // Deleted at once rather than later, so the form is gone before its clock is reset and
            // the session is released.
            delete form.data();
        }
        // The installed function points into this fixture, which is about to be destroyed, while
        // the controller can still be asked for the time.
        JobTimerController->SetClock({});
        CloseOpenEditors();
        fCustomer = {};
        // Lets pending events run while the session they may need still exists.
        kvProcessEvents();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    // Stores a job for the fixture's customer. Archived jobs are made by the same route, so the
    // flag is the one thing that sets them apart.
    TObjectRef<TQLboJob> Job(const QString& aDescription, bool aArchived = false)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboJob"));
        TObjectRef<TQLboJob> job(dynamic_cast<TQLboJob*>(object.Get()));
        job->SetCustomer(fCustomer.Get());
        job->SetDescription(aDescription);
        job->SetDueDate(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
        job->SetArchived(aArchived);
        job->StoreMe();
        return job;
    }
    // Opens the timer through the controller, as the program does. Making the window active lets
    // its fields take the keyboard focus, which some tests check.
    TJobTimerForm* Open(const QString& aJobID = QString(), bool aStart = false)
    {
        TJobTimerForm* form = JobTimerController->ShowJobTimerForm(aJobID, aStart);
        QApplication::setActiveWindow(form);
        return form;
    }
    // Moves the clock first and then ticks by hand, so the label shows the new time without the
    // test waiting for it.
    void Advance(TJobTimerForm* aForm, int aSeconds)
    {
        fNow = fNow.addSecs(aSeconds);
        aForm->Tick();
    }
    // A click on a disabled button would do nothing and leave a puzzling failure later, so the
    // state is asserted first. These assertions return from this helper, not from the calling
    // test.
    static void Click(QWidget* aForm, const char* aButton)
    {
        QPushButton* button = Child<QPushButton>(aForm, aButton);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << aButton;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A label that is not found reads as empty text, so the comparison in the test fails instead
    // of crashing.
    static QString Text(QWidget* aForm, const char* aLabel)
    {
        const QLabel* label = Child<QLabel>(aForm, aLabel);
        return label ? label->text() : QString();
    }
    // Selects what is there before typing, so the new text replaces the old.
    static void Describe(TJobTimerForm* aForm, const QString& aText)
    {
        aForm->memoDescription->setFocus();
        aForm->memoDescription->selectAll();
        QTest::keyClicks(aForm->memoDescription, aText);
    }
    static TObjectRef<TQLboTimesheetInterval> Interval(const QString& aId)
    {
        auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboTimesheetInterval"), aId);
        return TObjectRef<TQLboTimesheetInterval>(dynamic_cast<TQLboTimesheetInterval*>(object.Get()));
    }
    // Asks the database directly, oldest start first, so a test does not rely on the form's own
    // view of what was saved.
    QStringList IntervalIds(const QString& aJobId)
    {
        QStringList ids;
        QSqlQuery q = DB()->Broker()->Execute(
            QStringLiteral("SELECT Id FROM TimesheetIntervals WHERE JobId = ? ORDER BY StartDateTime"), {aJobId});
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }
    // Stores an interval without going through the form, as another part of the program might. No
    // start time and no user are set here.
    void StoreInterval(const QString& aJobId, int aSeconds, const QString& aDescription)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboTimesheetInterval"));
        auto* interval = dynamic_cast<TQLboTimesheetInterval*>(object.Get());
        interval->SetJobId(aJobId);
        interval->SetElapsedSeconds(aSeconds);
        interval->SetDescription(aDescription);
        interval->Store();
    }

    // The present moment as the controller sees it. Tests change it directly or through Advance().
    QDateTime fNow;
    TObjectRef<TQLboCustomer> fCustomer;
};

// The open jobs only, newest first and the first one focused; started work
// counts on the clock and is stored with its start, length, job and user.
TEST_P(JobTimerTest, WorkStartedAndSavedIsStoredWithItsTimesAndUser)
{
    // The order of these three calls matters: the second open job is the newest, and the archived
    // one is stored last, so picking the last row stored would be wrong.
    auto older = Job(QStringLiteral("Window lettering"));
    auto job = Job(QStringLiteral("Menu board"));
    Job(QStringLiteral("Old sign"), true);
    TJobTimerForm* form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Job Timer"));
    EXPECT_EQ(Text(form, "lblTitle"), QStringLiteral("Select A Job To Work On"));
    EXPECT_EQ(form->JobsGrid->model()->rowCount(), 2) << "the archived job is not offered";
    ASSERT_TRUE(form->GetSelectedJob());
    EXPECT_EQ(form->GetSelectedJob()->Id(), job->Id()) << "the newest job is focused";

    Click(form, "btnStartWork");
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimer);
    EXPECT_EQ(Text(form, "lblTitle"), QStringLiteral("Working On Job #%1").arg(job->Number()));
    EXPECT_EQ(Text(form, "lblTimerCustomer"), QStringLiteral("Harbor Cafe"));
    EXPECT_EQ(Text(form, "lblTimerDescription"), QStringLiteral("Menu board"));
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("0h:00m:00s"));
    EXPECT_TRUE(form->ClockRuns());
    // Kept before the clock moves, to be compared with the stored start.
    const QDateTime started = fNow;
    // 3725 seconds are 3600 + 120 + 5, shown as 1h:02m:05s.
    Advance(form, 3725);
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("1h:02m:05s"));
    Describe(form, QStringLiteral("Laid out the board"));
    {
        // The script must be in place before the click, since the question comes up while the
        // click is being handled.
        TkvDialogScript script;
        script.Expect(kSave.arg(job->Number()), mrYes);
        Click(form, "btnStopWork");
    }
    EXPECT_FALSE(form->WorkingInterval());
    EXPECT_FALSE(form->ClockRuns());
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimeSheet);
    EXPECT_EQ(Text(form, "lblTitle"), QStringLiteral("Time Sheet For Job #%1").arg(job->Number()));
    // The time sheet adds up the stored intervals. With one of them the total equals the time just
    // worked.
    EXPECT_EQ(Text(form, "lblElapsedSoFar"), QStringLiteral("1h:02m:05s"));
    EXPECT_EQ(form->Intervals()->rowCount(), 1);

    const QStringList ids = IntervalIds(job->Id());
    // Asserted so that first() below is not called on an empty list.
    ASSERT_EQ(ids.size(), 1);
    auto interval = Interval(ids.first());
    EXPECT_EQ(interval->StartDateTime(), started);
    EXPECT_EQ(interval->ElapsedSeconds(), 3725);
    // The end follows from start and length: 9:00:00 plus 3725 seconds is 10:02:05.
    EXPECT_EQ(interval->EndDateTime(), started.addSecs(3725));
    EXPECT_EQ(interval->Description(), QStringLiteral("Laid out the board"));
    ASSERT_TRUE(interval->User());
    EXPECT_EQ(interval->User()->Id(), LoggedInUser()->Id());
    // The job that was not selected must not receive the work.
    EXPECT_TRUE(IntervalIds(older->Id()).isEmpty());
}

// The time of a question is not worked time; Cancel and a missing
// description keep the clock running from where it stood; No discards.
TEST_P(JobTimerTest, CancelAndAMissingDescriptionRunOnAndNoDiscards)
{
    auto job = Job(QStringLiteral("Truck wrap"));
    TJobTimerForm* form = Open();
    Click(form, "btnStartWork");
    Advance(form, 10);
    {
        TkvDialogScript script;
        // The answer is given by a function, which lets ten minutes pass while the question is
        // open.
        script.Expect(kSave.arg(job->Number()), [this](const TkvPrompt&) {
            fNow = fNow.addSecs(600); // the user thinks it over
            return TkvPromptAnswer::Result(mrCancel);
        });
        Click(form, "btnStopWork");
    }
    EXPECT_TRUE(form->ClockRuns());
    Advance(form, 5);
    // 10 seconds before the question and 5 after it make 15. Had the 600 seconds counted, the
    // label would show 0h:10m:15s.
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("0h:00m:15s"));
    {
        TkvDialogScript script;
        // Two prompts in a fixed order: Yes to saving, then the complaint about the description.
        // The refused save stores nothing.
        script.Expect(kSave.arg(job->Number()), mrYes);
        script.Expect(QStringLiteral("You must enter a description before saving your work."), mrOk);
        // Three spaces are typed, and they count as no description.
        Describe(form, QStringLiteral("   "));
        Click(form, "btnStopWork");
    }
    EXPECT_TRUE(form->ClockRuns());
    // The cursor is back in the field that has to be filled in.
    EXPECT_TRUE(form->memoDescription->hasFocus());
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimer);
    Advance(form, 5);
    // The count goes on from 15 to 20, so the failed attempt to save neither reset nor stopped it.
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("0h:00m:20s"));
    EXPECT_TRUE(IntervalIds(job->Id()).isEmpty());

    // With a description in place the work could be saved, so it is the answer No that discards
    // it.
    Describe(form, QStringLiteral("Never mind"));
    {
        TkvDialogScript script;
        script.Expect(kSave.arg(job->Number()), mrNo);
        Click(form, "btnStopWork");
    }
    EXPECT_FALSE(form->WorkingInterval());
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimeSheet);
    EXPECT_EQ(Text(form, "lblElapsedSoFar"), QStringLiteral("0h:00m:00s"));
    EXPECT_TRUE(IntervalIds(job->Id()).isEmpty());
}

// From the open-jobs list: start work on a job, or show its time sheet;
// while work runs, any other job (or the same) is refused and the work
// goes on. One window, brought back by the controller.
TEST_P(JobTimerTest, OpenForAJobAndRefuseSwitchingWhileWorkRuns)
{
    auto a = Job(QStringLiteral("Banner"));
    auto b = Job(QStringLiteral("Decals"));
    // 3600 + 125 = 3725 seconds, which the time sheet shows as 1h:02m:05s in total.
    StoreInterval(a->Id(), 3600, QStringLiteral("Print"));
    StoreInterval(a->Id(), 125, QStringLiteral("Trim"));
    TJobTimerForm* form = Open(a->Id(), false);
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimeSheet);
    EXPECT_EQ(Text(form, "lblElapsedSoFar"), QStringLiteral("1h:02m:05s"));
    EXPECT_EQ(form->Intervals()->rowCount(), 2);

    // No work is running yet, so the window may change to another job. It is the same form, now on
    // its timer page.
    EXPECT_EQ(Open(b->Id(), true), form) << "one window";
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimer);
    ASSERT_TRUE(form->WorkingInterval());
    EXPECT_EQ(form->WorkingInterval()->JobId(), b->Id());
    Advance(form, 30);
    {
        TkvDialogScript script;
        // One message for starting and another for viewing, in the order of the two calls below.
        script.Expect(QStringLiteral("In order to start work on another job, you must save your current work "
                                     "interval first."),
                      mrOk);
        script.Expect(QStringLiteral("In order to view the timesheet for another job, you must save your current "
                                     "work interval first."),
                      mrOk);
        Open(a->Id(), true);
        Open(a->Id(), false);
    }
    EXPECT_EQ(form->WorkingInterval()->JobId(), b->Id());
    // The selection stays too, so the form does not end up showing one job while timing another.
    EXPECT_EQ(form->GetSelectedJob()->Id(), b->Id());
    EXPECT_TRUE(form->ClockRuns());
    Advance(form, 1);
    // 30 + 1 = 31 seconds: the two refused calls left the clock as it was.
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("0h:00m:31s"));

    // Showing the timer as a modal window is refused with an exception, here while work is
    // running.
    EXPECT_THROW(form->GoModal(poScreenCenter, false), EkvError);
}

// A stretch of work across midnight counts the seconds that passed and
// keeps the day it started on.
TEST_P(JobTimerTest, WorkAcrossMidnightCountsTheSecondsThatPassed)
{
    auto job = Job(QStringLiteral("Night shift"));
    // Set before the form opens, because opening it with the start flag takes this moment as the
    // start.
    fNow = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 30));
    TJobTimerForm* form = Open(job->Id(), true);
    Advance(form, 20);
    // 23:59:30 plus 20 is 23:59:50, and 55 more is 00:00:45. That makes 30 seconds before midnight
    // and 45 after it, 75 in all. Subtracting the times of day without their dates would give a
    // negative number.
    Advance(form, 55); // 00:00:45 the next day
    EXPECT_EQ(Text(form, "lblRunningTime"), QStringLiteral("0h:01m:15s"));
    Describe(form, QStringLiteral("Installed"));
    {
        TkvDialogScript script;
        script.Expect(kSave.arg(job->Number()), mrYes);
        Click(form, "btnStopWork");
    }
    const QStringList ids = IntervalIds(job->Id());
    ASSERT_EQ(ids.size(), 1);
    auto interval = Interval(ids.first());
    EXPECT_EQ(interval->ElapsedSeconds(), 75);
    EXPECT_EQ(interval->StartDateTime(), QDateTime(QDate(2026, 3, 10), QTime(23, 59, 30)));
    EXPECT_EQ(interval->EndDateTime(), QDateTime(QDate(2026, 3, 11), QTime(0, 0, 45)));
}

// Closing while work runs asks first: Cancel keeps the window and the
// clock, Yes saves and closes, and the controller forgets the window.
TEST_P(JobTimerTest, ClosingWhileWorkRunsAsksFirst)
{
    auto job = Job(QStringLiteral("Channel letters"));
    // A QPointer turns null when the form is destroyed, which is how the test sees the window go.
    QPointer<TJobTimerForm> form = Open(job->Id(), true);
    Advance(form, 42);
    {
        TkvDialogScript script;
        script.Expect(kSave.arg(job->Number()), mrCancel);
        form->close();
    }
    // Cancel must leave the form alive. The check comes before the lines that use it.
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ClockRuns());
    // Saving needs a description. Without one, Yes would lead to the complaint and not to a closed
    // window.
    Describe(form, QStringLiteral("Bent the returns"));
    {
        TkvDialogScript script;
        script.Expect(kSave.arg(job->Number()), mrYes);
        form->close();
    }
    // The form need not be gone when close() returns, so the test lets events run for up to five
    // seconds until it is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000));
    EXPECT_EQ(JobTimerController->JobTimerForm(), nullptr);
    const QStringList ids = IntervalIds(job->Id());
    ASSERT_EQ(ids.size(), 1);
    // The 42 seconds come from the single Advance above. The cancelled attempt to close added
    // none.
    EXPECT_EQ(Interval(ids.first())->ElapsedSeconds(), 42);

    // A new window after the old one closed; closing it idle asks nothing.
    QPointer<TJobTimerForm> again = Open();
    // The controller makes a new form here, since it no longer holds the first.
    EXPECT_NE(again.data(), nullptr);
    again->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.isNull(); }, 5000));
}

// A job deleted at another station: starting work on it, or saving work
// timed on it, says so; nothing is stored and the job list is read again.
TEST_P(JobTimerTest, AJobDeletedMeanwhileIsReportedAndGetsNoInterval)
{
    auto keep = Job(QStringLiteral("Stays"));
    auto gone = Job(QStringLiteral("Cancelled order"));
    // Copied while the job is at hand, as both are needed after its rows are gone.
    const QString goneId = gone->Id(), number = gone->Number();
    TJobTimerForm* form = Open(goneId, true);
    ASSERT_TRUE(form->WorkingInterval());
    Advance(form, 90);
    Describe(form, QStringLiteral("Cut vinyl"));
    // A job has a row in both tables under one ID. They are removed with plain SQL, past the job
    // object, as a deletion from outside would be. The table name cannot be bound and is filled in
    // from the fixed list, while the ID is bound.
    for (const char* table : {"Jobs", "FinDocs"})
        DB()->Broker()->Execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(QString::fromLatin1(table)),
                                {goneId});
    {
        TkvDialogScript script;
        // The user still answers the usual question. The loss comes to light on saving and brings
        // the second prompt, with the number of the job.
        script.Expect(kSave.arg(number), mrYes);
        script.Expect(QStringLiteral("Job #%1 no longer exists.").arg(number), mrOk);
        Click(form, "btnStopWork");
    }
    EXPECT_FALSE(form->WorkingInterval());
    EXPECT_FALSE(form->ClockRuns());
    // There is no time sheet left to show, so the form returns to the choice of jobs, with one job
    // in it and that one focused.
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsChooseJob);
    EXPECT_EQ(form->JobsGrid->model()->rowCount(), 1);
    EXPECT_EQ(form->GetSelectedJob()->Id(), keep->Id());
    EXPECT_TRUE(IntervalIds(goneId).isEmpty());
    {
        TkvDialogScript script;
        // Starting by ID gives a different text, without a number.
        script.Expect(QStringLiteral("This job no longer exists."), mrOk);
        JobTimerController->ShowJobTimerForm(goneId, true);
    }
    EXPECT_FALSE(form->WorkingInterval());
}

// The time sheet: Delete asks and removes the focused interval; an interval
// stored elsewhere appears; Add New opens the interval editor for this job
// and user; Edit and Delete need a focused row.
TEST_P(JobTimerTest, TimeSheetCommandsAndIntervalsStoredElsewhere)
{
    auto job = Job(QStringLiteral("Monument sign"));
    StoreInterval(job->Id(), 60, QStringLiteral("Measure"));
    TJobTimerForm* form = Open(job->Id(), false);
    ASSERT_EQ(form->Intervals()->rowCount(), 1);
    {
        TkvDialogScript script;
        // The same question twice, answered No for the first click and Yes for the second.
        script.Expect(QStringLiteral("Are you sure you want to delete the selected work interval?"), mrNo);
        script.Expect(QStringLiteral("Are you sure you want to delete the selected work interval?"), mrYes);
        Click(form, "btnDelete");
        // Checked between the clicks: after No the interval is still stored.
        EXPECT_EQ(IntervalIds(job->Id()).size(), 1);
        Click(form, "btnDelete");
    }
    EXPECT_TRUE(IntervalIds(job->Id()).isEmpty());
    EXPECT_EQ(form->Intervals()->rowCount(), 0);
    // The sheet is empty now, so there is no row that the two buttons could act on.
    EXPECT_FALSE(Child<QPushButton>(form, "btnEdit")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(form, "btnDelete")->isEnabled());

    // Stored past the form, which nevertheless shows the row and the new total of one hour without
    // being opened again.
    StoreInterval(job->Id(), 3600, QStringLiteral("Sandblast"));
    EXPECT_EQ(form->Intervals()->rowCount(), 1);
    EXPECT_EQ(Text(form, "lblElapsedSoFar"), QStringLiteral("1h:00m:00s"));
    // Enabled again, so the row that came in was given the focus without a click.
    EXPECT_TRUE(Child<QPushButton>(form, "btnEdit")->isEnabled());

    Click(form, "btnAddNew");
    // The button opens the editor as a window of its own and returns nothing, so it is looked for
    // among the visible top-level windows.
    TEditTimesheetIntervalForm* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TEditTimesheetIntervalForm*>(w); e && e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    auto* interval = dynamic_cast<TQLboTimesheetInterval*>(editor->eObject());
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->JobId(), job->Id());
    // The proposed start is the test's time, so the new interval takes it from the controller's
    // clock and not from the computer's.
    EXPECT_EQ(interval->StartDateTime(), fNow);
    ASSERT_TRUE(interval->User());
    EXPECT_EQ(interval->User()->Id(), LoggedInUser()->Id());

    Click(form, "btnViewJobList");
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsChooseJob);
    // From the list back to the time sheet, and from there straight into work. Click() asserts
    // that each button is enabled on the way.
    Click(form, "btnViewTimeSheet");
    Click(form, "btnWorkOnThisJob");
    EXPECT_EQ(form->Pages()->currentWidget(), form->tsTimer);
}

// Gives the tests above the engines to run on; TEST_P alone registers them without running any.
INSTANTIATE_BOTH_ENGINES(JobTimerTest);

} // namespace
