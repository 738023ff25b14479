// Starts every layer below the shell once for the whole test program, as the
// program's start-up does, takes the model snapshot (so that databases can
// be built) and makes any prompt that no test expected fail the test that
// caused it.
#include "QuillaryEdit.h"
#include "QuillaryShell.h"
#include "StrictTestEnvironment.h"
#include "kvCoreModel.h"

namespace {

class ShellTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        Start({QuillaryEditLibrary, QuillaryShellLibrary});
        BuildCoreModel();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
