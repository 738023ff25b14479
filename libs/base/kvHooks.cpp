#include "kvHooks.h"

bool kvgIsLoggedIn = false;
IQLSettings* kvgSettings = nullptr;

void kvHooksInitialize()
{
    kvgIsLoggedIn = false;
    kvgSettings = nullptr;
}

void kvHooksFinalize()
{
    kvgSettings = nullptr;
}
