#include "Quillbase.h"

#include "kvCurrency.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "kvuiDMCodeSite.h"
#include "kvuiWebGateway.h"

namespace {
bool gInitialized = false;
}

void QuillbaseInitialize()
{
    if (gInitialized)
        return;
    qRegisterMetaType<Currency>("Currency");
    kvEventsInitialize();
    kvRegistryInitialize();
    kvuiDMCodeSiteInitialize();
    kvuiWebGatewayInitialize();
    kvHooksInitialize();
    gInitialized = true;
}

void QuillbaseFinalize()
{
    if (!gInitialized)
        return;
    kvHooksFinalize();
    kvuiWebGatewayFinalize();
    kvuiDMCodeSiteFinalize();
    kvRegistryFinalize();
    kvEventsFinalize();
    gInitialized = false;
}

bool QuillbaseIsInitialized()
{
    return gInitialized;
}
