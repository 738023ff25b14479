// Starts Quillbase, Quillmods and the window layer once for the whole test
// program, loads the Fundamod library as the host does and merges its
// classes into the live model; any prompt no test expected fails the test.
#include "FundamodPluginTestSupport.h"

#include "PersistentModel.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <optional>

TkvModuleManager* FundamodManager = nullptr;

namespace {

class FundamodPluginTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary, QuillUiLibrary});
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
        fHost = TkvIntfPtr<TTestHost>(new TTestHost);
        FundamodManager = new TkvModuleManager(fHost->AsInterface());
        ASSERT_TRUE(FundamodManager->LoadModule(QStringLiteral(FUNDAMOD_LIBRARY)));
        FundamodManager->MergeModelResources(TPersistentModel::Live());
    }
    void TearDown() override
    {
        delete FundamodManager;
        FundamodManager = nullptr;
        fHost = {};
        fStrict.reset();
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
    TkvIntfPtr<TTestHost> fHost;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FundamodPluginTestEnvironment);

} // namespace
