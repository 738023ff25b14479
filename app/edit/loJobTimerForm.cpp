/*
 * Measures work on one selected job and turns it into a timesheet interval, moving between three
 * stacked pages. The job list fills FSelectedJob; StartWork creates an unsaved interval in
 * FWorkingInterval, Tick writes the elapsed seconds into it, and StopWork stores or drops it. A
 * set FWorkingInterval is the mark that work runs, and it blocks starting or viewing another job.
 * The time is fEarlierMS plus the stretch since fStretchStart, so a PauseClock has to be followed
 * by ResumeClock or DiscardWork. Whatever drops the interval goes through DiscardWork, which
 * resets the clock, the binding and the display together.
 */
#include "loJobTimerForm.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "Selector.h"
#include "kvEvents.h"
#include "kvHelpContextIDs.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiObjectBinding.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboJob.h"
#include "qlboServices.h"
#include "qlboTimesheet.h"
#include "qlboUser.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace {

// Names both the key column in the database and the hidden key column of the two in-memory tables,
// so the queries and the grid lookups depend on the same spelling.
const QString cTimerIdField = QStringLiteral("ID");
const QString cTimesheetInterval = QStringLiteral("TQLboTimesheetInterval");

QLabel* ValueLabel(QWidget* aParent, const char* aName)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// A click triggers the action, so button and command run the same code. The enabled state does not
// follow the action through this connection; UpdateFormState sets it on both.
QPushButton* Button(QWidget* aParent, const char* aName, const QString& aText, QAction* aAction)
{
    auto* button = new QPushButton(aText, aParent);
    button->setObjectName(QString::fromLatin1(aName));
    QObject::connect(button, &QPushButton::clicked, aAction, &QAction::trigger);
    return button;
}

QTableView* Grid(QWidget* aParent, const char* aName)
{
    auto* grid = new QTableView(aParent);
    grid->setObjectName(QString::fromLatin1(aName));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Without a broker the name comes back unchanged, so query texts can still be built.
QString Ident(const QString& aName)
{
    TBroker* broker = qlBroker();
    return broker ? broker->Identifier(aName) : aName;
}

QString Table(const char* aClassName)
{
    return Ident(TPersistentModel::Live()->TableName(QString::fromLatin1(aClassName)));
}

// A value QVariant cannot turn into a date and time is tried once more as ISO text. Null and
// unreadable values give an invalid QDate. The time of day is dropped: 2024-03-05T14:30:00 becomes
// 5 March 2024.
QDate DateOf(const QVariant& aValue)
{
    if (aValue.isNull())
        return {};
    QDateTime date = aValue.toDateTime();
    if (!date.isValid())
        date = QDateTime::fromString(aValue.toString(), Qt::ISODate);
    return date.date();
}

} // namespace

TJobTimerForm::TJobTimerForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setWindowTitle(tr("Job Timer"));
    SetHelpContext(kvHelpContextIDs::HC_JOB_TIMER);
    setMinimumSize(560, 400);
    JobTimer.setObjectName(QStringLiteral("JobTimer"));
    JobTimer.setInterval(1000);
    connect(&JobTimer, &QTimer::timeout, this, kvGuarded([this] { Tick(); }));

    actStartWork = AddCommand(QStringLiteral("actStartWork"), tr("Start Work..."), [this] { StartWork(); });
    actViewTimeSheet = AddCommand(QStringLiteral("actViewTimeSheet"), tr("View Time Sheet..."),
                                  [this] { ViewTimeSheet(); });
    actEdit = AddCommand(QStringLiteral("actEdit"), tr("Edit..."), [this] { EditInterval(); });
    actDelete = AddCommand(QStringLiteral("actDelete"), tr("Delete"), [this] { DeleteInterval(); });
    // This action and the three after it that are held in local variables are not switched by
    // UpdateFormState, so the form keeps no member for them.
    auto* actAddNew = AddCommand(QStringLiteral("actAddNew"), tr("Add New..."), [this] { AddInterval(); });
    auto* actViewJobList = AddCommand(QStringLiteral("actViewJobList"), tr("View Job List"), [this] { ViewJobList(); });
    auto* actWorkOnThisJob = AddCommand(QStringLiteral("actWorkOnThisJob"), tr("Work On This Job"),
                                        [this] { StartWork(); });
    auto* actStopWork = AddCommand(QStringLiteral("actStopWork"), tr("Stop Work"), [this] { StopWork(); });

    auto* layout = new QVBoxLayout(MainPanel());
    lblTitle = new QLabel(MainPanel());
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblTitle->setFont(big);
    layout->addWidget(lblTitle);
    fPages = new QStackedWidget(MainPanel());
    fPages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(fPages, 1);

    // The jobs.
    tsChooseJob = new QWidget(fPages);
    tsChooseJob->setObjectName(QStringLiteral("tsChooseJob"));
    auto* chooseLayout = new QVBoxLayout(tsChooseJob);
    chooseLayout->setContentsMargins(0, 0, 0, 0);
    JobsGrid = Grid(tsChooseJob, "JobsGrid");
    fJobs = new TkvMemTableModel(this);
    fJobsProxy = new TkvSortFilterProxyModel(this);
    fJobsProxy->setSourceModel(fJobs);
    JobsGrid->setModel(fJobsProxy);
    connect(JobsGrid, &QTableView::doubleClicked, this, kvGuarded([this] { StartWork(); }));
    chooseLayout->addWidget(JobsGrid, 1);
    auto* chooseButtons = new QHBoxLayout;
    chooseButtons->addStretch();
    btnStartWork = Button(tsChooseJob, "btnStartWork", tr("Start Work..."), actStartWork);
    btnViewTimeSheet = Button(tsChooseJob, "btnViewTimeSheet", tr("View Time Sheet..."), actViewTimeSheet);
    chooseButtons->addWidget(btnStartWork);
    chooseButtons->addWidget(btnViewTimeSheet);
    chooseLayout->addLayout(chooseButtons);
    fPages->addWidget(tsChooseJob);

    // The time sheet.
    tsTimeSheet = new QWidget(fPages);
    tsTimeSheet->setObjectName(QStringLiteral("tsTimeSheet"));
    auto* sheetLayout = new QVBoxLayout(tsTimeSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    auto* sheetForm = new QFormLayout;
    lblSheetCustomer = ValueLabel(tsTimeSheet, "lblSheetCustomer");
    lblSheetDueDate = ValueLabel(tsTimeSheet, "lblSheetDueDate");
    lblSheetDescription = ValueLabel(tsTimeSheet, "lblSheetDescription");
    lblElapsedSoFar = ValueLabel(tsTimeSheet, "lblElapsedSoFar");
    sheetForm->addRow(tr("Customer:"), lblSheetCustomer);
    sheetForm->addRow(tr("Due Date:"), lblSheetDueDate);
    sheetForm->addRow(tr("Description:"), lblSheetDescription);
    sheetForm->addRow(tr("Elapsed Time So Far:"), lblElapsedSoFar);
    sheetLayout->addLayout(sheetForm);
    IntervalsGrid = Grid(tsTimeSheet, "IntervalsGrid");
    fIntervals = new TkvMemTableModel(this);
    IntervalsGrid->setModel(fIntervals);
    connect(IntervalsGrid, &QTableView::doubleClicked, this, kvGuarded([this] { EditInterval(); }));
    // setModel gives a view a new selection model, so this has to follow it. The selection model
    // of JobsGrid is hooked up later, in InitializeDefaults.
    UpdateStateOn(IntervalsGrid->selectionModel());
    UpdateStateOn(fIntervals);
    sheetLayout->addWidget(IntervalsGrid, 1);
    auto* sheetButtons = new QHBoxLayout;
    btnEdit = Button(tsTimeSheet, "btnEdit", tr("Edit..."), actEdit);
    btnDelete = Button(tsTimeSheet, "btnDelete", tr("Delete"), actDelete);
    btnAddNew = Button(tsTimeSheet, "btnAddNew", tr("Add New..."), actAddNew);
    btnViewJobList = Button(tsTimeSheet, "btnViewJobList", tr("View Job List"), actViewJobList);
    btnWorkOnThisJob = Button(tsTimeSheet, "btnWorkOnThisJob", tr("Work On This Job"), actWorkOnThisJob);
    for (QPushButton* b : {btnEdit, btnDelete, btnAddNew})
        sheetButtons->addWidget(b);
    sheetButtons->addStretch();
    sheetButtons->addWidget(btnViewJobList);
    sheetButtons->addWidget(btnWorkOnThisJob);
    sheetLayout->addLayout(sheetButtons);
    fPages->addWidget(tsTimeSheet);

    // The running timer.
    tsTimer = new QWidget(fPages);
    tsTimer->setObjectName(QStringLiteral("tsTimer"));
    auto* timerLayout = new QVBoxLayout(tsTimer);
    timerLayout->setContentsMargins(0, 0, 0, 0);
    auto* timerForm = new QFormLayout;
    lblTimerDescription = ValueLabel(tsTimer, "lblTimerDescription");
    lblTimerDueDate = ValueLabel(tsTimer, "lblTimerDueDate");
    lblTimerCustomer = ValueLabel(tsTimer, "lblTimerCustomer");
    timerForm->addRow(tr("Job Description:"), lblTimerDescription);
    timerForm->addRow(tr("Due Date:"), lblTimerDueDate);
    timerForm->addRow(tr("Customer:"), lblTimerCustomer);
    timerLayout->addLayout(timerForm);
    auto* memoLabel = new QLabel(tr("Description of work (required):"), tsTimer);
    timerLayout->addWidget(memoLabel);
    memoDescription = new QPlainTextEdit(tsTimer);
    memoDescription->setObjectName(QStringLiteral("memoDescription"));
    memoDescription->setTabChangesFocus(true);
    memoLabel->setBuddy(memoDescription);
    timerLayout->addWidget(memoDescription, 1);
    auto* stopRow = new QHBoxLayout;
    lblRunningTime = new QLabel(tsTimer);
    lblRunningTime->setObjectName(QStringLiteral("lblRunningTime"));
    QFont clock = lblRunningTime->font();
    clock.setBold(true);
    clock.setPointSizeF(clock.pointSizeF() * 2);
    lblRunningTime->setFont(clock);
    stopRow->addWidget(lblRunningTime);
    stopRow->addStretch();
    btnStopWork = Button(tsTimer, "btnStopWork", tr("Stop Work"), actStopWork);
    stopRow->addWidget(btnStopWork);
    timerLayout->addLayout(stopRow);
    fPages->addWidget(tsTimer);

    WorkingIntervalExposer = new TkvObjectBinding(this);
    WorkingIntervalExposer->setObjectName(QStringLiteral("WorkingIntervalExposer"));
    WorkingIntervalExposer->SetSubjectClass(cTimesheetInterval);
    // StopWork checks the Description of the interval, not the text of the memo. Typed text must
    // therefore reach the interval without waiting for the memo to lose the focus.
    WorkingIntervalExposer->Bind(memoDescription, QStringLiteral("Description"), TkvPostMode::AtOnce);
}

TJobTimerForm::~TJobTimerForm()
{
    JobTimer.stop();
    // An interval never saved goes with the window.
    WorkingIntervalExposer->SetSubject(nullptr);
    // The view lets go of the proxy, and the proxy of its source, while all of them still exist.
    // The order in which the child objects are deleted afterwards then does not matter.
    JobsGrid->setModel(nullptr);
    fJobsProxy->setSourceModel(nullptr);
}

void TJobTimerForm::SetClock(TClock aClock)
{
    fClock = std::move(aClock);
}

QDateTime TJobTimerForm::Now() const
{
    return fClock ? fClock() : QDateTime::currentDateTime();
}

int TJobTimerForm::GoModal(TPosition, bool)
{
    throw EQLboInvalidOperation(tr("Cannot make job timer window modal."));
}

// The first arg call fills the nine lowest markers, %1 to %9, and the second the other four: %10
// is ID, %11 the customer table, %12 CustomerId and %13 the Archived column. A new column shifts
// these numbers. ReadJobs reads the result by position, so the order of the first seven must match
// it. The left joins keep a job that has no customer, and a null Archived counts as not archived.
QString TJobTimerForm::JobsQueryText()
{
    const auto col = [](const char* aAlias, const char* aName) {
        return QString::fromLatin1(aAlias) + QLatin1Char('.') + Ident(QString::fromLatin1(aName));
    };
    return QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 j LEFT JOIN %9 f ON f.%10 = j.%10 "
                          "LEFT JOIN %11 c ON c.%10 = f.%12 WHERE (%13 = :Archived OR %13 IS NULL)")
        .arg(col("f", "ID"), col("f", "Class"), col("f", "Number"), col("f", "NumericNumber"), col("j", "DueDate"),
             col("c", "UniqueListName"), col("f", "Description"), Table("TQLboJob"), Table("TQLboFinDoc"))
        .arg(Ident(cTimerIdField), Table("TQLboCustomer"), Ident(QStringLiteral("CustomerId")), col("f", "Archived"));
}

// Rebuilds the whole list and then puts the focus back on the job selected before, or on the first
// row when that job is no longer listed.
void TJobTimerForm::ReadJobs()
{
    const QString focused = FSelectedJob ? FSelectedJob->Id() : QString();
    MemTable table;
    for (const char* column : {"ID", "Class", "Number", "NumericNumber", "DueDate", "Customer", "Description"})
        table.AddColumn(QString::fromLatin1(column));
    // With no connection the table stays empty but still has its columns, so the column lookups
    // below work.
    if (kvgSqlTunnel && qlBroker()) {
        QSqlQuery q = kvgSqlTunnel->kvCreateQuery(JobsQueryText(),
                                                  {{QStringLiteral("Archived"), qlBroker()->BindBoolean(false)}});
        // NumericNumber is kept as a number for the sort below: descending, 1000 comes before 999,
        // while as text "999" would come first.
        while (q.next())
            table.AppendRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toLongLong(), DateOf(q.value(4)), q.value(5).toString(), q.value(6).toString()});
    }
    fJobs->SetTable(std::move(table));
    fJobs->SetColumnCaption(QStringLiteral("Number"), tr("Job #"));
    fJobs->SetColumnCaption(QStringLiteral("DueDate"), tr("Due Date"));
    fJobs->SetColumnCaption(QStringLiteral("Customer"), tr("Customer"));
    fJobs->SetColumnCaption(QStringLiteral("Description"), tr("Description"));
    // Every row is a job: the class tells the user nothing.
    for (const char* hidden : {"ID", "Class", "NumericNumber"})
        JobsGrid->setColumnHidden(fJobs->ColumnIndex(QString::fromLatin1(hidden)), true);
    JobsGrid->setSortingEnabled(true);
    JobsGrid->sortByColumn(fJobs->ColumnIndex(QStringLiteral("NumericNumber")), Qt::DescendingOrder);
    kvFitColumnsToCaptions(JobsGrid->horizontalHeader());
    if (focused.isEmpty() || !FocusJob(focused)) {
        // Making the first row current leads through currentRowChanged to JobRowChanged, which
        // loads its job. An empty list has no row to make current, so JobRowChanged is called
        // directly and clears the selection.
        if (fJobsProxy->rowCount() > 0)
            JobsGrid->selectionModel()->setCurrentIndex(fJobsProxy->index(0, fJobs->ColumnIndex(QStringLiteral("Number"))),
                                                        QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
        else
            JobRowChanged();
    }
}

// Moves only the current row; FSelectedJob follows through JobRowChanged. Does nothing to the
// selection when the Id is not listed.
bool TJobTimerForm::FocusJob(const QString& aJobID)
{
    const int row = fJobs->KeyRow(aJobID);
    if (row < 0)
        return false;
    // KeyRow counts rows in the order they were read, while the grid shows them sorted. A job read
    // third, source row 2, may stand at the top as proxy row 0, so the index must be mapped before
    // the grid can use it.
    const QModelIndex index = fJobsProxy->mapFromSource(fJobs->index(row, fJobs->ColumnIndex(QStringLiteral("Number"))));
    JobsGrid->selectionModel()->setCurrentIndex(index,
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    JobsGrid->scrollTo(index);
    return true;
}

void TJobTimerForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    // Connected before ReadJobs, because the first row that ReadJobs makes current has to reach
    // JobRowChanged for a job to be selected when the window opens.
    connect(JobsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kvGuarded([this] { JobRowChanged(); }));
    UpdateStateOn(JobsGrid->selectionModel());
    ShowPage(tsChooseJob);
    ReadJobs();
}

void TJobTimerForm::AfterShow()
{
    TBasicChildForm::AfterShow();
    // The top left corner of the main window's work area.
    if (IsModeless() && Frame() != this)
        Frame()->move(0, 0);
    JobsGrid->setFocus();
}

void TJobTimerForm::JobRowChanged()
{
    // While work runs the timed job stays the selected one.
    if (FWorkingInterval)
        return;
    const QModelIndex current = JobsGrid->currentIndex();
    // The current row is a row of the sorted proxy, so the Id is read through the proxy too.
    // Taking the same row number from fJobs could give another job. The Id column is hidden in the
    // grid but can still be read.
    const QString id = current.isValid()
                           ? fJobsProxy->index(current.row(), fJobs->ColumnIndex(cTimerIdField)).data(Qt::EditRole).toString()
                           : QString();
    if (id.isEmpty()) {
        SetSelectedJob(nullptr);
        return;
    }
    // If what comes back is not a TQLboJob, the cast gives null and the form is left with no
    // selected job, which SwitchToJob checks for.
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboJob"), id);
    SetSelectedJob(dynamic_cast<TQLboJob*>(object.Get()));
}

void TJobTimerForm::SetSelectedJob(TQLboJob* aJob)
{
    FSelectedJob = TObjectRef<TQLboJob>(aJob);
    ApplyPermissions();
}

QString TJobTimerForm::JobNumber() const
{
    return FSelectedJob ? FSelectedJob->Number() : QString();
}

QString TJobTimerForm::SwitchRefusal(bool aStartWork) const
{
    return aStartWork ? tr("In order to start work on another job, you must save your current work interval first.")
                      : tr("In order to view the timesheet for another job, you must save your current work "
                           "interval first.");
}

// Both ways of going on work with FSelectedJob and not with the Id, so it must hold the wanted job
// before the last step. A job in the list gets there by moving the row; one outside the list is
// loaded by its Id.
void TJobTimerForm::SwitchToJob(const QString& aActiveJobID, bool aStartWork)
{
    if (FWorkingInterval) {
        DialogService->MessageDlg(SwitchRefusal(aStartWork), mtInformation, mbOK);
        return;
    }
    if (!FocusJob(aActiveJobID)) {
        // A job archived since the list was read, or one the list never had.
        auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboJob"), aActiveJobID);
        auto* job = dynamic_cast<TQLboJob*>(object.Get());
        // JobExists asks the database, so a job object that can still be retrieved is not enough
        // once its row has been deleted.
        if (!job || !JobExists(aActiveJobID)) {
            JobIsGone(QString());
            return;
        }
        // The highlighted row of the list stays where it was, since this job has no row there.
        SetSelectedJob(job);
    } else if (!FSelectedJob) {
        // The row was found, but its job could not be loaded, so the list is out of date.
        JobIsGone(QString());
        return;
    }
    if (aStartWork)
        StartWork();
    else
        ViewTimeSheet();
}

// Counts the stored rows instead of relying on an object in memory. An empty Id, no connection or
// a query without a result all count as "does not exist".
bool TJobTimerForm::JobExists(const QString& aJobID)
{
    if (aJobID.isEmpty() || !kvgSqlTunnel)
        return false;
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :Id").arg(Table("TQLboJob"), Ident(cTimerIdField)),
        {{QStringLiteral("Id"), aJobID}});
    return q.next() && q.value(0).toInt() > 0;
}

// Tells the user and returns to a freshly read job list. An empty number gives the message without
// one, for callers that have no job to take it from.
void TJobTimerForm::JobIsGone(const QString& aNumber)
{
    DialogService->MessageDlg(aNumber.isEmpty() ? tr("This job no longer exists.")
                                                : tr("Job #%1 no longer exists.").arg(aNumber),
                              mtInformation, mbOK);
    // Cleared before the list is read, so ReadJobs does not look for the vanished job and goes to
    // the first row.
    FSelectedJob = {};
    ReadJobs();
    ShowPage(tsChooseJob);
}

// Needs a selected job; StartWork and AddInterval check for one first. The interval starts now,
// belongs to the logged-in user and is not stored here: that is left to StopWork or to the edit
// form.
TObjectRef<TQLboTimesheetInterval> TJobTimerForm::NewInterval() const
{
    auto object = TPersistentObject::Create(cTimesheetInterval);
    TObjectRef<TQLboTimesheetInterval> interval(dynamic_cast<TQLboTimesheetInterval*>(object.Get()));
    interval->SetStartDateTime(Now());
    interval->SetUser(LoggedInUser());
    interval->SetJobId(FSelectedJob->Id());
    return interval;
}

// Serves the Start Work and Work On This Job commands and a double click in the job list. The job
// is looked up in the database first, so no time is measured for a job deleted since it was
// selected.
void TJobTimerForm::StartWork()
{
    if (FWorkingInterval) {
        DialogService->MessageDlg(SwitchRefusal(true), mtInformation, mbOK);
        return;
    }
    if (!FSelectedJob)
        return;
    if (!JobExists(FSelectedJob->Id())) {
        JobIsGone(JobNumber());
        return;
    }
    // From here on JobRowChanged leaves the selection alone, so FSelectedJob and the JobId of the
    // interval stay the same job until the work ends.
    FWorkingInterval = NewInterval();
    WorkingIntervalExposer->SetSubject(FWorkingInterval.Get());
    fEarlierMS = 0;
    ShowPage(tsTimer);
    ResumeClock();
    // Shows zero at once; the first tick comes only a second later.
    ShowRunningTime();
    memoDescription->setFocus();
}

// Adds the current stretch to the earlier ones. With 60,000 ms behind it and a stretch from
// 10:00:00 to 10:00:30, fEarlierMS becomes 90,000. Calling it on a stopped clock changes nothing,
// so no stretch is added twice.
void TJobTimerForm::PauseClock()
{
    if (!JobTimer.isActive())
        return;
    fEarlierMS += qMax<qint64>(0, fStretchStart.msecsTo(Now()));
    // Must come before Tick, which adds the current stretch while the timer is active. In the
    // example of 60 and 30 seconds, a Tick with the timer still active would write 120 seconds
    // instead of 90.
    JobTimer.stop();
    Tick();
}

// Begins a new stretch and leaves fEarlierMS as it is, so the time between PauseClock and this
// call is not counted.
void TJobTimerForm::ResumeClock()
{
    fStretchStart = Now();
    JobTimer.start();
}

void TJobTimerForm::Tick()
{
    if (!FWorkingInterval)
        return;
    // The time is worked out afresh from the clock on each tick instead of being raised by one
    // second, so late or missed ticks do not add up to an error.
    qint64 ms = fEarlierMS;
    // A clock set back meanwhile takes nothing away.
    if (JobTimer.isActive())
        ms += qMax<qint64>(0, fStretchStart.msecsTo(Now()));
    // Whole seconds only: 90,999 ms gives 90. The remainder is not lost over a pause, because
    // fEarlierMS keeps milliseconds. A value too large for qint32 stops at its maximum instead of
    // wrapping to a negative one.
    FWorkingInterval->SetElapsedSeconds(qint32(qMin<qint64>(ms / 1000, std::numeric_limits<qint32>::max())));
    ShowRunningTime();
}

void TJobTimerForm::ShowRunningTime()
{
    lblRunningTime->setText(FWorkingInterval ? FWorkingInterval->ElapsedSecondsAsString()
                                             : kvSecondsToTimeString(0));
}

// With no work running it answers true, so CloseQuery can pass its result on as it is. Otherwise
// the clock stands while the user is asked, and each path that returns false starts it again
// first.
bool TJobTimerForm::StopWork()
{
    if (!FWorkingInterval)
        return true;
    // Fixes the elapsed time at the moment of stopping. Stopped at 10:30 and answered with Yes at
    // 10:35, the interval is stored with the time up to 10:30.
    PauseClock();
    const int answer =
        DialogService->MessageDlg(tr("Do you want to save this work interval to Job #%1?").arg(JobNumber()),
                                  mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
        // Spaces and line breaks alone do not count as a description. The false returned below
        // also keeps the window open when the question came from closing it.
        if (FWorkingInterval->Description().trimmed().isEmpty()) {
            DialogService->MessageDlg(tr("You must enter a description before saving your work."), mtInformation,
                                      mbOK);
            memoDescription->setFocus();
            ResumeClock();
            return false;
        }
        // Deleted at another station meanwhile: the time has nowhere to go.
        if (!JobExists(FWorkingInterval->JobId())) {
            // The number is read before JobIsGone clears the selected job. The work is dropped
            // before JobIsGone rereads the list, because JobRowChanged ignores row changes while
            // an interval is set and no new job would be selected.
            const QString number = JobNumber();
            DiscardWork();
            JobIsGone(number);
            return true;
        }
        {
            // A store that fails keeps the interval, and the clock runs on.
            bool stored = false;
            // Runs when the block is left, also by an exception from Store, which then goes on to
            // the caller. FWorkingInterval and the typed description are untouched, so the user
            // can try again.
            const auto resume = qScopeGuard([&] {
                if (!stored)
                    ResumeClock();
            });
            FWorkingInterval->Store(TConflictAction::Ignore);
            stored = true;
        }
        // After a successful store this only lets go of the form's reference and resets the clock.
        // It has to come before ViewTimeSheet, which refuses while an interval is set; the page
        // then reads the intervals from the database again.
        DiscardWork();
        ViewTimeSheet();
        return true;
    }
    if (answer == mrNo) {
        // A close only asked about discards the work once it goes ahead.
        if (OnlyAskedToClose()) {
            // The clock stays stopped and the interval is kept until CloseAgreed drops it or
            // CloseAbandoned lets it run on.
            fDiscardAgreed = true;
            return true;
        }
        DiscardWork();
        ViewTimeSheet();
        return true;
    }
    // Cancel continues the same interval. The time the question stood open is left out, and the
    // time before it is in fEarlierMS.
    ResumeClock();
    return false;
}

// Acts only after a No to a close that was merely asked about. The flag is cleared first, so the
// answer is used once and does not carry over to later work.
void TJobTimerForm::CloseAgreed()
{
    if (!fDiscardAgreed)
        return;
    fDiscardAgreed = false;
    DiscardWork();
}

void TJobTimerForm::CloseAbandoned()
{
    if (!fDiscardAgreed)
        return;
    fDiscardAgreed = false;
    // Starts a new stretch, so the time between the question and the abandoned close is not added
    // to the work.
    ResumeClock();
}

// Ends the work without storing anything, and is the common last step after saving as well.
// Calling it with no work running is harmless.
void TJobTimerForm::DiscardWork()
{
    JobTimer.stop();
    // The memo's binding lets go of the interval before the form does, so it is not left pointing
    // at an object that is being released.
    WorkingIntervalExposer->SetSubject(nullptr);
    FWorkingInterval = {};
    fEarlierMS = 0;
    ShowRunningTime();
}

void TJobTimerForm::ViewTimeSheet()
{
    if (FWorkingInterval) {
        DialogService->MessageDlg(SwitchRefusal(false), mtInformation, mbOK);
        return;
    }
    if (!FSelectedJob)
        return;
    ShowPage(tsTimeSheet);
}

void TJobTimerForm::ViewJobList()
{
    ShowPage(tsChooseJob);
    JobsGrid->setFocus();
}

// The titles and details come from FSelectedJob, so the job must be selected before a page that
// names it is shown.
void TJobTimerForm::ShowPage(QWidget* aPage)
{
    fPages->setCurrentWidget(aPage);
    if (aPage == tsChooseJob)
        lblTitle->setText(tr("Select A Job To Work On"));
    else if (aPage == tsTimeSheet)
        lblTitle->setText(tr("Time Sheet For Job #%1").arg(JobNumber()));
    else
        lblTitle->setText(tr("Working On Job #%1").arg(JobNumber()));
    // Enter presses the page's main button.
    btnStartWork->setDefault(aPage == tsChooseJob);
    btnWorkOnThisJob->setDefault(aPage == tsTimeSheet);
    btnStopWork->setDefault(aPage == tsTimer);
    // SetSelectedJob does not touch the labels, so they are brought up to date here, when a page
    // is shown.
    ShowJobDetails();
    if (aPage == tsTimeSheet)
        ReadIntervals();
    ApplyPermissions();
}

// Fills the labels of the time sheet and of the timer page together. A missing job, customer or
// due date leaves its label empty, so nothing from the job shown before remains.
void TJobTimerForm::ShowJobDetails()
{
    TQLboJob* job = FSelectedJob.Get();
    const QString customer = job && job->Customer() ? job->Customer()->UniqueListName() : QString();
    const QString due = job && job->DueDate().isValid() ? kvFormatDate(job->DueDate()) : QString();
    const QString description = job ? job->Description() : QString();
    lblSheetCustomer->setText(customer);
    lblSheetDueDate->setText(due);
    lblSheetDescription->setText(description);
    lblTimerCustomer->setText(customer);
    lblTimerDueDate->setText(due);
    lblTimerDescription->setText(description);
}

// Reads the intervals of the selected job and keeps the focus on the same interval if it is still
// there. With no selected job the grid is emptied and the total is zero.
void TJobTimerForm::ReadIntervals()
{
    const QString focused = FocusedIntervalID();
    MemTable table;
    for (const char* column : {"ID", "Started", "Description", "Time", "User"})
        table.AddColumn(QString::fromLatin1(column));
    qint64 total = 0;
    if (FSelectedJob) {
        TSelector IntervalSelector(qlBroker());
        IntervalSelector.SetCommand(
            QStringLiteral("SELECT * FROM TQLboTimesheetInterval WHERE JobId = :JobId ORDER BY StartDateTime"));
        IntervalSelector.SetParam(QStringLiteral("JobId"), FSelectedJob->Id());
        for (const auto& object : IntervalSelector.Open()) {
            const auto* interval = dynamic_cast<const TQLboTimesheetInterval*>(object.Get());
            if (!interval)
                continue;
            table.AppendRow({interval->Id(), interval->StartDateTime(), interval->Description(),
                             interval->ElapsedSecondsAsString(),
                             interval->User() ? interval->User()->UniqueListName() : QString()});
        }
        // The total is summed by the database and not from the rows added above. For a job without
        // intervals SUM gives NULL, which toLongLong turns into 0.
        QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
            QStringLiteral("SELECT SUM(%1) AS elapsed FROM %2 WHERE %3 = :JobId")
                .arg(Ident(QStringLiteral("ElapsedSeconds")), Table("TQLboTimesheetInterval"),
                     Ident(QStringLiteral("JobId"))),
            {{QStringLiteral("JobId"), FSelectedJob->Id()}});
        if (q.next())
            total = q.value(0).toLongLong();
    }
    fIntervals->SetTable(std::move(table));
    fIntervals->SetColumnCaption(QStringLiteral("Time"), tr("Time"));
    fIntervals->SetColumnCaption(QStringLiteral("User"), tr("User"));
    fIntervals->SetColumnCaption(QStringLiteral("Started"), tr("Started"));
    IntervalsGrid->setColumnHidden(fIntervals->ColumnIndex(cTimerIdField), true);
    // The description takes the room the other columns leave.
    IntervalsGrid->horizontalHeader()->setStretchLastSection(false);
    IntervalsGrid->resizeColumnsToContents();
    IntervalsGrid->horizontalHeader()->setSectionResizeMode(fIntervals->ColumnIndex(QStringLiteral("Description")),
                                                            QHeaderView::Stretch);
    // The total is held to the range of quint32 before the cast: -5 would show as 0, and anything
    // above 4,294,967,295 as that value.
    lblElapsedSoFar->setText(kvSecondsToTimeString(quint32(qBound<qint64>(0, total, 0xFFFFFFFF))));
    // When the interval focused before has gone, or none was focused, the first row takes its
    // place. In an empty list the row stays -1 and nothing is made current.
    int row = focused.isEmpty() ? -1 : fIntervals->KeyRow(focused);
    if (row < 0 && fIntervals->rowCount() > 0)
        row = 0;
    // Column 0 is the hidden Id, so the current cell goes to column 1, the first visible one.
    if (row >= 0)
        IntervalsGrid->selectionModel()->setCurrentIndex(fIntervals->index(row, 1), QItemSelectionModel::ClearAndSelect
                                                                                        | QItemSelectionModel::Rows);
    ApplyPermissions();
}

QString TJobTimerForm::FocusedIntervalID() const
{
    const QModelIndex current = IntervalsGrid->currentIndex();
    // Before the first ReadIntervals the table has no columns, and UpdateFormState may already
    // ask. Both cases give an empty Id, which callers take as "no interval focused".
    if (!current.isValid() || fIntervals->ColumnIndex(cTimerIdField) < 0)
        return {};
    return fIntervals->Value(current.row(), fIntervals->ColumnIndex(cTimerIdField)).toString();
}

// The new interval is handed to the edit form unsaved. Nothing is reread here: once it is stored,
// ObserveEvent refreshes the time sheet.
void TJobTimerForm::AddInterval()
{
    if (!FSelectedJob || !EditFormFactory)
        return;
    TObjectRef<TQLboTimesheetInterval> interval = NewInterval();
    EditFormFactory->EditItem(interval.Get(), true);
}

void TJobTimerForm::EditInterval()
{
    const QString id = FocusedIntervalID();
    if (id.isEmpty() || !EditFormFactory)
        return;
    // The grid holds only copied values, so the interval itself is loaded by its Id. If that
    // yields none, the row is out of date and the list is read again.
    auto object = TPersistentObject::Retrieve(cTimesheetInterval, id);
    auto* interval = dynamic_cast<TQLboTimesheetInterval*>(object.Get());
    if (!interval) {
        ReadIntervals();
        return;
    }
    EditFormFactory->EditItem(interval, true);
}

void TJobTimerForm::DeleteInterval()
{
    const QString id = FocusedIntervalID();
    if (id.isEmpty())
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete the selected work interval?"), mtConfirmation,
                                  mbYes | mbNo)
        != mrYes)
        return;
    auto object = TPersistentObject::Retrieve(cTimesheetInterval, id);
    if (object)
        object->Dispose();
    // Also covers an interval that could not be retrieved: nothing is disposed then, but its row
    // still has to leave the grid.
    ReadIntervals();
}

// The job commands follow the selected job, and Edit and Delete the focused interval. Actions and
// buttons are set separately because a button made by Button() does not take over the state of its
// action.
void TJobTimerForm::UpdateFormState()
{
    TBasicChildForm::UpdateFormState();
    const bool job = bool(FSelectedJob);
    actStartWork->setEnabled(job);
    actViewTimeSheet->setEnabled(job);
    btnStartWork->setEnabled(job);
    btnViewTimeSheet->setEnabled(job);
    const bool interval = !FocusedIntervalID().isEmpty();
    actEdit->setEnabled(interval);
    actDelete->setEnabled(interval);
    btnEdit->setEnabled(interval);
    btnDelete->setEnabled(interval);
}

// Keeps the time sheet current when an interval is stored or disposed, including from the edit
// form opened here. Events about other classes are ignored.
void TJobTimerForm::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicChildForm::ObserveEvent(aEvent);
    const quint16 code = aEvent.Code();
    if (code != kvecObjectStored && code != kvecTransactionCommitted && code != kvecObjectDisposed)
        return;
    if (aEvent.InstantObjectInfo().InstantClassName.compare(cTimesheetInterval, Qt::CaseInsensitive) != 0)
        return;
    // The other pages need no update, since ShowPage reads the intervals again whenever the time
    // sheet is opened.
    if (fPages->currentWidget() == tsTimeSheet)
        ReadIntervals();
}

bool TJobTimerForm::CloseQuery()
{
    if (!TBasicChildForm::CloseQuery())
        return false;
    // The user has already answered No to this close, so the question is not put a second time.
    if (fDiscardAgreed)
        return true;
    // Closing with the clock running is the same question as stopping.
    return StopWork();
}
