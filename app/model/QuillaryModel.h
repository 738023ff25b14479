#pragma once

#include "Quillbase.h"

// Start-up of the business-object model, over Quillbase (counted,
// kvStartup.h): reads the program's persistent model resource into the live
// model, registers the business classes (the business-object base first)
// and creates the list registry.
void QuillaryModelInitialize();
void QuillaryModelFinalize();

inline constexpr TkvLibrary QuillaryModelLibrary{&QuillaryModelInitialize, &QuillaryModelFinalize};
