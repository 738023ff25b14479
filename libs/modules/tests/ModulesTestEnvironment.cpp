// Starts the libraries below the module layer once for the whole test program.
#include "PersistenceLibrary.h"
#include "Quillbase.h"

#include <gtest/gtest.h>

namespace {

class ModulesTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        PersistenceInitialize();
        QuillbaseInitialize();
    }
    void TearDown() override { QuillbaseFinalize(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ModulesTestEnvironment);

} // namespace
