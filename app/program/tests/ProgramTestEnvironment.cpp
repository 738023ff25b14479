// Starts the program's layers once for the whole test program, as the
// program's start does, loads the fixture plug-in library from its plugins
// folder, takes the model snapshot (so that databases can be built) and
// makes any prompt that no test expected fail the test that caused it.
#include "QuillaryProgram.h"
#include "kvCoreModel.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class ProgramTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryProgramLibrary});
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PROGRAM_FIXTURE_DIR));
        HydraHostDatamodule->LoadModules();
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

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramTestEnvironment);

} // namespace
