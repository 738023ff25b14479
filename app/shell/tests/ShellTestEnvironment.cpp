// Starts every layer below the shell once for the whole test program, as the
// program's start-up does, takes the model snapshot (so that databases can
// be built) and makes any prompt that no test expected fail the test that
// caused it.
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "QuillaryShell.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvCoreModel.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShellTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryDatabaseInitialize();
        QuillaryEditInitialize();
        QuillaryShellInitialize();
        BuildCoreModel();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        QuillaryShellFinalize();
        QuillaryEditFinalize();
        QuillaryDatabaseFinalize();
        QuillmodsFinalize();
        QuillaryModelFinalize();
        QuillUiFinalize();
        QuillbaseFinalize();
    }

private:
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
