// Starts Quillbase and Quillmods once for the whole test program, as a
// plug-in library's host does, and adds the test classes to the live model.
#include "PersistentModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "TestLineItem.h"

#include <gtest/gtest.h>

namespace {

class QuillmodsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        RegisterTestClasses();
    }
    void TearDown() override
    {
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QuillmodsTestEnvironment);

} // namespace
