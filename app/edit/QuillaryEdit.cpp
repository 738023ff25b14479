#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
#include "kvDMSalesTaxFactory.h"
#include "kvplHydraHostDatamodule.h"
#include "loPluginListDisplayController.h"

namespace {
bool gInitialized = false;
}

void QuillaryEditInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillaryDatabaseInitialize();
    kvDMSalesTaxFactoryInitialize();
    kvplHydraHostDatamoduleInitialize();
    loPluginListDisplayControllerInitialize();
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    loPluginListDisplayControllerFinalize();
    kvplHydraHostDatamoduleFinalize();
    kvDMSalesTaxFactoryFinalize();
}
