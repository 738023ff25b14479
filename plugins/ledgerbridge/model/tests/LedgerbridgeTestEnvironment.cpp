// Starts Quillbase and Quillmods once for the whole test program and adds
// the link's classes to the live model, as the host does when it loads the
// library.
#include "Quillbase.h"
#include "Quillmods.h"
#include "kvLedgerbridgeModel.h"

#include <gtest/gtest.h>

namespace {

class LedgerbridgeTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        LedgerbridgeModelRegister();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LedgerbridgeTestEnvironment);

} // namespace
