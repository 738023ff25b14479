// Starts Quillbase and Quillmods once for the whole test program, and adds
// the sandblasted-sign classes to the live model, as the host does when it
// loads the plug-in library.
#include "Quillbase.h"
#include "Quillmods.h"
#include "kvGritcarveModel.h"

#include <gtest/gtest.h>

namespace {

class GritcarveTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        GritcarveModelRegister();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GritcarveTestEnvironment);

} // namespace
