#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
#include "kvDMSalesTaxFactory.h"
#include "kvplHydraHostDatamodule.h"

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
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    kvplHydraHostDatamoduleFinalize();
    kvDMSalesTaxFactoryFinalize();
}
