#include "QuillaryShell.h"

#include "QuillaryDatabase.h"

namespace {
bool gInitialized = false;
}

void QuillaryShellInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillaryDatabaseInitialize();
}

void QuillaryShellFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
}
