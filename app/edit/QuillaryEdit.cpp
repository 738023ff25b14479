#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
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
    kvplHydraHostDatamoduleInitialize({});
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    kvplHydraHostDatamoduleFinalize();
}
