#pragma once

// Start and end of the packing library: creates the registry of sheet-packing
// strategies and registers the strategies the plug-in offers; the plug-in's
// load and unload (and test programs) call these once.
void PlatenjetPackingInitialize();
void PlatenjetPackingFinalize();
