// Starts Quillbase and Quillmods once for the whole test program, as a
// plug-in library's host does, and adds the test classes to the live model.
#include "PersistentModel.h"
#include "Quillmods.h"
#include "TestLineItem.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class QuillmodsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary});
        RegisterTestClasses();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QuillmodsTestEnvironment);

} // namespace
