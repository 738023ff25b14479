#pragma once

// The base of the program's long-lived controllers that react to the event
// bus: from the end of construction to the start of destruction, every event
// sent through kvEventDispatcher reaches InternalObserveEvent of every live
// object, synchronously, while the sender waits.

#include <QtGlobal>

#include <memory>
#include <vector>

class TkvEvent;
class TkvEventObserver;

class TkvObject
{
public:
    TkvObject();
    virtual ~TkvObject();
    TkvObject(const TkvObject&) = delete;
    TkvObject& operator=(const TkvObject&) = delete;

    // Overrides call the inherited one first. The event is not owned.
    virtual void InternalObserveEvent(const TkvEvent& Event);

protected:
    // Only events with these codes reach InternalObserveEvent: a class that
    // reacts to a few codes says which, so that events of other codes that
    // nobody else listens for are not even built.
    void ObserveOnly(std::vector<quint16> aCodes);

private:
    std::unique_ptr<TkvEventObserver> fObserver;
};
