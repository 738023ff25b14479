#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"
#include "kvDMSalesTaxFactory.h"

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
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    kvDMSalesTaxFactoryFinalize();
}
