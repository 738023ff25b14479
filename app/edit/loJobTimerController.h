#pragma once

// The owner of the one job-timer window: the main window's job-timer
// command and the open-jobs list ("Start Work On This Job...", "View
// Timesheet For This Job...") open the window through it. It forgets the
// window when the window closes (the window frees itself).

#include "kvObject.h"
#include "loJobTimerForm.h"

#include <QPointer>
#include <QString>

class TJobTimerController : public TkvObject
{
public:
    TJobTimerController() = default;
    // An open window goes with the controller (its unsaved work with it).
    ~TJobTimerController() override;

    // The open window brought to the front, or a new one shown modeless
    // as a child window of the main window; with a job Id the window
    // switches to that job, starting work on it when aStartWork.
    TJobTimerForm* ShowJobTimerForm(const QString& aActiveJobID = QString(), bool aStartWork = false);
    // The open window; null when none.
    TJobTimerForm* JobTimerForm() const { return FJobTimerForm.data(); }

    // The clock new windows measure work on (local time when unset).
    void SetClock(TJobTimerForm::TClock aClock) { fClock = std::move(aClock); }

    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    QPointer<TJobTimerForm> FJobTimerForm;
    TJobTimerForm::TClock fClock;
};

// Made by QuillaryEditInitialize, freed by QuillaryEditFinalize.
extern TJobTimerController* JobTimerController;

void loJobTimerControllerInitialize();
void loJobTimerControllerFinalize();
