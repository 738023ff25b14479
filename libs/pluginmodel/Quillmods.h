#pragma once

// One explicit start-up and shut-down of the Quillmods library. The first
// QuillmodsInitialize starts the persistence library, adds the package's
// classes (its model resource) to the live model and registers their C++
// classes; later calls only count. The last QuillmodsFinalize releases
// HostServices and the class registrations.
void QuillmodsInitialize();
void QuillmodsFinalize();

// The resource that holds the package's model.
inline constexpr char QuillmodsModelResource[] = ":/quillmods/kvPluginModel.xml";
