#pragma once

// The one entry through which any part of the program opens the editor of
// a business object: the factory picks the editor registered for the
// object's class (or a list member's generic editor), brings an editor that
// shows the very same object to the front instead of opening a second one,
// and shows it modally or as a child window of the main window.
//
// The factory itself lives with the editors (app/edit); everything above
// the model reaches it through this interface and the global below.

#include "kvInterface.h"

#include <QString>

#include <functional>

class QMetaObject;
class QObject;
class TQLboObject;

// An editor class as the factory knows it: its exact class (an open editor
// is matched on it) and how a new window of it is made.
struct TQLEditFormClass
{
    const QMetaObject* MetaObject = nullptr;
    std::function<QObject*()> Create;
};

class IQLEditFormFactory : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{216646B6-1CCC-4F65-B4E0-18748E913D10}")
    // Opens the object's editor; modeless answers 0 at once, modal the
    // editor's modal result (mrOk after a successful OK).
    virtual qint32 EditItem(TQLboObject* AObject, bool AModelessForm) = 0;
    // Appends one registration; the last registration that fits an object
    // (its class or a class above it) picks its editor.
    virtual void RegisterEditFormClass(const TQLEditFormClass& AFormClass, const QString& AObjectClass) = 0;
};

// Set while the editing library is initialised; empty otherwise.
extern TkvIntfPtr<IQLEditFormFactory> EditFormFactory;
