#pragma once

// The check-out trail's recorder: while the loaded system-settings record
// says the data is checked out, every store and dispose of a stored object
// (not of a part, the session or the settings record) becomes the object's
// row in the trail, holding its net change since the trail was last
// cleared.

#include "kvError.h"
#include "kvMergeFile.h"
#include "kvObject.h"
#include "kvTypes.h"

class TBroker;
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
    TkvCheckoutObserver();
    void InternalObserveEvent(const TkvEvent& Event) override;
};

// Lives while the database layer is initialised.
extern TkvCheckoutObserver* kvgCheckoutObserver;

// Turns the trail of a checked-out copy into merge items: contacts first,
// then list members, then documents, then any other class; within a group
// the adds, then the changes, then the deletes, each from the newest row to
// the oldest. Adds and changes carry the object as it is now; a change or a
// delete also carries the update count the object had when the data was
// checked out.
class TkvCheckoutXMLGenerator
{
public:
    // aOnItemProgress hears "Queueing items...", "Building XML..." and
    // finally "Done." with their percentages.
    explicit TkvCheckoutXMLGenerator(TkvProgressCallback aOnItemProgress = {});

    QList<TkvCheckinRecord> MergeItems(TBroker* aBroker = nullptr);
    // The merge XML of MergeItems().
    QString GenerateXMLMergeData(TBroker* aBroker = nullptr);

private:
    void Report(const QString& aText, qint32 aPercent) const;

    TkvProgressCallback FOnItemProgress;
};
