/*
 * Keeps at most one job timer window and hands it out: ShowJobTimerForm brings the open one
 * forward or builds one, gives it the clock if one was set, and then switches it to the wanted
 * job. FJobTimerForm is emptied when a form-closed event carries that window's handle, so the next
 * call builds a new one.
 */
#include "loJobTimerController.h"

#include "kvEvents.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TJobTimerController* JobTimerController = nullptr;

TJobTimerController::~TJobTimerController()
{
    if (TJobTimerForm* form = FJobTimerForm.data()) {
        // Emptied before the deletion, so JobTimerForm() answers null while the window is being
        // torn down. Deleting a QMdiSubWindow deletes the form inside it too.
        FJobTimerForm.clear();
        form->hide();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            delete sub;
        else
            delete form;
    }
}

TJobTimerForm* TJobTimerController::ShowJobTimerForm(const QString& aActiveJobID, bool aStartWork)
{
    if (TJobTimerForm* form = FJobTimerForm.data()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
            if (sub->isMinimized())
                sub->showNormal();
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        } else {
            form->raise();
            form->activateWindow();
        }
    } else {
        form = kvNewForm<TJobTimerForm>();
        if (fClock)
            form->SetClock(fClock);
        FJobTimerForm = form;
        form->GoModeless(poDefaultPosOnly, true);
    }
    if (!aActiveJobID.isEmpty())
        FJobTimerForm->SwitchToJob(aActiveJobID, aStartWork);
    return FJobTimerForm.data();
}

void TJobTimerController::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (Event.Code() != kvecFormClosed || !FJobTimerForm)
        return;
    const auto* formEvent = dynamic_cast<const TkvFormEvent*>(&Event);
    // Closings of other forms arrive here as well, and the handle tells them apart.
    if (formEvent && formEvent->FormHandle() == kvFormHandle(FJobTimerForm.data()))
        FJobTimerForm.clear();
}

void loJobTimerControllerInitialize()
{
    if (!JobTimerController)
        JobTimerController = new TJobTimerController;
}

void loJobTimerControllerFinalize()
{
    delete JobTimerController;
    JobTimerController = nullptr;
}
