#pragma once

// Child windows that exist at most once: asking for such a window again
// brings the open one to the front. A window is tracked from ShowForm until
// its destroy event (2002), so that the next ShowForm after it closed opens
// a new one.

#include "kvObject.h"

#include <QList>
#include <QPointer>
#include <QString>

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

    // The windows tracked, in the order they were opened.
    QList<TBasicChildForm*> ChildForms() const;

    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    // The window's class name is kept beside it: a window that announces
    // its destruction is no longer of its own class.
    struct TChildForm
    {
        QPointer<TBasicChildForm> Form;
        QString ClassName;
    };
    QList<TChildForm> fChildForms;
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
