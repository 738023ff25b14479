#pragma once

// The Fundamod library loaded once for the test program (by the test
// environment), with the in-memory host of the plug-in business objects'
// tests.

#include "TestHost.h"
#include "kvModuleManager.h"

extern TkvModuleManager* FundamodManager;
