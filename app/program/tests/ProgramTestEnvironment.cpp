// Starts the program's layers once for the whole test program, as the
// program's start does, loads the fixture plug-in library from its plugins
// folder, takes the model snapshot (so that databases can be built) and
// makes any prompt that no test expected fail the test that caused it.
#include "QuillaryProgram.h"
#include "StrictTestEnvironment.h"
#include "kvCoreModel.h"
#include "kvplHydraHostDatamodule.h"

namespace {

class ProgramTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        Start({QuillaryProgramLibrary});
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PROGRAM_FIXTURE_DIR));
        HydraHostDatamodule->LoadModules();
        BuildCoreModel();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramTestEnvironment);

} // namespace
