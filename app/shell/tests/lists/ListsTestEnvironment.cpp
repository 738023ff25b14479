// Starts the layers the document lists stand on once for the whole test
// program, takes the model snapshot, and makes any prompt that no test
// expected fail the test that caused it.
#include "QuillaryShell.h"
#include "kvCoreModel.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class ListsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryShellLibrary});
        BuildCoreModel();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ListsTestEnvironment);

} // namespace
