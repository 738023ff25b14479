#include "QuillaryShell.h"

#include "QuillaryDatabase.h"
#include "kvShellSessionHost.h"

#include <memory>

namespace {
bool gInitialized = false;
}

void QuillaryShellInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillaryDatabaseInitialize();
    SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
}

void QuillaryShellFinalize()
{
    if (!gInitialized)
        return;
    TSessionManager::ReleaseInstance();
    gInitialized = false;
}
