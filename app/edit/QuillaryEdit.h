#pragma once

#include "QuillaryDatabase.h"
#include "QuillaryReports.h"
#include "Quillmods.h"
#include "Quillui.h"

// Start-up of document editing and plug-in hosting, over the window layer,
// the database layer, the plug-ins' business objects and the reports
// (counted, kvStartup.h).
void QuillaryEditInitialize();
void QuillaryEditFinalize();

inline constexpr TkvLibrary QuillaryEditLibrary{&QuillaryEditInitialize, &QuillaryEditFinalize};
