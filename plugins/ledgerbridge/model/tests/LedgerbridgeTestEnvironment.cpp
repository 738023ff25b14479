// Starts Quillbase and Quillmods once for the whole test program and adds
// the link's classes to the live model, as the host does when it loads the
// library.
#include "Quillmods.h"
#include "kvLedgerbridgeModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class LedgerbridgeTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary});
        LedgerbridgeModelRegister();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LedgerbridgeTestEnvironment);

} // namespace
