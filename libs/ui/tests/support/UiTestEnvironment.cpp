// Starts Quillbase and the window layer once for the whole test program, as
// the program's main does, and makes any prompt that no test expected fail
// the test that caused it.
#include "Quillui.h"
#include "StrictTestEnvironment.h"

namespace {

class UiTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override { Start({QuillUiLibrary}); }
};

const auto* const gUiEnvironment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

} // namespace
