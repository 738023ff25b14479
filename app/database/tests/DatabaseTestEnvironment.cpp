// Starts Quillbase, the model and the database layer once for the whole test
// program, as the program's start-up does, and takes the model snapshot.
#include "QuillaryDatabase.h"
#include "kvCoreModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class DatabaseTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryDatabaseLibrary});
        BuildCoreModel();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gDatabaseEnvironment = ::testing::AddGlobalTestEnvironment(new DatabaseTestEnvironment);

} // namespace
