// Starts every layer below the shell once for the whole test program, as the
// program's start-up does, takes the model snapshot (so that databases can
// be built) and makes any prompt that no test expected fail the test that
// caused it.
#include "QuillaryEdit.h"
#include "QuillaryShell.h"
#include "kvCoreModel.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class ShellTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryEditLibrary, QuillaryShellLibrary});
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

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
