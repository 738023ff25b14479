/*
 * Brings up the modules for document editing and plug-in hosting in a fixed order and takes them
 * down in the reverse order. Both functions go to one TkvLibraryStart together with the four
 * libraries this layer builds on, and the public calls only forward to it.
 */
#include "QuillaryEdit.h"

#include "kvDMSalesTaxFactory.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiEditForms.h"
#include "loJobTimerController.h"
#include "loPluginListDisplayController.h"

namespace {

void StartQuillaryEdit()
{
    kvDMSalesTaxFactoryInitialize();
    kvplHydraHostDatamoduleInitialize();
    loPluginListDisplayControllerInitialize();
    kvuiEditFormsInitialize();
    loJobTimerControllerInitialize();
}

void StopQuillaryEdit()
{
    loJobTimerControllerFinalize();
    kvuiEditFormsFinalize();
    loPluginListDisplayControllerFinalize();
    kvplHydraHostDatamoduleFinalize();
    kvDMSalesTaxFactoryFinalize();
}

// constinit has the object set up at compile time, so it is ready before any dynamic initializer
// runs.
constinit TkvLibraryStart gQuillaryEditStart({QuillUiLibrary, QuillaryDatabaseLibrary, QuillmodsLibrary,
                                              QuillaryReportsLibrary},
                                             &StartQuillaryEdit, &StopQuillaryEdit);

} // namespace

void QuillaryEditInitialize()
{
    gQuillaryEditStart.Initialize();
}

void QuillaryEditFinalize()
{
    gQuillaryEditStart.Finalize();
}
