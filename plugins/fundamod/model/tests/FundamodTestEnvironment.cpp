// Starts Quillbase and Quillmods once for the whole test program and adds
// the Fundamod classes to the live model, as the host does when it loads the
// library.
#include "Quillmods.h"
#include "kvFundamodModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class FundamodTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary});
        FundamodModelRegister();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FundamodTestEnvironment);

} // namespace
