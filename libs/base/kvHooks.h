#pragma once

// The two hooks through which Quillbase and the plug-in libraries reach the
// main program's login state and settings store.

#include "kvInterface.h"

class IQLSettings;

// True while a user is logged in; set at login, cleared at logout.
extern bool kvgIsLoggedIn;

// The settings store: set by the main program when its settings unit starts,
// cleared when it stops (and by QuillbaseInitialize/Finalize).
extern TkvIntfPtr<IQLSettings> kvgSettings;

void kvHooksInitialize();
void kvHooksFinalize();
