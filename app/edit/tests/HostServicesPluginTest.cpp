// The host services as a plug-in library meets them: a fixture pricing
// plug-in loaded through the module manager registers its visual plug-in
// and its list through the real services; and the answers that need no
// database (units, captions, permission level, the seams for windows).
#include "kvIntfImpl.h"

#include "kvLists.h"
#include "kvModuleManager.h"
#include "qlboMeasure.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <gtest/gtest.h>

namespace {

const QString ServicesFixtureFolder = QStringLiteral(QUILLARY_SVC_FIXTURE_PLUGIN_DIR);

// The plug-in host module as the services see it: records what is
// registered and answers from the records.
class TRecordingHostModule : public TkvHostModuleLink
{
public:
    // One registration as it arrived, in call order. The two images are dropped, so no test here
    // can check them.
    struct TVisual
    {
        QString Name;
        QString ID;
        TkvRootMenu RootMenu;
        QString Caption;
        QString Category;
    };
    std::vector<TVisual> Visuals;
    // Not owned. The test points it at a manager living in an inner block and must set it back to
    // null before that block ends.
    TkvModuleManager* Manager = nullptr;

    void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                              const QString& AMenuCaption, const QString& ACategory, const QImage&,
                              const QImage&) override
    {
        Visuals.push_back({aPluginName, aPluginID, ARootMenu, AMenuCaption, ACategory});
    }
    // The match is exact, case included, and the first record wins if a name was registered twice.
    // An unknown name gives an empty string.
    QString PluginCaption(const QString& aPluginName) override
    {
        for (const auto& v : Visuals)
            if (v.Name == aPluginName)
                return v.Caption;
        return {};
    }
    TkvModuleManager* ModuleManager() override { return Manager; }
};

} // namespace

// Follows one registration all the way: the manager loads the library, the plug-in reaches the
// services through the host, the services pass the visual plug-in to the recording module and the
// list to the global registry, and both are then read back.
TEST(HostServicesPlugin, AFixturePricingPluginRegistersThroughTheServices)
{
    TRecordingHostModule module;
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices(&module));
    TkvIntfPtr<TkvPluginHost> host(new TkvPluginHost);
    // Added before the manager exists, so that a plug-in asking its host for the services while it
    // is being loaded already finds them.
    host->AddDelegate(services->AsInterface());
    {
        TkvModuleManager manager(host->AsInterface());
        // The services were given the module and not the manager, so this pointer is their way to
        // the loaded plug-ins. It has to be set before they are asked for plug-in names.
        module.Manager = &manager;
        // One library is expected to load. An assertion rather than an expectation, since
        // everything below reads what that library registered.
        ASSERT_EQ(manager.LoadModules(ServicesFixtureFolder), 1);

        // The old entry shows that the call replaces the contents of the list: had it appended,
        // two names would come back instead of one.
        QStringList names{QStringLiteral("left over")};
        services->GetRegisteredPricingPluginNames(names);
        EXPECT_EQ(names, QStringList{QStringLiteral("SvcFixturePricing")});

        ASSERT_EQ(module.Visuals.size(), 1u);
        EXPECT_EQ(module.Visuals[0].ID, QStringLiteral("5EC0FFEE5EC0FFEE5EC0FFEE5EC0FFEE"));
        EXPECT_EQ(module.Visuals[0].RootMenu, kvrmQuickQuote);
        EXPECT_EQ(module.Visuals[0].Category, QStringLiteral("Banners"));
        // The plug-in never told the test this caption; it comes back from the record that its own
        // registration left in the module.
        EXPECT_EQ(services->GetPluginCaption(QStringLiteral("SvcFixturePricing")), QStringLiteral("Fixture Banners"));
        EXPECT_EQ(services->GetPluginCaption(QStringLiteral("Unknown")), QString());

        // The plug-in's list is in the registry, with everything it passed.
        const auto lists = services->GetListManager();
        // Read from the global registry and not through the list manager, so that the fields are
        // checked independently of the interface the plug-in used.
        const TkvCachedList* media = kvgListRegistry->FindList(QStringLiteral("SvcFixtureMedia"));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->PluginIDList(), QStringList{QStringLiteral("5EC0FFEE5EC0FFEE5EC0FFEE5EC0FFEE")});
        EXPECT_EQ(media->Category(), QStringLiteral("Banners"));
        EXPECT_TRUE(media->ShowInItemsMenu());
        EXPECT_EQ(media->HelpContext(), 4321);
        EXPECT_EQ(lists->ListSingularNameForID(QStringLiteral("SvcFixtureMedia")), QStringLiteral("Banner Medium"));
        EXPECT_EQ(lists->ListPluralNameForID(QStringLiteral("SvcFixtureMedia")), QStringLiteral("Banner Media"));
        // Unlike plug-in names, list names are matched without regard to case: "banner MEDIUM"
        // finds the list whose singular name is "Banner Medium".
        EXPECT_EQ(lists->ListIDForListName(QStringLiteral("banner MEDIUM")), QStringLiteral("SvcFixtureMedia"));
        // Indexes run from 0 to the count less one, and a new list goes to the end, so the
        // plug-in's list has the highest index.
        const qint32 last = lists->ListCount() - 1;
        EXPECT_EQ(lists->ListNameForIndex(last), QStringLiteral("SvcFixtureMedia"));
        EXPECT_EQ(lists->ListTypeForIndex(last), ltTwoDimensionalItem);

        // Only lists of items when asked; singular or plural captions.
        QStringList items;
        // With both flags true, "Customers" is missing although the captions are plural, so it was
        // left out for not being a list of items.
        lists->GetRegisteredListNames(items, true, true);
        EXPECT_TRUE(items.contains(QStringLiteral("Banner Media")));
        EXPECT_FALSE(items.contains(QStringLiteral("Customers")));
        QStringList all;
        // With both flags false nothing is filtered, hence the comparison with the full count, and
        // the captions are singular.
        lists->GetRegisteredListNames(all, false, false);
        EXPECT_EQ(all.size(), lists->ListCount());
        EXPECT_TRUE(all.contains(QStringLiteral("Customer")));
        EXPECT_TRUE(all.contains(QStringLiteral("Banner Medium")));
        // The manager is destroyed at the end of this block, while the module lives on; without
        // this the module would keep a dangling pointer.
        module.Manager = nullptr;
    }
    // Comes after the manager is gone, so the host still offers the services while the manager is
    // being torn down.
    host->ClearDelegates();
}

TEST(HostServicesPlugin, WithoutAHostModuleThereAreNoPlugins)
{
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices);
    QStringList names{QStringLiteral("left over")};
    // Even with no module to ask, the caller's list has to be emptied rather than left as it was.
    services->GetRegisteredPricingPluginNames(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(services->GetPluginCaption(QStringLiteral("SvcFixturePricing")), QString());
    // There is no result to compare; the call only has to return without a module to pass the
    // registration to.
    services->RegisterVisualPlugin(QStringLiteral("X"), QString(), kvrmDebug, QString(), QString(), {}, {});
}

TEST(HostServicesPlugin, UnknownListsAndIndexesAnswerEmpty)
{
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices);
    const auto lists = services->GetListManager();
    EXPECT_EQ(lists->ListSingularNameForID(QStringLiteral("NoSuchList")), QString());
    EXPECT_EQ(lists->ListPluralNameForID(QStringLiteral("NoSuchList")), QString());
    EXPECT_EQ(lists->ListIDForListName(QStringLiteral("No Such List")), QString());
    // The indexes tried are the nearest ones outside the valid range: -1 just below it here, and
    // the count itself just above it in the next check.
    EXPECT_EQ(lists->ListNameForIndex(-1), QString());
    EXPECT_EQ(lists->ListTypeForIndex(lists->ListCount()), ltUnknown);
    EXPECT_EQ(lists->ListIDForListName(QStringLiteral("sales TAX")), QStringLiteral("SalesTaxes"));
}

TEST(HostServicesPlugin, UnitNamesComeFromTheMeasures)
{
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices);
    QStringList times{QStringLiteral("left over")};
    services->GetValidTimeUnitNames(times);
    EXPECT_EQ(times, (QStringList{QStringLiteral("Hours"), QStringLiteral("Minutes"), QStringLiteral("Seconds")}));

    // Each row ties a measure class to the two service methods that must give the same answers, so
    // one loop covers lengths, areas and volumes through member pointers.
    struct TCase
    {
        const char* MeasureClass;
        void (TIQLHostServices::*Names)(QStringList&);
        void (TIQLHostServices::*Abbreviations)(QStringList&);
    };
    const TCase cases[] = {
        {"TQLboDistanceMeasure", &TIQLHostServices::GetValidOneDimensionalUnitNames,
         &TIQLHostServices::GetValidOneDimensionalUnitAbbreviations},
        {"TQLboAreaMeasure", &TIQLHostServices::GetValidTwoDimensionalUnitNames,
         &TIQLHostServices::GetValidTwoDimensionalUnitAbbreviations},
        {"TQLboCubicMeasure", &TIQLHostServices::GetValidThreeDimensionalUnitNames,
         &TIQLHostServices::GetValidThreeDimensionalUnitAbbreviations},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MeasureClass);
        const auto object = TPersistentObject::Create(QString::fromLatin1(c.MeasureClass));
        // The cast gives null if the model made something other than a measure. The pointer is
        // borrowed from the object above, which lives until the end of the pass.
        auto* measure = dynamic_cast<TQLboMeasure*>(object.Get());
        ASSERT_TRUE(measure);
        QStringList expected;
        QStringList got{QStringLiteral("left over")};
        measure->GetUnitNames(expected);
        (services.Get()->*c.Names)(got);
        EXPECT_EQ(got, expected);
        // Equality alone would also hold if both sides were empty.
        EXPECT_FALSE(got.isEmpty());
        measure->GetUnitAbbreviations(expected);
        (services.Get()->*c.Abbreviations)(got);
        // At the time of the call the list still held the unit names from the step before, so this
        // too shows that old entries are replaced.
        EXPECT_EQ(got, expected);
    }
    QStringList inches;
    services->GetValidOneDimensionalUnitNames(inches);
    // Order counts as well as content. Reading with a default gives an empty string for an empty
    // list, which fails the check instead of stopping the program.
    EXPECT_EQ(inches.value(0), QStringLiteral("Inches"));
}

TEST(HostServicesPlugin, PermissionLevelIsTheLoggedInUsers)
{
    // Nobody has logged in to the session manager.
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices);
    EXPECT_EQ(services->UserPermissionLevel(), plGeneralUser);

    TObjectRef<TQLboUser> user;
    // The variable is captured by reference, so the assignment further down takes effect without
    // setting the source again. Until then the source returns null, which counts as a general
    // user.
    services->SetLoggedInUserSource([&] { return user.Get(); });
    EXPECT_EQ(services->UserPermissionLevel(), plGeneralUser);
    auto created = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    user = TObjectRef<TQLboUser>(dynamic_cast<TQLboUser*>(created.Get()));
    // Guards the next line: a failed cast above would leave the reference empty.
    ASSERT_TRUE(user);
    user->Permission()->SetPermissionLevel(plManager);
    // The same source now gives a manager, so the level is worked out at each call and not
    // remembered from the earlier answer.
    EXPECT_EQ(services->UserPermissionLevel(), plManager);
}

TEST(HostServicesPlugin, WindowsAnswerThroughTheirSlots)
{
    TkvIntfPtr<TIQLHostServices> services(new TIQLHostServices);
    const auto lists = services->GetListManager();

    // No window yet: a name not in the list is not added, nothing opens.
    EXPECT_FALSE(lists->AddListMember(QStringLiteral("Customers"), QStringLiteral("Acme"), true));
    // This call and the two after it have nothing to compare; with no slot filled they only have
    // to return.
    lists->BrowseList(QStringLiteral("Customers"), true);
    services->ShowHardNumbers(nullptr);
    services->GetTemplateManager()->ManageTemplates(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));

    QStringList calls;
    services->Windows().ItemNotInList = [&](const QString& aList, const QString& aName, bool aQuickAdd) {
        // The flag is formatted as a number, so the list "Customers", the name "Acme" and false
        // become "add Customers Acme 0".
        calls << QStringLiteral("add %1 %2 %3").arg(aList, aName).arg(aQuickAdd);
        return true;
    };
    services->Windows().BrowseList = [&](const QString& aList, bool aModal) {
        calls << QStringLiteral("browse %1 %2").arg(aList).arg(aModal);
    };
    services->Windows().ManageTemplates = [&](const QString& aPluginID, IkvTemplateManager* aManager) {
        // The comparison is written into the log: the final 1 means the slot was handed the
        // services' own template manager.
        calls << QStringLiteral("templates %1 %2").arg(aPluginID).arg(aManager == services->GetTemplateManager().Get());
    };
    // An empty name is fine at once, without a question.
    EXPECT_TRUE(lists->AddListMember(QStringLiteral("Customers"), QString(), true));
    EXPECT_TRUE(lists->AddListMember(QStringLiteral("Customers"), QStringLiteral("Acme"), false));
    lists->BrowseList(QStringLiteral("Vendors"), false);
    services->GetTemplateManager()->ManageTemplates(QStringLiteral("P1"));
    // Four calls were made but three are logged, because the empty name was answered before
    // reaching the slot.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("add Customers Acme 0"), QStringLiteral("browse Vendors 0"),
                                  QStringLiteral("templates P1 1")}));
}
