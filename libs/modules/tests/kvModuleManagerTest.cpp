// The module manager against real plug-in libraries loaded by the dynamic
// loader from a real plugins folder (built beside the tests).
#include "kvModuleManager.h"
#include "kvModuleVersion.h"

#include "PersistentModel.h"
#include "QuillaryTest.h"
#include "TestHostServices.h"
#include "kvError.h"
#include "kvQ1MachinesIntf.h"
#include "kvuiDMCodeSite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace {

const QString FixtureFolder = QStringLiteral(QUILLARY_FIXTURE_PLUGIN_DIR);

QStringList gMessages;

void CollectMessage(QtMsgType, const QMessageLogContext&, const QString& aMessage)
{
    gMessages << aMessage;
}

// The fixture library's own counters.
int FixtureCounter(const char* aName)
{
    QLibrary library(FixtureFolder + QStringLiteral("/fixture_good.so"));
    const auto counter = reinterpret_cast<int (*)()>(library.resolve(aName));
    return counter ? counter() : -1;
}
int LiveObjects() { return FixtureCounter("FixtureLiveObjects"); }
int ModuleDeletes() { return FixtureCounter("FixtureModuleDeletes"); }

class ModuleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FServices = new TTestHostServices;
        FHost = TkvIntfPtr<TkvPluginHost>(new TkvPluginHost);
        FHost->AddDelegate(FServices->AsInterface());
        FManager = std::make_unique<TkvModuleManager>(FHost->AsInterface());
    }
    void TearDown() override
    {
        FManager.reset();
        FHost->ClearDelegates();
    }

    TTestHostServices* FServices = nullptr; // kept alive by the host
    TkvIntfPtr<TkvPluginHost> FHost;
    std::unique_ptr<TkvModuleManager> FManager;
};

TEST_F(ModuleManagerTest, LoadsTheLibrariesOfThePluginsFolderAndSkipsTheBrokenOnes)
{
    QStringList announced;
    FManager->OnBeforeLoadModule = [&](const QString& aFile) { announced << aFile; };
    const bool wasEnabled = DMCodeSite->Enabled();
    DMCodeSite->SetEnabled(true);
    gMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectMessage);
    const int loaded = FManager->LoadModules(FixtureFolder);
    qInstallMessageHandler(previous);
    DMCodeSite->SetEnabled(wasEnabled);

    // every *.so is tried in name order, other files are not
    EXPECT_EQ(announced, QStringList({"fixture_garbage.so", "fixture_good.so", "fixture_model.so",
                                      "fixture_newcontract.so", "fixture_noentry.so", "fixture_oldcontract.so",
                                      "fixture_throwing.so"}));
    EXPECT_EQ(loaded, 2);
    ASSERT_EQ(FManager->Modules().size(), 2u);
    EXPECT_EQ(FManager->Modules()[0].Name, QStringLiteral("FixtureGood.Library"));
    EXPECT_EQ(FManager->Modules()[1].Name, QStringLiteral("FixtureModel.Library"));
    QStringList failed;
    for (const auto& [file, reason] : FManager->FailedModules()) {
        failed << QFileInfo(file).fileName();
        EXPECT_FALSE(reason.isEmpty()) << file.toStdString();
        EXPECT_TRUE(gMessages.contains(QStringLiteral("Failed to load module %1").arg(file)))
            << gMessages.join('\n').toStdString();
    }
    EXPECT_EQ(failed, QStringList({"fixture_garbage.so", "fixture_newcontract.so", "fixture_noentry.so",
                                   "fixture_oldcontract.so", "fixture_throwing.so"}));
    // the controller's own error reached the host with its message
    EXPECT_EQ(FManager->FailedModules().back().second, QStringLiteral("controller failed on purpose"));
    EXPECT_TRUE(gMessages.contains(QStringLiteral("Successfully loaded module %1/fixture_good.so").arg(FixtureFolder)));

    // the controller was handed the host and registered through its services
    ASSERT_EQ(FServices->VisualPlugins.size(), 1u);
    const TRegisteredVisualPlugin& visual = FServices->VisualPlugins[0];
    EXPECT_EQ(visual.Name, QStringLiteral("FixturePricingPlugin"));
    EXPECT_EQ(visual.ID, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(visual.RootMenu, kvrmQuickQuote);
    EXPECT_EQ(visual.Caption, QStringLiteral("Fixture Printing"));
    EXPECT_TRUE(visual.HasMenuBitmap);
    ASSERT_EQ(FServices->ListManager()->Lists.size(), 1u);
    EXPECT_EQ(FServices->ListManager()->Lists[0].Name, QStringLiteral("FixtureMedia"));
    EXPECT_EQ(FServices->ListManager()->Lists[0].Type, ltTwoDimensionalItem);
    EXPECT_EQ(FServices->ListManager()->Lists[0].HelpContext, 1234);

    // factories by name, with the interfaces their instances answer; the
    // throwing library's factory never became known
    QStringList names;
    for (const TkvPluginDescriptor& d : FManager->PluginDescriptors())
        names << d.Name;
    EXPECT_EQ(names, QStringList({"FixturePricingPlugin", "FixtureImportPlugin"}));
    EXPECT_FALSE(FManager->PluginIsRegistered(QStringLiteral("NeverListedPlugin")));
    const TkvPluginDescriptor* pricing = FManager->FindPluginDescriptor(QStringLiteral("FixturePricingPlugin"));
    ASSERT_TRUE(pricing);
    EXPECT_TRUE(pricing->IsVisual());
    EXPECT_EQ(pricing->Description, QStringLiteral("Fixture Printing"));
    for (const QUuid& iid : {IkvPricingPlugin::IID, IkvVisualPlugin::IID, IHYVisualPlugin::IID, IHYPlugin::IID})
        EXPECT_TRUE(pricing->Supports(iid)) << iid.toString().toStdString();
    EXPECT_FALSE(pricing->Supports(IqQ1ImportFactory::IID));
    const TkvPluginDescriptor* import = FManager->FindPluginDescriptor(QStringLiteral("FixtureImportPlugin"));
    ASSERT_TRUE(import);
    EXPECT_FALSE(import->IsVisual());
    EXPECT_TRUE(import->Supports(IqQ1ImportFactory::IID));
    EXPECT_FALSE(import->Supports(IkvPricingPlugin::IID));
    EXPECT_EQ(FManager->PluginNamesSupporting(IkvPricingPlugin::IID), QStringList({"FixturePricingPlugin"}));
    EXPECT_EQ(FManager->FindPluginDescriptor(QStringLiteral("fixturepricingplugin")), nullptr); // exact names
}

// A library built for another contract version, or from before the contract
// carried one, is refused with a message naming it and both versions, and
// its entry point is never called.
TEST_F(ModuleManagerTest, ALibraryOfAnotherContractVersionIsRefusedUncalled)
{
    const QString current = QString::number(HYContractVersion);
    const struct
    {
        const char* File;
        QString Reason;
    } cases[] = {
        {"fixture_newcontract.so",
         QStringLiteral("%1 was built for plug-in contract version %2; this program needs version %3")
             .arg(FixtureFolder + QStringLiteral("/fixture_newcontract.so"), QString::number(HYContractVersion + 1),
                  current)},
        {"fixture_oldcontract.so",
         QStringLiteral("%1 exports no plug-in contract version (HYModuleContractVersion): it was built for another "
                        "contract than this program's version %2")
             .arg(FixtureFolder + QStringLiteral("/fixture_oldcontract.so"), current)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = FixtureFolder + QLatin1Char('/') + QLatin1String(c.File);
        const bool wasEnabled = DMCodeSite->Enabled();
        DMCodeSite->SetEnabled(true);
        gMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CollectMessage);
        const bool loaded = FManager->LoadModule(file);
        qInstallMessageHandler(previous);
        DMCodeSite->SetEnabled(wasEnabled);

        EXPECT_FALSE(loaded);
        ASSERT_FALSE(FManager->FailedModules().empty());
        EXPECT_EQ(FManager->FailedModules().back().first, file);
        EXPECT_EQ(FManager->FailedModules().back().second, c.Reason);
        EXPECT_TRUE(gMessages.contains(QStringLiteral("Failed to load module %1").arg(file)));
        EXPECT_TRUE(gMessages.contains(c.Reason)) << gMessages.join('\n').toStdString();
        QLibrary library(file);
        const auto calls = reinterpret_cast<int (*)()>(library.resolve("FixtureEntryCalls"));
        ASSERT_TRUE(calls);
        EXPECT_EQ(calls(), 0) << "the entry point was called";
    }
    EXPECT_TRUE(FManager->Modules().empty());
    EXPECT_TRUE(FManager->PluginDescriptors().empty());
}

TEST_F(ModuleManagerTest, AWindowNoOwnerTookIsFreedByItsOwnModuleOnRelease)
{
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_good.so")));
    const int live = LiveObjects();
    const int deletes = ModuleDeletes();

    TkvIntfPtr<IHYVisualPlugin> instance = FManager->CreateVisualPlugin(QStringLiteral("FixturePricingPlugin"));
    ASSERT_TRUE(instance);
    EXPECT_EQ(LiveObjects(), live + 1);
    EXPECT_EQ(instance->GetHost(), FHost->AsInterface());
    auto pricing = kvQuery<IkvPricingPlugin>(instance);
    ASSERT_TRUE(pricing);
    EXPECT_EQ(pricing->GetPluginID(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // the instance reached the host services through the host it was handed
    EXPECT_TRUE(pricing->HasDefaultData());
    EXPECT_EQ(pricing->GetDefaultData(), QStringLiteral("Fixture Printing"));
    // an error the library raises is caught by the host as the program's
    // error base, with its message and code
    try {
        pricing->RecalculateLineItem(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("There is no line item to price."));
        EXPECT_EQ(e.Code(), 42);
    }
    pricing.Reset(); // owner-held: dropping a reference frees nothing
    EXPECT_EQ(LiveObjects(), live + 1);

    FManager->ReleaseInstance(instance);
    EXPECT_FALSE(instance);
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(ModuleDeletes(), deletes + 1);

    // unknown names and the wrong kind give nothing
    EXPECT_FALSE(FManager->CreateInstance(QStringLiteral("NoSuchPlugin")));
    EXPECT_FALSE(FManager->CreateVisualPlugin(QStringLiteral("FixtureImportPlugin")));
    EXPECT_EQ(LiveObjects(), live);
}

TEST_F(ModuleManagerTest, AWindowShownInAHostWindowIsFreedByThatWindow)
{
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_good.so")));
    const int live = LiveObjects();
    const int deletes = ModuleDeletes();

    auto* hostWindow = new QWidget;
    TkvIntfPtr<IHYVisualPlugin> instance = FManager->CreateVisualPlugin(QStringLiteral("FixturePricingPlugin"));
    ASSERT_TRUE(instance);
    instance->ShowParented(hostWindow);
    EXPECT_EQ(instance->GetForm()->parentWidget(), hostWindow);
    FManager->ReleaseInstance(instance);
    EXPECT_EQ(LiveObjects(), live + 1); // the window still holds it

    delete hostWindow;
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(ModuleDeletes(), deletes + 1);
}

TEST_F(ModuleManagerTest, ANonVisualInstanceAndWhatItHandsOutAreFreedByTheirModule)
{
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_good.so")));
    const int live = LiveObjects();
    const int deletes = ModuleDeletes();

    TkvIntfPtr<IHYNonVisualPlugin> instance = FManager->CreateNonVisualPlugin(QStringLiteral("FixtureImportPlugin"));
    ASSERT_TRUE(instance);
    EXPECT_FALSE(FManager->CreateNonVisualPlugin(QStringLiteral("FixturePricingPlugin")));
    auto factory = kvQuery<IqQ1ImportFactory>(instance);
    ASSERT_TRUE(factory);
    auto thermal = factory->TPMachines();
    ASSERT_TRUE(thermal);
    EXPECT_FALSE(kvQuery<IqInkjetMachines>(thermal)); // the lists keep their own GUIDs
    EXPECT_EQ(LiveObjects(), live + 2);

    FManager->ReleaseInstance(instance);
    factory.Reset();
    EXPECT_EQ(LiveObjects(), live + 1); // the machine list is still referenced
    thermal.Reset();
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(ModuleDeletes(), deletes + 2);
}

TEST_F(ModuleManagerTest, TheDefaultFolderIsPluginsBesideTheProgramAndAMissingFolderLoadsNothing)
{
    EXPECT_EQ(TkvModuleManager::DefaultPluginFolder(), QCoreApplication::applicationDirPath() + "/plugins");
    EXPECT_EQ(FManager->LoadModules(QuillaryTest::NewTempFolder() + QStringLiteral("/none")), 0);
    EXPECT_EQ(FManager->LoadModules(QuillaryTest::NewTempFolder()), 0);
    EXPECT_TRUE(FManager->FailedModules().empty());
    EXPECT_TRUE(FManager->PluginDescriptors().empty());
}

TEST_F(ModuleManagerTest, ALibraryReachedThroughALinkIsLoadedOnce)
{
    // Two names in one plugins folder for the same library file.
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("linked"));
    const QString target = FixtureFolder + QStringLiteral("/fixture_good.so");
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/a_good.so")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a_good.so"), folder + QStringLiteral("/b_link.so")));

    EXPECT_EQ(FManager->LoadModules(folder), 1);
    EXPECT_FALSE(FManager->LoadModule(target));
    ASSERT_EQ(FManager->Modules().size(), 1u);
    EXPECT_EQ(FManager->Modules()[0].FileName, folder + QStringLiteral("/a_good.so"));
    EXPECT_TRUE(FManager->FailedModules().empty());
    // the controller registered its plug-ins once
    EXPECT_EQ(FServices->VisualPlugins.size(), 1u);
    EXPECT_EQ(FManager->PluginNamesSupporting(IkvPricingPlugin::IID), QStringList({"FixturePricingPlugin"}));
}

TEST_F(ModuleManagerTest, MergesTheLibrariesModelsLastLoadedFirstWithoutReplacingClasses)
{
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_good.so")));
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_model.so")));
    TPersistentModel model;
    model.AddClass(QStringLiteral("TFixtureModelOnly"), QString(), TClassStorage::Stored,
                   QStringLiteral("ProgramsOwnTable"));

    // both libraries define TFixturePluginObject: the one loaded last keeps
    // its definition; the class the program has already stays the program's
    EXPECT_EQ(FManager->MergeModelResources(&model), QStringList({"TFixturePluginObject"}));
    EXPECT_EQ(model.TableName(QStringLiteral("TFixturePluginObject")), QStringLiteral("ModelFixtureObjects"));
    EXPECT_EQ(model.TableName(QStringLiteral("TFixtureModelOnly")), QStringLiteral("ProgramsOwnTable"));
    EXPECT_TRUE(FManager->MergeModelResources(&model).isEmpty());
}

// A library whose controller raises while its class factories are looked
// up, and one that would keep a class in a table of the program's, are
// each reported and left out whole; the model of the library that works
// comes in still.
TEST_F(ModuleManagerTest, ALibraryWhoseModelCannotBeMergedIsLeftOutAndTheOthersComeIn)
{
    const QString merge = QStringLiteral(QUILLARY_MERGE_FIXTURE_PLUGIN_DIR);
    ASSERT_TRUE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_good.so")));
    ASSERT_TRUE(FManager->LoadModule(merge + QStringLiteral("/fixture_badfactory.so")));
    ASSERT_TRUE(FManager->LoadModule(merge + QStringLiteral("/fixture_coretable.so")));
    TPersistentModel model;
    model.AddClass(QStringLiteral("TProgramSession"), QString(), TClassStorage::Stored, QStringLiteral("Sessions"));

    QStringList added;
    ASSERT_NO_THROW(added = FManager->MergeModelResources(&model));
    EXPECT_EQ(added, QStringList({"TFixturePluginObject"}));
    for (const char* name : {"TFixtureBadFactoryObject", "TFixtureHarmless", "TFixtureIntruder"})
        EXPECT_FALSE(model.FindClass(QLatin1String(name))) << name;
    EXPECT_FALSE(TPersistentModel::FindFactory(QStringLiteral("TFixtureBadFactoryObject")));

    ASSERT_EQ(FManager->FailedModules().size(), 2u);
    EXPECT_EQ(FManager->FailedModules()[0].first, merge + QStringLiteral("/fixture_coretable.so"));
    EXPECT_EQ(FManager->FailedModules()[0].second,
              QStringLiteral("The class TFixtureIntruder of module %1/fixture_coretable.so would keep its objects in the "
                             "table Sessions, which belongs to the class TProgramSession; the module's model is refused")
                  .arg(merge));
    EXPECT_EQ(FManager->FailedModules()[1].first, merge + QStringLiteral("/fixture_badfactory.so"));
    EXPECT_EQ(FManager->FailedModules()[1].second, QStringLiteral("class factory look-up failed on purpose"));
}

} // namespace

// A library stays loaded after its controller fails, so a controller that
// kept the host would later release a host that is long gone.
TEST_F(ModuleManagerTest, AControllerThatFailsLetsGoOfTheHost)
{
    const int before = FHost->RefCount();
    EXPECT_FALSE(FManager->LoadModule(FixtureFolder + QStringLiteral("/fixture_throwing.so")));
    EXPECT_EQ(FHost->RefCount(), before);
}
