#pragma once

// A quick quote: the user prices one line in the chosen pricing plug-in and,
// when the line ends with OK, gets a new estimate holding that line. The
// estimate is not stored yet: an estimate needs its customer, which the
// user chooses in the estimate's editor before it is saved.

#include "PersistentObject.h"

#include <QString>

class TQLboEstimate;

// The new estimate; null when the line was cancelled.
TObjectRef<TQLboEstimate> kvQuickQuote(const QString& aPluginName);
