// Starts every layer the host windows stand on once for the whole test
// program, and has the host module load the test's plug-ins folder with
// the real Ledgerbridge library in it.
#include "EditTestEnvironment.h"

namespace {

const auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TEditTestEnvironment(QStringLiteral(QUILLARY_PLUGIN_DIR)));

} // namespace
