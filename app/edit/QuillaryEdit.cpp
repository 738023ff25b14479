#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
#include "kvDMSalesTaxFactory.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiEditForms.h"
#include "loJobTimerController.h"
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
    loJobTimerControllerInitialize();
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    loJobTimerControllerFinalize();
    kvuiEditFormsFinalize();
    loPluginListDisplayControllerFinalize();
    kvplHydraHostDatamoduleFinalize();
    kvDMSalesTaxFactoryFinalize();
}
