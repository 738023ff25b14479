// Starts every layer the host services stand on once for the whole test
// program, as the program's start-up does: Quillbase, the window layer (for
// the dialog service, whose unexpected prompts fail the test), the model, the plug-in business objects, the database
// layer and the editing library.
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

namespace {

class HostServicesTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryEditInitialize();
        // A prompt that a script did not expect fails the test.
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
    }
    void TearDown() override
    {
        TkvDialogScript::SetFailureHandler({});
        QuillaryEditFinalize();
        QuillaryDatabaseFinalize();
        QuillmodsFinalize();
        QuillaryModelFinalize();
        QuillUiFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostServicesTestEnvironment);

} // namespace
