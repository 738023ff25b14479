// Starts Quillbase, Quillmods and the window layer once for the whole test
// program; any prompt no test expected fails the test.
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LedgerbridgePluginTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        QuillUiInitialize();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        QuillUiFinalize();
        QuillmodsFinalize();
        QuillbaseFinalize();
    }

private:
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LedgerbridgePluginTestEnvironment);

} // namespace
