// Starts Quillbase and the window layer once for the whole test program, as
// the program's main does, and makes any prompt that no test expected fail
// the test that caused it.
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class UiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillUiLibrary});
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

const auto* const gUiEnvironment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

} // namespace
