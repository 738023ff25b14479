#include "kvPluginObject.h"

#include "Attribute.h"
#include "kvEvents.h"
#include "kvIntf.h"

#include <QScopeGuard>

TkvIntfPtr<IQLHostServices> HostServices;

TkvpboPluginObject::TkvpboPluginObject(const TClassMetadata* aClass) : TPersistentObject(aClass) {}

TAttribute* TkvpboPluginObject::Attr(const char* aName) const
{
    return Attribute(QString::fromLatin1(aName));
}

void TkvpboPluginObject::ReplaceListItem(TAttribute* aList, int aIndex, TPersistentObject* aObject)
{
    if (aList->Item(aIndex) == aObject)
        return;
    // The new item goes in before the old one leaves, so that a failure
    // loses nothing (and the old item is not freed while still named).
    aList->Insert(aIndex, aObject);
    aList->RemoveAt(aIndex + 1);
}

void TkvpboPluginObject::Recalculate()
{
    if (fRecalculating || fInitializing)
        return;
    fRecalculating = true;
    const auto cleared = qScopeGuard([this] { fRecalculating = false; });
    Precalculate();
    InternalRecalculate();
}

void TkvpboPluginObject::AfterCreate()
{
    TPersistentObject::AfterCreate();
    fRecalculating = false;
    fInitializing = true;
    const auto cleared = qScopeGuard([this] { fInitializing = false; });
    InitializeDefaults();
}

void TkvpboPluginObject::Changed()
{
    TPersistentObject::Changed();
    // An event nobody listens to is dropped by the dispatcher; not building
    // it at all keeps recalculation cheap.
    if (kvEventDispatcher && kvEventDispatcher->ObserverCount() > 0)
        kvEventDispatcher->SendEvent(kvecPluginObjectChanged, static_cast<const TPersistentObject*>(this));
}
