#pragma once

#include <QString>

// Helpers shared by every test program.
namespace QuillaryTest {

// The temporary folder that stands in for the machine's data root during this
// run (also exported as QUILLARY_DATA_ROOT). Removed when the program ends.
QString DataRoot();

// A fresh, empty folder below the run's temporary root.
QString NewTempFolder(const QString& aHint = QString());

// The build's bin/ folder (program, libraries, plugins/).
QString BinDir();

// The source tree's root, for fixture files kept beside the tests.
QString SourceDir();

} // namespace QuillaryTest
