#pragma once

#include "Quillbase.h"

// One explicit start-up and shut-down of the Quillmods library, over
// Quillbase (counted, kvStartup.h). The first QuillmodsInitialize adds the
// package's classes (its model resource) to the live model and registers
// their C++ classes; later calls only count. The last QuillmodsFinalize
// releases HostServices and the class registrations.
void QuillmodsInitialize();
void QuillmodsFinalize();

inline constexpr TkvLibrary QuillmodsLibrary{&QuillmodsInitialize, &QuillmodsFinalize};

// The resource that holds the package's model.
inline constexpr char QuillmodsModelResource[] = ":/quillmods/kvPluginModel.xml";
