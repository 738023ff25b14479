/*
 * Sets up and tears down the global strategy registry; initialising again while the registry
 * exists changes nothing.
 */
#include "PlatenjetPacking.h"

#include "BinPackingStrategies.h"
#include "MixedOrientationPackingStrategy.h"

void PlatenjetPackingInitialize()
{
    if (GlobalBinPackingStrategies())
        return;
    CreateGlobalBinPackingStrategies();
    RegisterMixedOrientationPackingStrategy();
}

void PlatenjetPackingFinalize()
{
    ReleaseGlobalBinPackingStrategies();
}
