// Starts every layer the host windows stand on once for the whole test
// program, and has the host module load the program's plug-ins folder with
// the real sandblasted-sign library in it.
#include "EditTestEnvironment.h"

namespace {

const auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TEditTestEnvironment(QStringLiteral(QUILLARY_PLUGIN_DIR)));

} // namespace
