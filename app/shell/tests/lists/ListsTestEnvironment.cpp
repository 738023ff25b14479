// Starts the layers the document lists stand on once for the whole test
// program, takes the model snapshot, and makes any prompt that no test
// expected fail the test that caused it.
#include "QuillaryShell.h"
#include "StrictTestEnvironment.h"
#include "kvCoreModel.h"

namespace {

class ListsTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        Start({QuillaryShellLibrary});
        BuildCoreModel();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ListsTestEnvironment);

} // namespace
