// Starts Quillbase and Quillmods once for the whole test program and adds
// the Fundamod classes to the live model, as the host does when it loads the
// library.
#include "Quillbase.h"
#include "Quillmods.h"
#include "kvFundamodModel.h"

#include <gtest/gtest.h>

namespace {

class FundamodTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        FundamodModelRegister();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FundamodTestEnvironment);

} // namespace
