#include "QuillaryEdit.h"

#include "QuillaryDatabase.h"

namespace {
bool gInitialized = false;
}

void QuillaryEditInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillaryDatabaseInitialize();
}

void QuillaryEditFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
}
