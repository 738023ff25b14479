#pragma once

// Start-up of document editing and plug-in hosting: needs
// QuillaryDatabaseInitialize first.
void QuillaryEditInitialize();
void QuillaryEditFinalize();
