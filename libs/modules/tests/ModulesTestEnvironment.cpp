// Starts the libraries below the module layer once for the whole test program.
#include "Quillbase.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class ModulesTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { fStartup.emplace({QuillbaseLibrary}); }
    void TearDown() override { fStartup.reset(); }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ModulesTestEnvironment);

} // namespace
