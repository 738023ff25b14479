// The plug-in host module against real plug-in libraries in a real plugins
// folder (built beside the tests): loading with its events, the plug-ins it
// keeps apart, the model merge and the registry of visual plug-ins.
#include "kvplHydraHostDatamodule.h"

#include "PersistentModel.h"
#include "PersistentObject.h"
#include "QuillaryTest.h"
#include "kvAssert.h"
#include "kvEvents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLibrary>
#include <QScopeGuard>
#include <QWidget>

#include <typeinfo>

namespace {

const QString FixtureFolder = QStringLiteral(QUILLARY_HOSTMODULE_FIXTURE_DIR);

struct TSentEvent
{
    quint16 Code;
    QString Text;
    bool operator==(const TSentEvent&) const = default;
};

std::ostream& operator<<(std::ostream& aOut, const TSentEvent& aEvent)
{
    return aOut << aEvent.Code << " " << aEvent.Text.toStdString();
}

class TEventLog
{
public:
    std::vector<TSentEvent> Events;

private:
    TkvEventObserver FObserver{[this](const TkvEvent& e) { Events.push_back({e.Code(), e.StringData()}); }};
};

QString ClassOf(const TObjectRef<TPersistentObject>& aObject)
{
    return QString::fromLatin1(typeid(*aObject).name());
}

int ServicesAlive()
{
    QLibrary library(FixtureFolder + QStringLiteral("/hostfix_d_tools.so"));
    const auto counter = reinterpret_cast<int (*)()>(library.resolve("HostFixtureServicesAlive"));
    return counter ? counter() : -1;
}

class HostModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeModule(FixtureFolder); }
    void TearDown() override { FModule.reset(); }

    void MakeModule(const QString& aPluginFolder)
    {
        FModule.reset();
        FModule = std::make_unique<THydraHostDatamodule>();
        FModule->SetPluginFolder(aPluginFolder);
        // The libraries' classes go into a model of the test's own.
        FModule->SetModel(&FModel);
    }

    QStringList VisualCaptions(const TkvVisualPluginDescriptorArray& aDescriptors)
    {
        QStringList captions;
        for (const TkvVisualPluginDescriptor* d : aDescriptors)
            captions << d->Caption();
        return captions;
    }

    TPersistentModel FModel;
    std::unique_ptr<THydraHostDatamodule> FModule;
};

TEST_F(HostModuleTest, AnnouncesEveryLibraryAndGoesOnPastTheOnesThatFail)
{
    TEventLog log;
    FModule->LoadModules();

    const std::vector<TSentEvent> expected = {
        {kvecPluginLoadingStart, {}},
        {kvecPluginLibraryLoading, "hostfix_a_pricing.so"},
        {kvecPluginLibraryLoading, "hostfix_b_throwing.so"}, // its controller raises
        {kvecPluginLibraryLoading, "hostfix_c_garbage.so"},  // not a library
        {kvecPluginLibraryLoading, "hostfix_d_tools.so"},
        {kvecPluginLoadingDone, {}},
    };
    EXPECT_EQ(log.Events, expected);
    QStringList failed;
    for (const auto& [file, reason] : FModule->ModuleManager()->FailedModules())
        failed << file.section(QLatin1Char('/'), -1);
    EXPECT_EQ(failed, QStringList({"hostfix_b_throwing.so", "hostfix_c_garbage.so"}));

    // every plug-in of the libraries that loaded, in the manager's order
    QStringList names;
    for (const TkvPluginDescriptor& d : FModule->PluginDescriptors())
        names << d.Name;
    EXPECT_EQ(names, QStringList({"HostFixturePricing", "HostFixtureBroken", "HostFixtureDebug", "HostFixtureManager",
                                  "HostFixtureService", "HostFixtureOddlyBroken"}));
    EXPECT_TRUE(FModule->PluginIsRegistered(QStringLiteral("HostFixtureDebug")));
    EXPECT_FALSE(FModule->PluginIsRegistered(QStringLiteral("hostfixturedebug")));
    ASSERT_EQ(FModule->DebugPluginDescriptorCount(), 1);
    EXPECT_EQ(FModule->GetDebugPluginDescriptors(0).Name, QStringLiteral("HostFixtureDebug"));

    // the non-visual plug-ins were made, with the module as their host; the
    // ones that cannot be made, whatever they raise, were skipped; they live
    // as long as the module
    ASSERT_EQ(FModule->PluginCount(), 1);
    EXPECT_EQ(FModule->GetPlugin(0)->GetHost(), FModule->AsInterface());
    EXPECT_EQ(ServicesAlive(), 1);

    // the module answers the host services by delegation
    EXPECT_EQ(kvQuery<IQLHostServices>(FModule->AsInterface()), FModule->HostServices());
    // an instance of a pricing plug-in, made from its descriptor
    TkvIntfPtr<IHYPlugin> pricing = FModule->CreatePluginInstance(FModule->PluginDescriptors()[0]);
    ASSERT_TRUE(kvQuery<IkvPricingPlugin>(pricing));
    FModule->ModuleManager()->ReleaseInstance(pricing);
    // and of the debug plug-in, a window that is a debug plug-in too
    TkvIntfPtr<IHYPlugin> debug = FModule->CreatePluginInstance(FModule->GetDebugPluginDescriptors(0));
    ASSERT_TRUE(kvQuery<IQLDebugPlugin>(debug));
    EXPECT_TRUE(kvQuery<IHYVisualPlugin>(debug));
    EXPECT_EQ(debug->GetHost(), FModule->AsInterface());
    FModule->ModuleManager()->ReleaseInstance(debug);

    EXPECT_THROW(FModule->LoadModules(), EkvAssertionFailed); // once only
    FModule.reset();
    EXPECT_EQ(ServicesAlive(), 0);
}

TEST_F(HostModuleTest, InstancesKeptPastTheModuleLoseTheirHost)
{
    FModule->LoadModules();
    ASSERT_EQ(FModule->PluginCount(), 1);
    // a non-visual plug-in someone still holds, and a visual one whose
    // window sits in a window of the program
    TkvIntfPtr<IHYPlugin> service = FModule->GetPlugin(0);
    TkvIntfPtr<IHYVisualPlugin> manager =
        FModule->ModuleManager()->CreateVisualPlugin(QStringLiteral("HostFixtureManager"));
    ASSERT_TRUE(manager);
    auto window = std::make_unique<QWidget>();
    manager->ShowParented(window.get());

    FModule.reset();
    EXPECT_EQ(service->GetHost(), nullptr);
    EXPECT_EQ(manager->GetHost(), nullptr);
    manager.Reset();
    window.reset(); // frees the plug-in's window, which lets go of no host
    service.Reset();
    EXPECT_EQ(ServicesAlive(), 0);

    // another module in the same process loads the same libraries again
    MakeModule(FixtureFolder);
    FModule->LoadModules();
    EXPECT_EQ(FModule->PluginCount(), 1);
    EXPECT_EQ(FModule->HostServices()->GetPluginCaption(QStringLiteral("HostFixtureManager")),
              QStringLiteral("Fixture Manager"));
}

TEST_F(HostModuleTest, WithoutLibrariesOnlyTheStartAndEndAreAnnounced)
{
    for (const QString& folder : {QuillaryTest::NewTempFolder(), QuillaryTest::NewTempFolder() + "/none"}) {
        MakeModule(folder);
        TEventLog log;
        FModule->LoadModules();
        EXPECT_EQ(log.Events, (std::vector<TSentEvent>{{kvecPluginLoadingStart, {}}, {kvecPluginLoadingDone, {}}}))
            << folder.toStdString();
        EXPECT_TRUE(FModule->PluginDescriptors().empty());
        EXPECT_EQ(FModule->VisualPluginDescriptors().Count(), 0);
    }
}

// A library whose model cannot be merged (its controller raises while its
// class factories are looked up) is left out; beside it the library that
// works still has its non-visual plug-in made, and loading is announced done.
TEST_F(HostModuleTest, ALibraryWhoseModelCannotBeMergedLeavesTheOthersWhole)
{
    const QString folder = QuillaryTest::NewTempFolder();
    // links, so that each library is the one file the tests built
    ASSERT_TRUE(QFile::link(FixtureFolder + QStringLiteral("/hostfix_d_tools.so"), folder + "/a_tools.so"));
    ASSERT_TRUE(QFile::link(QStringLiteral(QUILLARY_MERGE_FIXTURE_PLUGIN_DIR "/fixture_badfactory.so"),
                            folder + "/b_badfactory.so"));
    MakeModule(folder);
    TEventLog log;
    ASSERT_NO_THROW(FModule->LoadModules());

    ASSERT_FALSE(log.Events.empty());
    EXPECT_EQ(log.Events.back(), (TSentEvent{kvecPluginLoadingDone, {}}));
    ASSERT_EQ(FModule->PluginCount(), 1);
    EXPECT_EQ(FModule->GetPlugin(0)->GetHost(), FModule->AsInterface());
    EXPECT_TRUE(FModel.FindClass(QStringLiteral("THostFixtureShared")));
    EXPECT_FALSE(FModel.FindClass(QStringLiteral("TFixtureBadFactoryObject")));
    QStringList failed;
    for (const auto& [file, reason] : FModule->ModuleManager()->FailedModules())
        failed << file.section(QLatin1Char('/'), -1);
    EXPECT_EQ(failed, QStringList({"b_badfactory.so"}));
}

class TCoreObject : public TPersistentObject
{
public:
    using TPersistentObject::TPersistentObject;
};

TEST_F(HostModuleTest, AClassAlreadyPresentKeepsItsDefinitionAndItsObjects)
{
    // the program's own class, with its own C++ class
    FModel.AddClass(QStringLiteral("THostFixtureCore"), QString(), TClassStorage::Stored, QStringLiteral("CoreTable"));
    TPersistentModel::RegisterFactory(QStringLiteral("THostFixtureCore"), MakeObjectFactory<TCoreObject>());
    const auto unregister = qScopeGuard([] { TPersistentModel::UnregisterFactory(QStringLiteral("THostFixtureCore")); });

    FModule->LoadModules();

    auto make = [this](const char* aClass) {
        return TObjectRef<TPersistentObject>::Adopt(FModel.ClassByName(QLatin1String(aClass))->NewInstance());
    };
    // a class of one library alone comes in with its C++ class
    EXPECT_EQ(FModel.TableName(QStringLiteral("THostFixturePricingItem")), QStringLiteral("PricingItems"));
    EXPECT_TRUE(ClassOf(make("THostFixturePricingItem")).contains("TPricingItemObject"));
    // of two libraries the one loaded later is met first and keeps its
    // definition and its C++ class
    EXPECT_EQ(FModel.TableName(QStringLiteral("THostFixtureShared")), QStringLiteral("ToolsShared"));
    EXPECT_TRUE(ClassOf(make("THostFixtureShared")).contains("TToolsSharedObject"));
    // the program's own class is never replaced, nor are its objects
    EXPECT_EQ(FModel.TableName(QStringLiteral("THostFixtureCore")), QStringLiteral("CoreTable"));
    EXPECT_TRUE(ClassOf(make("THostFixtureCore")).contains("TCoreObject"));
}

TEST_F(HostModuleTest, RegisteredVisualPluginsAreFoundByMenuNameAndID)
{
    FModule->LoadModules();

    QStringList all;
    for (qint32 i = 0; i < FModule->VisualPluginDescriptors().Count(); ++i)
        all << FModule->VisualPluginDescriptors().GetItem(i)->Caption();
    // the manager registered itself twice: two descriptors
    EXPECT_EQ(all, QStringList({"Fixture Pricing", "Fixture Debug", "Fixture Manager", "Fixture Manager Again",
                                "Fixture Service"}));
    EXPECT_EQ(VisualCaptions(FModule->VisualPluginDescriptorsByRootMenu(kvrmManagement)),
              QStringList({"Fixture Manager", "Fixture Manager Again"}));
    EXPECT_EQ(VisualCaptions(FModule->VisualPluginDescriptorsByRootMenu(kvrmService)), QStringList({"Fixture Service"}));
    EXPECT_EQ(VisualCaptions(FModule->VisualPluginDescriptorsByRootMenu(kvrmQuickQuote)),
              QStringList({"Fixture Pricing"}));

    // look-ups are exact and return the first match
    const TkvVisualPluginDescriptor* manager = FModule->GetDescriptor(QStringLiteral("HostFixtureManager"));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->Caption(), QStringLiteral("Fixture Manager"));
    EXPECT_EQ(manager->Category(), QStringLiteral("Fixture Tools"));
    EXPECT_EQ(FModule->GetDescriptorById(QStringLiteral("E0E0E0E0E0E0E0E0E0E0E0E0E0E0E0E0")), manager);
    const TkvVisualPluginDescriptor* pricing = FModule->GetDescriptor(QStringLiteral("HostFixturePricing"));
    ASSERT_TRUE(pricing);
    EXPECT_EQ(pricing->ID(), QStringLiteral("A0A0A0A0B1B1B1B1C2C2C2C2D3D3D3D3"));
    EXPECT_EQ(pricing->RootMenu(), kvrmQuickQuote);
    EXPECT_EQ(pricing->GUIButtonPointer(), nullptr);
    EXPECT_EQ(FModule->GetDescriptor(QStringLiteral("NoSuchPlugin")), nullptr);
    // the library that failed after registering leaves no command behind
    EXPECT_EQ(FModule->GetDescriptor(QStringLiteral("HostFixtureThrowing")), nullptr);
    EXPECT_EQ(FModule->GetDescriptor(QStringLiteral("hostfixturemanager")), nullptr);
    EXPECT_EQ(FModule->GetDescriptorById(QStringLiteral("e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0")), nullptr);

    // what the host services answer plug-ins about them
    const TkvIntfPtr<IQLHostServices>& services = FModule->HostServices();
    EXPECT_EQ(services->GetPluginCaption(QStringLiteral("HostFixtureManager")), QStringLiteral("Fixture Manager"));
    EXPECT_EQ(services->GetPluginCaption(QStringLiteral("NoSuchPlugin")), QString());
    QStringList pricingNames;
    services->GetRegisteredPricingPluginNames(pricingNames);
    EXPECT_EQ(pricingNames, QStringList({"HostFixturePricing"}));
}

TEST_F(HostModuleTest, EachBitmapTakesTheNextImageAndTheDescriptorItsIndexes)
{
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(Qt::magenta); // the background: the bottom-left pixel's colour
    bitmap.setPixelColor(8, 8, Qt::darkBlue);
    const QImage none;
    struct TCase
    {
        const char* Name;
        QImage Menu;
        QImage Category;
        qint32 ImageIndex;
        qint32 CategoryImageIndex;
        qint32 ImageCount;
    };
    const TCase cases[] = {
        {"neither", none, none, -1, -1, 0},
        {"menu only", bitmap, none, 0, -1, 1},
        {"category only", none, bitmap, -1, 1, 2},
        {"both", bitmap, bitmap, 2, 3, 4},
        {"neither again", none, none, -1, -1, 4},
    };
    for (const TCase& c : cases) {
        FModule->RegisterVisualPlugin(QLatin1String(c.Name), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                                      kvrmQuickQuote, QLatin1String(c.Name), QString(), c.Menu, c.Category);
        const TkvVisualPluginDescriptor* d = FModule->GetDescriptor(QLatin1String(c.Name));
        ASSERT_TRUE(d) << c.Name;
        EXPECT_EQ(d->ImageIndex(), c.ImageIndex) << c.Name;
        EXPECT_EQ(d->CategoryImageIndex(), c.CategoryImageIndex) << c.Name;
        EXPECT_EQ(FModule->VisualPluginImageList().Count(), c.ImageCount) << c.Name;
    }

    // the background became transparent, the picture did not
    const QImage image = FModule->VisualPluginImageList().Image(0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 0);
    EXPECT_EQ(image.pixel(8, 8), QColor(Qt::darkBlue).rgb());
}

} // namespace
