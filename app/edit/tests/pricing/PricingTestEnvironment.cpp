// Starts every layer the host windows stand on, as the program's start-up
// does, and has the host module load the program's plug-ins folder once:
// the real flatbed library with its classes merged into the live model.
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

class PricingTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryEditInitialize();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PLUGIN_DIR));
        HydraHostDatamodule->LoadModules();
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

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PricingTestEnvironment);

} // namespace
