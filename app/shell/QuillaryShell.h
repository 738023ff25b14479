#pragma once

#include "QuillaryDatabase.h"
#include "Quillui.h"

// Start-up of the program's shell, over the window layer and the database
// layer (counted, kvStartup.h); needs a QApplication, since the shell's
// singletons own window timers.
void QuillaryShellInitialize();
void QuillaryShellFinalize();

inline constexpr TkvLibrary QuillaryShellLibrary{&QuillaryShellInitialize, &QuillaryShellFinalize};
