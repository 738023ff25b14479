// Starts Quillbase, Quillmods and the window layer once for the whole test
// program, loads the Fundamod library as the host does and merges its
// classes into the live model; any prompt no test expected fails the test.
#include "FundamodPluginTestSupport.h"

#include "PersistentModel.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "StrictTestEnvironment.h"

TkvModuleManager* FundamodManager = nullptr;

namespace {

class FundamodPluginTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        Start({QuillmodsLibrary, QuillUiLibrary});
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
        TStrictTestEnvironment::TearDown();
    }

private:
    TkvIntfPtr<TTestHost> fHost;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FundamodPluginTestEnvironment);

} // namespace
