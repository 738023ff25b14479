#pragma once

// Start-up of the business-object model: reads the program's persistent
// model resource into the live model, registers the business classes (the
// business-object base first) and creates the list registry. Safe to call
// more than once; needs QuillbaseInitialize first.
void QuillaryModelInitialize();
void QuillaryModelFinalize();
