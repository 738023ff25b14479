// Starts every layer the document editors stand on once for the whole test
// program, and loads the tests' own pricing plug-in library into the host
// module.
#include "EditTestEnvironment.h"

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new TEditTestEnvironment(QStringLiteral(QUILLARY_DOC_FIXTURE_PLUGIN_DIR)));

} // namespace
