// Starts Quillbase and Quillmods once for the whole test program and adds
// the vehicle-wrap classes to the live model, as the host does when it
// loads the plug-in library.
#include "Quillbase.h"
#include "Quillmods.h"
#include "kvAutofoilModel.h"

#include <gtest/gtest.h>

namespace {

class AutofoilTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        AutofoilModelRegister();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new AutofoilTestEnvironment);

} // namespace
