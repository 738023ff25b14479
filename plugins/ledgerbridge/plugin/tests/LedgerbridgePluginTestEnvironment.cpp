// Starts Quillbase, Quillmods and the window layer once for the whole test
// program; any prompt no test expected fails the test.
#include "Quillmods.h"
#include "Quillui.h"
#include "StrictTestEnvironment.h"

namespace {

class LedgerbridgePluginTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override { Start({QuillmodsLibrary, QuillUiLibrary}); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LedgerbridgePluginTestEnvironment);

} // namespace
