#pragma once

// The repairs of the health check besides the duplicate names: plug-in
// hard-number objects stored where a document's line-item text must hold
// the host's, and links to proof images that no longer exist. Each logs what
// it changed and reports its progress (rows done, row count).

#include "kvDuplicateIndexValueRepairTool.h"

#include <functional>

class TBroker;

using TkvRepairProgress = std::function<void(int aDone, int aCount)>;

// Removes every plug-in object (an element of a class beginning with
// "Tkvpbo") found as the HardNumbers of a line item in the line-item text of
// FinDocs; a database without that column has nothing to repair. Returns
// the number of documents repaired.
int kvRepairPluginHardNumbers(TBroker* aBroker, const TkvLogger& aLogger, const TkvRepairProgress& aProgress = {});
// Removes each link of a document to a proof image whose row is gone;
// returns the number of links removed.
int kvCleanUpProofImageLinks(TBroker* aBroker, const TkvLogger& aLogger, const TkvRepairProgress& aProgress = {});
