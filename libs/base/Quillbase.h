#pragma once

// One explicit start-up and shut-down of the Quillbase library: creates its
// singletons in the order the rest of the system expects them. The program
// and the test runners call these; no work happens in static constructors.
void QuillbaseInitialize();
void QuillbaseFinalize();
bool QuillbaseIsInitialized();
