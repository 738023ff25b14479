#include "kvHooks.h"

#include "kvIntf.h"

bool kvgIsLoggedIn = false;
TkvIntfPtr<IQLSettings> kvgSettings;

void kvHooksInitialize()
{
    kvgIsLoggedIn = false;
    kvgSettings = nullptr;
}

void kvHooksFinalize()
{
    kvgSettings = nullptr;
}
