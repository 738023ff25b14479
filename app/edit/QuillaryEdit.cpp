#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
#include "kvDMSalesTaxFactory.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiEditForms.h"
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
    kvuiEditFormsInitialize();
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    kvuiEditFormsFinalize();
    loPluginListDisplayControllerFinalize();
    kvplHydraHostDatamoduleFinalize();
    kvDMSalesTaxFactoryFinalize();
}
