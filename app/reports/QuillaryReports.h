#pragma once

// Start and end of the reports library: the report registries are made
// before any report registers and freed at the end.
void QuillaryReportsInitialize();
void QuillaryReportsFinalize();
