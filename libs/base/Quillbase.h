#pragma once

#include "kvStartup.h"

// One explicit start-up and shut-down of the Quillbase library: starts the
// persistence library, then creates Quillbase's singletons in the order the
// rest of the system expects them. Counted (kvStartup.h); the program and
// the test runners start it through a TkvStartup; no work happens in static
// constructors.
void QuillbaseInitialize();
void QuillbaseFinalize();
bool QuillbaseIsInitialized();

inline constexpr TkvLibrary QuillbaseLibrary{&QuillbaseInitialize, &QuillbaseFinalize};
