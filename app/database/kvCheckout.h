#pragma once

// The check-out trail's recorder: while the loaded system-settings record
// says the data is checked out, every store and dispose of a stored object
// (not of a part, the session or the settings record) becomes the object's
// row in the trail, holding its net change since the trail was last
// cleared.

#include "kvError.h"
#include "kvObject.h"

class TkvEvent;

// A change that cannot follow the one the trail holds.
class EkvCheckoutTrailError : public EkvError
{
public:
    using EkvError::EkvError;
};

class TkvCheckoutObserver : public TkvObject
{
public:
    void InternalObserveEvent(const TkvEvent& Event) override;
};

// Lives while the database layer is initialised.
extern TkvCheckoutObserver* kvgCheckoutObserver;
