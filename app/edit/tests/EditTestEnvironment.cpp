// The editing test programs without plug-in libraries of their own start
// every layer once, with no plug-in folder.
#include "EditTestEnvironment.h"

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TEditTestEnvironment);

} // namespace
