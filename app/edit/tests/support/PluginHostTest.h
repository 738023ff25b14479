#pragma once

// What the environment of a plug-in's host test program gives its tests
// beside the host itself (see PluginHostTestEnvironment.cpp): on the
// in-memory host of the plug-in business objects, the module manager that
// loaded the program's plug-ins and merged their classes into the live
// model; null on the program's own host, whose host module holds them.

#include "kvModuleManager.h"

extern TkvModuleManager* PluginModules;
