// The global environment of a plug-in's host test program, once for the
// whole program: the layers started as the program starts them, then the
// libraries of the program's own plug-ins folder (QUILLARY_PLUGIN_DIR)
// loaded, then the program's own start step (QUILLARY_HOST_TEST_START),
// if it names one. quillary_add_plugin_host_tests sets all three.
//
// The host is the program's own (the editing library and every layer it
// stands on, the host module loading the folder), or with
// QUILLARY_SAMPLE_HOST the in-memory host of the plug-in business objects:
// the window layer and Quillmods, the libraries loaded into PluginModules.
// Either way a prompt no test expected fails the test.
#include "PluginHostTest.h"

#ifdef QUILLARY_SAMPLE_HOST
#include "PersistentModel.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "StrictTestEnvironment.h"

#include <QDir>
#else
#include "EditTestEnvironment.h"
#endif

TkvModuleManager* PluginModules = nullptr;

#ifdef QUILLARY_HOST_TEST_START
void QUILLARY_HOST_TEST_START();
#endif

namespace {

QString PluginHostTestFolder()
{
#ifdef QUILLARY_PLUGIN_DIR
    return QStringLiteral(QUILLARY_PLUGIN_DIR);
#else
    return QString();
#endif
}

void PluginHostTestStarted()
{
#ifdef QUILLARY_HOST_TEST_START
    QUILLARY_HOST_TEST_START();
#endif
}

#ifdef QUILLARY_SAMPLE_HOST

class TPluginHostTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        Start({QuillmodsLibrary, QuillUiLibrary});
        // The tests give the libraries the host each needs.
        PluginModules = new TkvModuleManager;
        const QDir folder(PluginHostTestFolder());
        for (const QString& name : folder.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
            ASSERT_TRUE(PluginModules->LoadModule(folder.filePath(name))) << name.toStdString();
        PluginModules->MergeModelResources(TPersistentModel::Live());
        PluginHostTestStarted();
    }
    void TearDown() override
    {
        delete PluginModules;
        PluginModules = nullptr;
        TStrictTestEnvironment::TearDown();
    }
};

#else

class TPluginHostTestEnvironment : public TEditTestEnvironment
{
public:
    TPluginHostTestEnvironment() : TEditTestEnvironment(PluginHostTestFolder()) {}

    void SetUp() override
    {
        TEditTestEnvironment::SetUp();
        PluginHostTestStarted();
    }
};

#endif

const auto* const gPluginHostTestEnvironment = ::testing::AddGlobalTestEnvironment(new TPluginHostTestEnvironment);

} // namespace
