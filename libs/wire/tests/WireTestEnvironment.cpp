// Starts Quillbase once for the whole test program, as the program's main does.
#include "Quillbase.h"

#include <gtest/gtest.h>

namespace {

class WireTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { QuillbaseInitialize(); }
    void TearDown() override { QuillbaseFinalize(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new WireTestEnvironment);

} // namespace
