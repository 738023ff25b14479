// Starts every layer the host windows stand on once for the whole test
// program, and has the host module load the program's plug-ins folder: the
// real flatbed library with its classes merged into the live model.
#include "EditTestEnvironment.h"

namespace {

const auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TEditTestEnvironment(QStringLiteral(QUILLARY_PLUGIN_DIR)));

} // namespace
