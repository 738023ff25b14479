#include "Quillbase.h"

#include "PersistenceLibrary.h"
#include "kvCurrency.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvRegistry.h"
#include "kvuiDMCodeSite.h"
#include "kvuiWebGateway.h"

namespace {

void StartQuillbase()
{
    qRegisterMetaType<Currency>("Currency");
    kvEventsInitialize();
    kvRegistryInitialize();
    kvuiDMCodeSiteInitialize();
    kvuiWebGatewayInitialize();
    kvHooksInitialize();
}

void StopQuillbase()
{
    kvHooksFinalize();
    kvuiWebGatewayFinalize();
    kvuiDMCodeSiteFinalize();
    kvRegistryFinalize();
    kvEventsFinalize();
}

// The persistence library holds nothing to end.
constinit TkvLibraryStart gQuillbaseStart({{&PersistenceInitialize, nullptr}}, &StartQuillbase, &StopQuillbase);

} // namespace

void QuillbaseInitialize()
{
    gQuillbaseStart.Initialize();
}

void QuillbaseFinalize()
{
    gQuillbaseStart.Finalize();
}

bool QuillbaseIsInitialized()
{
    return gQuillbaseStart.IsInitialized();
}
