#pragma once

// "Job Timer": the user picks an open job, runs a stopwatch while working on
// it and saves the time with a description to the job's time sheet; the
// time sheet lists, adds, edits and deletes the job's intervals.
//
// Three pages without tabs: the job list, the job's time sheet and the
// running timer. The running time is measured on the window's clock (the
// local time unless a test sets another), so a stretch of work across
// midnight or a slow event loop counts the time that really passed; the
// one-second timer only shows it. The window is modeless only.

#include "PersistentObject.h"
#include "kvuiBasicChildForm.h"

#include <QDateTime>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TkvMemTableModel;
class TkvObjectBinding;
class TkvSortFilterProxyModel;
class TQLboJob;
class TQLboTimesheetInterval;

class TJobTimerForm : public TBasicChildForm
{
    Q_OBJECT
public:
    using TClock = std::function<QDateTime()>;

    explicit TJobTimerForm(QWidget* aParent = nullptr);
    ~TJobTimerForm() override;

    // Where the time comes from (local time by default).
    void SetClock(TClock aClock);
    QDateTime Now() const;

    // Raises an error: the window is modeless only.
    int GoModal(TPosition aPosition, bool aToolWindow) override;

    // Selects the job and starts work on it (aStartWork) or shows its time
    // sheet; refused while work runs.
    void SwitchToJob(const QString& aActiveJobID, bool aStartWork);
    TQLboJob* GetSelectedJob() const { return FSelectedJob.Get(); }
    void SetSelectedJob(TQLboJob* aJob);
    // Focuses the job's row; false when the list has no such job.
    bool FocusJob(const QString& aJobID);

    // The interval being timed; null when no work runs.
    TQLboTimesheetInterval* WorkingInterval() const { return FWorkingInterval.Get(); }
    bool ClockRuns() const { return JobTimer.isActive(); }

    // The commands.
    void StartWork();
    // Stops the clock and asks whether to save: true when the work ended
    // (saved or discarded), false when it runs on.
    bool StopWork();
    // No at closing, when the close was only asked about, discards the
    // work here; an abandoned close lets the clock run on.
    void CloseAgreed() override;
    void CloseAbandoned() override;
    void ViewTimeSheet();
    void ViewJobList();
    void AddInterval();
    void EditInterval();
    void DeleteInterval();
    // The job list read again.
    void ReadJobs();
    // One tick of the clock: the running time brought up to date.
    void Tick();

    // Pages and what they show, for tests and the gallery.
    QStackedWidget* Pages() const { return fPages; }
    QWidget* tsChooseJob;
    QWidget* tsTimeSheet;
    QWidget* tsTimer;
    QTableView* JobsGrid;
    QTableView* IntervalsGrid;
    TkvMemTableModel* Jobs() const { return fJobs; }
    TkvMemTableModel* Intervals() const { return fIntervals; }
    QLabel* lblTitle;
    QLabel* lblElapsedSoFar;
    QLabel* lblRunningTime;
    QPlainTextEdit* memoDescription;

    static QString JobsQueryText();

protected:
    QString GetFormCaption() override { return tr("Job Timer"); }
    void InitializeDefaults() override;
    void AfterShow() override;
    void UpdateFormState() override;
    void ObserveEvent(const TkvEvent& aEvent) override;
    // While work runs, closing asks first whether to save it.
    bool CloseQuery() override;

private:
    void ShowPage(QWidget* aPage);
    void JobRowChanged();
    void ReadIntervals();
    void ShowJobDetails();
    void ShowRunningTime();
    void PauseClock();
    void ResumeClock();
    // Whether the job is still stored.
    static bool JobExists(const QString& aJobID);
    void JobIsGone(const QString& aNumber);
    QString FocusedIntervalID() const;
    QString JobNumber() const;
    QString SwitchRefusal(bool aStartWork) const;
    void DiscardWork();
    TObjectRef<TQLboTimesheetInterval> NewInterval() const;

    TClock fClock;
    QTimer JobTimer;
    TObjectRef<TQLboJob> FSelectedJob;
    TObjectRef<TQLboTimesheetInterval> FWorkingInterval;
    // The clock's reading when the current stretch began, and the
    // milliseconds of the stretches before it (a stop answered with Cancel
    // ends a stretch).
    QDateTime fStretchStart;
    qint64 fEarlierMS = 0;
    // No was the answer to a close only asked about: the clock stands and
    // the work is discarded when the close goes ahead.
    bool fDiscardAgreed = false;

    QStackedWidget* fPages;
    TkvMemTableModel* fJobs;
    TkvSortFilterProxyModel* fJobsProxy;
    TkvMemTableModel* fIntervals;
    TkvObjectBinding* WorkingIntervalExposer;
    QLabel* lblSheetCustomer;
    QLabel* lblSheetDueDate;
    QLabel* lblSheetDescription;
    QLabel* lblTimerDescription;
    QLabel* lblTimerDueDate;
    QLabel* lblTimerCustomer;
    QPushButton* btnStartWork;
    QPushButton* btnViewTimeSheet;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnAddNew;
    QPushButton* btnViewJobList;
    QPushButton* btnWorkOnThisJob;
    QPushButton* btnStopWork;
    QAction* actStartWork;
    QAction* actViewTimeSheet;
    QAction* actEdit;
    QAction* actDelete;
};
