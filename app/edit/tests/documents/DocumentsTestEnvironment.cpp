// Starts every layer the document editors stand on once for the whole test
// program, as the program's start-up does, and loads the tests' own
// pricing plug-in library into the host module.
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

namespace {

class DocumentsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryEditInitialize();
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_DOC_FIXTURE_PLUGIN_DIR));
        HydraHostDatamodule->LoadModules();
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

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentsTestEnvironment);

} // namespace
