#pragma once

#include "Quillbase.h"

// One explicit start-up and shut-down of the window layer, over Quillbase
// and once the application object exists (counted, kvStartup.h): the
// dialog service, the message window class, the shared image lists, the
// singleton child-window controller and the progress window, and the web
// gateway's question.
void QuillUiInitialize();
void QuillUiFinalize();
bool QuillUiIsInitialized();

inline constexpr TkvLibrary QuillUiLibrary{&QuillUiInitialize, &QuillUiFinalize};
