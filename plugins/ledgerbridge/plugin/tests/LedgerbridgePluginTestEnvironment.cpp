// Starts Quillbase, Quillmods and the window layer once for the whole test
// program; any prompt no test expected fails the test.
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class LedgerbridgePluginTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary, QuillUiLibrary});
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

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LedgerbridgePluginTestEnvironment);

} // namespace
