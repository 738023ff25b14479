#pragma once

// Child windows that exist at most once: asking for such a window again
// brings the open one to the front. A window is tracked from ShowForm until
// its destroy event (2002), so that the next ShowForm after it closed opens
// a new one.

#include "kvObject.h"

#include <QList>
#include <QPointer>

#include <functional>

class TBasicChildForm;
struct QMetaObject;

class TSingletonChildFormsController : public TkvObject
{
public:
    // The open window of that class brought to the front, or a new one made
    // by aCreate, opened modeless as a child window of the main window.
    TBasicChildForm* ShowForm(const QMetaObject& aChildFormClass, const std::function<TBasicChildForm*()>& aCreate);
    template <class T>
    T* ShowForm();

    const QList<QPointer<TBasicChildForm>>& ChildForms() const { return fChildForms; }

    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    QList<QPointer<TBasicChildForm>> fChildForms;
};

extern TSingletonChildFormsController* SingletonChildForms;

void loSingletonChildFormsControllerInitialize();
void loSingletonChildFormsControllerFinalize();

#include "kvuiBasicChildForm.h"

template <class T>
T* TSingletonChildFormsController::ShowForm()
{
    return static_cast<T*>(ShowForm(T::staticMetaObject, [] { return kvNewForm<T>(); }));
}
