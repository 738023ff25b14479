#pragma once

#include "QuillaryModel.h"

// Start-up of the database layer, over the model (counted, kvStartup.h):
// registers the settings class, creates the settings store (also handed to
// Quillbase as kvgSettings) and the SQL helper, points the business objects at the database's clock and SQL
// helper, keys the string cipher with the database's "StringCipherKey"
// setting and creates the multi-user service's client (DMMuServerService,
// which needs a Qt application for its timer and socket). The connection
// module itself (TDM_DB, kvgDatabase) is created by the program's start-up.
void QuillaryDatabaseInitialize();
void QuillaryDatabaseFinalize();

inline constexpr TkvLibrary QuillaryDatabaseLibrary{&QuillaryDatabaseInitialize, &QuillaryDatabaseFinalize};
