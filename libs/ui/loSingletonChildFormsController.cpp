/*
 * Keeps one open child window per class. ShowForm looks through fChildForms for a live window of
 * the class and activates it, or else creates one, appends it and opens it modeless.
 * InternalObserveEvent takes the entry out when the window's destroy event arrives. The shared
 * instance exists between the initialize and finalize calls.
 */
#include "loSingletonChildFormsController.h"

#include "kvEvents.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TSingletonChildFormsController* SingletonChildForms = nullptr;

namespace {

void BringToFront(TBasicChildForm* aForm)
{
    // Inside an MDI area the form is wrapped in a sub-window, and it is this wrapper that has to
    // be restored and activated, not the form itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(aForm->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    if (aForm->isMinimized())
        aForm->showNormal();
    aForm->raise();
    aForm->activateWindow();
}

} // namespace

TBasicChildForm* TSingletonChildFormsController::ShowForm(const QMetaObject& aChildFormClass,
                                                         const std::function<TBasicChildForm*()>& aCreate)
{
    const QString className = QString::fromLatin1(aChildFormClass.className());
    // Form is a guarded pointer: an entry whose window is already gone reads as null and is passed
    // over.
    for (const TChildForm& child : fChildForms)
        if (child.ClassName == className && child.Form) {
            BringToFront(child.Form);
            return child.Form;
        }
    TBasicChildForm* form = aCreate();
    // The entry is added before the window opens, so an event raised during GoModeless already
    // finds it. A later ShowForm matches only if this name equals aChildFormClass.className().
    fChildForms.append({form, form->FormClassName()});
    form->GoModeless(poDefaultPosOnly, true);
    return form;
}

QList<TBasicChildForm*> TSingletonChildFormsController::ChildForms() const
{
    QList<TBasicChildForm*> forms;
    for (const TChildForm& child : fChildForms)
        if (child.Form)
            forms << child.Form;
    return forms;
}

void TSingletonChildFormsController::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (Event.Code() != kvecFormDestroyed)
        return;
    const auto* formEvent = dynamic_cast<const TkvFormEvent*>(&Event);
    if (!formEvent)
        return;
    // Only the first entry of that name goes, and the immediate return means the shifted indexes
    // are not used again.
    for (qsizetype i = 0; i < fChildForms.size(); ++i)
        if (fChildForms.at(i).ClassName == formEvent->FormClassName()) {
            fChildForms.removeAt(i);
            return;
        }
}

void loSingletonChildFormsControllerInitialize()
{
    if (!SingletonChildForms)
        SingletonChildForms = new TSingletonChildFormsController;
}

void loSingletonChildFormsControllerFinalize()
{
    delete SingletonChildForms;
    SingletonChildForms = nullptr;
}
