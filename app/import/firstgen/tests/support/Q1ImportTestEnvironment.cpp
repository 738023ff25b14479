// Starts every layer below the importer once for the whole test program and
// loads the Fundamod library, whose machines plug-in the importer reads
// through; any prompt that no test expected fails the test that caused it.
#include "Q1ImportTestSupport.h"

#include "QuillaryDatabase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "StrictTestEnvironment.h"

TkvModuleManager* Q1Plugins = nullptr;

namespace {

class Q1ImportTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        UseUsEnglish();
        Start({QuillmodsLibrary, QuillaryDatabaseLibrary, QuillUiLibrary});
        Q1Plugins = new TkvModuleManager;
        ASSERT_TRUE(Q1Plugins->LoadModule(QStringLiteral(FUNDAMOD_LIBRARY)));
    }
    void TearDown() override
    {
        delete Q1Plugins;
        Q1Plugins = nullptr;
        TStrictTestEnvironment::TearDown();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Q1ImportTestEnvironment);

} // namespace
