// The map manager against an in-memory host with a few lists: the first run
// on an empty store, the system maps kept in step with the lists, the maps
// of members that are gone, and which maps the user may remove.
#include "PersistentXML.h"
#include "TestHost.h"
#include "kvLedgerbridgeMaps.h"

#include <gtest/gtest.h>

namespace {

// Lists by ID with a plural display name and members in the host's order,
// and the registered pricing plug-ins.
class TMapsHost : public TTestHost
{
public:
    QMap<QString, QString> Plural{{QStringLiteral("Discounts"), QStringLiteral("Discounts")},
                                  {QStringLiteral("SalesTaxes"), QStringLiteral("Sales Taxes")},
                                  {QStringLiteral("Substrates_AcctLink"), QStringLiteral("Substrates")}};
    QMap<QString, QStringList> Members;
    QStringList PricingPlugins;

    void Add(const QString& aListID, const QString& aID)
    {
        Members[aListID].append(aID);
        AddMember<TTestCustomMember>(aListID, aID);
    }
    void Remove(const QString& aListID, const QString& aID)
    {
        Members[aListID].removeAll(aID);
        Lists[aListID].remove(aID);
    }

    void GetIDs(const QString& aListID, QStringList& aStrings, bool) override { aStrings = Members.value(aListID); }
    QString ListPluralNameForID(const QString& aListID) override { return Plural.value(aListID); }
    QString ListIDForListName(const QString& aName) override { return Plural.key(aName); }
    void GetRegisteredPricingPluginNames(QStringList& aStrings) override { aStrings = PricingPlugins; }
};

class LedgerbridgeMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host = TkvIntfPtr<TMapsHost>(new TMapsHost);
        Host->PricingPlugins = {QStringLiteral("PlatenjetPlugin"), QStringLiteral("GritcarvePlugin")};
        Host->Add(QStringLiteral("Discounts"), QStringLiteral("D1"));
        Host->Add(QStringLiteral("Discounts"), QStringLiteral("D2"));
        Host->Add(QStringLiteral("SalesTaxes"), QStringLiteral("T1"));
        Host->Add(QStringLiteral("SalesTaxes"), QStringLiteral("T2"));
        Host->Add(QStringLiteral("Substrates_AcctLink"), QStringLiteral("S1"));
    }
    IQLHostServices* Services() const { return static_cast<IQLHostServices*>(Host.Get()); }
    QStringList Order() const
    {
        QStringList order;
        const TkvpboQBItemMaps* maps = Manager.ItemMaps();
        for (int i = 0; i < maps->ItemMapCount(); ++i)
            order.append(maps->ItemMaps(i)->QuillaryItemID() + QLatin1Char('@') + maps->ItemMaps(i)->ListName());
        return order;
    }
    int StoredCount() const
    {
        const QString xml = Host->PluginObjects.value({QBItemMapsPluginID, QBItemMapsUniqueID});
        if (xml.isEmpty())
            return -1;
        return kvObjectAs<TkvpboQBItemMaps>(TPersistentXML::ObjectFromXML(xml), "item map set")->ItemMapCount();
    }

    TkvIntfPtr<TMapsHost> Host;
    TkvQBMapManager Manager;
};

TEST_F(LedgerbridgeMaps, AFirstRunPutsTheDefaultThenPluginsTaxesAndDiscountsEachInReverse)
{
    EXPECT_EQ(Manager.DefaultMap(), nullptr); // nothing loaded yet
    EXPECT_EQ(Manager.FindMapByQuillaryID(QStringLiteral("D1")), nullptr);
    Manager.Initialize(Services());
    EXPECT_EQ(Order(), (QStringList{
                           QStringLiteral("Default Association@Default Association"),
                           QStringLiteral("GritcarvePlugin@Pricing Plugins"),
                           QStringLiteral("PlatenjetPlugin@Pricing Plugins"),
                           QStringLiteral("T2@Sales Taxes"),
                           QStringLiteral("T1@Sales Taxes"),
                           QStringLiteral("D2@Discounts"),
                           QStringLiteral("D1@Discounts"),
                       }));
    EXPECT_TRUE(Manager.DefaultMap()->AcctLinkID().isEmpty());
    // The empty set was stored when it was made; the completion is not.
    EXPECT_EQ(StoredCount(), 0);
    Manager.StoreMaps();
    EXPECT_EQ(StoredCount(), 7);
}

TEST_F(LedgerbridgeMaps, TheNextRunFollowsTheListsAndDropsUnsavedChanges)
{
    Manager.Initialize(Services());
    Manager.ItemMaps()->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("S1"), QStringLiteral("Substrates"), QStringLiteral("80-S")).Get());
    Manager.DefaultMap()->SetAcctLinkID(QStringLiteral("80-D"));
    Manager.StoreMaps();
    Manager.DefaultMap()->SetAcctLinkID(QStringLiteral("unsaved"));

    // A member and a sales tax deleted, a discount added.
    Host->Remove(QStringLiteral("Substrates_AcctLink"), QStringLiteral("S1"));
    Host->Remove(QStringLiteral("SalesTaxes"), QStringLiteral("T1"));
    Host->Add(QStringLiteral("Discounts"), QStringLiteral("D3"));
    Manager.Initialize(Services());
    EXPECT_EQ(Order(), (QStringList{
                           QStringLiteral("D3@Discounts"),
                           QStringLiteral("Default Association@Default Association"),
                           QStringLiteral("GritcarvePlugin@Pricing Plugins"),
                           QStringLiteral("PlatenjetPlugin@Pricing Plugins"),
                           QStringLiteral("T2@Sales Taxes"),
                           QStringLiteral("D2@Discounts"),
                           QStringLiteral("D1@Discounts"),
                       }));
    EXPECT_EQ(Manager.DefaultMap()->AcctLinkID(), QStringLiteral("80-D"));
    EXPECT_TRUE(Manager.FindMapByQuillaryID(QStringLiteral("D3"))->AcctLinkID().isEmpty());
}

TEST_F(LedgerbridgeMaps, MapsOfMembersGoneAreDroppedWhenShown)
{
    Manager.Initialize(Services());
    Manager.ItemMaps()->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("S1"), QStringLiteral("Substrates")).Get());
    Manager.ItemMaps()->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("S9"), QStringLiteral("Substrates")).Get());
    EXPECT_EQ(Manager.DropMapsWithoutMember(), 1);
    EXPECT_TRUE(Manager.FindMapByQuillaryID(QStringLiteral("S1")));
    EXPECT_FALSE(Manager.FindMapByQuillaryID(QStringLiteral("S9")));
    // The system maps stay, the plug-ins' included.
    EXPECT_EQ(Manager.ItemMaps()->ItemMapCount(), 8);

    Manager.DeleteItemMapByQuillaryID(QStringLiteral("S1"));
    Manager.DeleteItemMapByQuillaryID(QStringLiteral("nothing"));
    EXPECT_EQ(Manager.ItemMaps()->ItemMapCount(), 7);
}

TEST_F(LedgerbridgeMaps, OnlyMemberMapsAreTheUsersToRemove)
{
    Manager.Initialize(Services());
    Manager.ItemMaps()->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("S1"), QStringLiteral("Substrates")).Get());
    for (const char* id : {"Default Association", "PlatenjetPlugin", "T1", "D2"})
        EXPECT_TRUE(Manager.IsSystemMap(Manager.FindMapByQuillaryID(QLatin1String(id)))) << id;
    EXPECT_FALSE(Manager.IsSystemMap(Manager.FindMapByQuillaryID(QStringLiteral("S1"))));
    QStringList names;
    Manager.GetDistinctListNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Default Association"), QStringLiteral("Pricing Plugins"),
                                  QStringLiteral("Sales Taxes"), QStringLiteral("Discounts"),
                                  QStringLiteral("Substrates")}));
}

} // namespace
