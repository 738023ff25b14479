// Starts Quillbase, the model and the database layer once for the whole test
// program, as the program's start-up does, and takes the model snapshot.
#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "kvCoreModel.h"

#include <gtest/gtest.h>

namespace {

class DatabaseTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillaryModelInitialize();
        QuillaryDatabaseInitialize();
        BuildCoreModel();
    }
    void TearDown() override
    {
        QuillaryDatabaseFinalize();
        QuillaryModelFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gDatabaseEnvironment = ::testing::AddGlobalTestEnvironment(new DatabaseTestEnvironment);

} // namespace
