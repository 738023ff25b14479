#include "Quillbase.h"

#include "kvCurrency.h"

namespace {
bool gInitialized = false;
}

void QuillbaseInitialize()
{
    if (gInitialized)
        return;
    qRegisterMetaType<Currency>("Currency");
    gInitialized = true;
}

void QuillbaseFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
}

bool QuillbaseIsInitialized()
{
    return gInitialized;
}
