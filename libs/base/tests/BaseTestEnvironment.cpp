// Starts Quillbase once for the whole test program, as the program's main does.
#include "Quillbase.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class BaseTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { fStartup.emplace({QuillbaseLibrary}); }
    void TearDown() override { fStartup.reset(); }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new BaseTestEnvironment);

} // namespace
