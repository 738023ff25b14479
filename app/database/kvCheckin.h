#pragma once

// Check-in at the shop: the items of a merge file applied to the shop's
// database, all of them or none. Add stores the object unless the shop
// already has it; Modify copies the incoming object's values onto the
// shop's object (or adds it when the shop has none); Delete disposes the
// shop's object when it still exists.
//
// A Modify of an object that the shop changed too since the data was
// checked out (its update count is no longer the one the copy started
// from) never overwrites the shop's version silently: the resolver is
// asked which version stays, and without a resolver the shop's version
// stays. Either way the progress says what happened. A Delete of an
// object that the shop changed since the check-out is skipped, and the
// progress says so: the shop's change stays. Items that do not say which
// version the copy started from (files of earlier versions) apply as they
// come.

#include "kvMergeFile.h"
#include "kvTypes.h"

#include <functional>

class TBroker;

// An object changed both at the shop and in the checked-out copy.
struct TkvCheckinConflict
{
    QString ClassName;
    QString ID;
    // "Estimate #1042", "Customer Acme Signs".
    QString Description;
};
// True: the copy's version replaces the shop's; false: the shop's stays.
using TkvCheckinConflictResolver = std::function<bool(const TkvCheckinConflict& aConflict)>;

class TkvCheckin
{
public:
    // Applies the items in their order inside one transaction of aBroker
    // (the default broker when null). Each item's message goes to aProgress
    // with the percentage -1, then "Processing <name>..." with the share of
    // items done. Any error rolls the whole check-in back and is raised
    // again. aBeforeItem, when set, runs before each item with its index.
    static void Apply(const QList<TkvCheckinRecord>& aItems, TBroker* aBroker = nullptr,
                      const TkvProgressCallback& aProgress = {},
                      const std::function<void(qint32 aIndex)>& aBeforeItem = {},
                      const TkvCheckinConflictResolver& aResolve = {});

    // Validates the merge file and applies it; nothing is applied when it
    // is refused.
    static void MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker = nullptr,
                                 const TkvProgressCallback& aProgress = {},
                                 const TkvCheckinConflictResolver& aResolve = {});
};
