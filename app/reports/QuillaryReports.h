#pragma once

#include "QuillaryModel.h"
#include "Quillui.h"

// Start and end of the reports library, over the window layer and the model
// (counted, kvStartup.h): the report registries are made before any report
// registers and freed at the end. The reports print from whatever
// connection their caller opened; they do not start the database layer,
// whose start points the business objects at a station connection (the
// reports' tests print from objects that were never stored).
void QuillaryReportsInitialize();
void QuillaryReportsFinalize();

inline constexpr TkvLibrary QuillaryReportsLibrary{&QuillaryReportsInitialize, &QuillaryReportsFinalize};
