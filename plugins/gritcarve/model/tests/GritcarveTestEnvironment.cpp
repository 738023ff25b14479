// Starts Quillbase and Quillmods once for the whole test program, and adds
// the sandblasted-sign classes to the live model, as the host does when it
// loads the plug-in library.
#include "Quillmods.h"
#include "kvGritcarveModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class GritcarveTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary});
        GritcarveModelRegister();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GritcarveTestEnvironment);

} // namespace
