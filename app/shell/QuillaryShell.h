#pragma once

// Start-up of the program's shell: needs QuillaryDatabaseInitialize first
// and a QApplication, since the shell's singletons own window timers.
void QuillaryShellInitialize();
void QuillaryShellFinalize();
