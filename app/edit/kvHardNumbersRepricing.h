#pragma once

// Before hard numbers are shown they are compared with the price they make:
// numbers that no longer add up to it re-price the lines through their
// plug-ins first. The document editor and the group editor check alike.

#include "kvCurrency.h"

class TQLboLineItem;

// Re-prices one line through a fresh instance of its pricing plug-in,
// without showing it; false when no loaded plug-in has the line's plug-in
// name (a group, a discount line, a line of a missing library).
bool kvRecalculateLineItemThroughPlugin(TQLboLineItem* aLineItem);

// When the hard numbers of aLine differ from aPrice by more than a cent,
// re-prices each direct child of aLine through its plug-in, in order, under
// the progress window "Recalculating Hard Numbers" and the wait cursor (both
// put back also when a plug-in raises). Returns how many lines were
// re-priced; nested lines are not re-priced one by one.
int kvRepriceWhenHardNumbersDrift(TQLboLineItem* aLine, Currency aPrice);
