#include "kvObject.h"

#include "kvEvents.h"

// The observer joins the bus once the base is built (until the derived
// constructor has run, events reach this class's own no-op) and leaves it
// when the base is destroyed.
TkvObject::TkvObject()
    : fObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { InternalObserveEvent(aEvent); }))
{
}

TkvObject::~TkvObject() = default;

void TkvObject::InternalObserveEvent(const TkvEvent&)
{
}

void TkvObject::ObserveOnly(std::vector<quint16> aCodes)
{
    fObserver->ObserveOnly(std::move(aCodes));
}
