// The stored objects: the settings' defaults, the map set kept in order
// through its XML, first-match look-ups, and the item a document line gets.
#include "PersistentXML.h"
#include "kvLedgerbridgeModel.h"

#include <gtest/gtest.h>

namespace {

// Sends a set through its XML and back. The result is built from the text alone, so what the tests
// read from it shows what the XML carries, the order of the maps included.
TObjectRef<TkvpboQBItemMaps> Reread(const TkvpboQBItemMaps* aMaps)
{
    return kvObjectAs<TkvpboQBItemMaps>(TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(aMaps)),
                                        "item map set");
}

TEST(LedgerbridgeModel, NewSettingsSendQuickBooksNumbersWithTheQLTPrefix)
{
    const auto settings = TkvpboQBSettings::New();
    EXPECT_FALSE(settings->UseOwnNumbering());
    EXPECT_EQ(settings->NumberingPrefix(), QStringLiteral("QLT"));

    settings->SetUseOwnNumbering(true);
    settings->SetNumberingPrefix(QStringLiteral("Q-"));
    const auto reread = kvObjectAs<TkvpboQBSettings>(
        TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(settings.Get())), "QuickBooks settings");
    // A null result ends the test here, before the lines below dereference it.
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->UseOwnNumbering());
    // A stored prefix is read as stored, not replaced by the default.
    EXPECT_EQ(reread->NumberingPrefix(), QStringLiteral("Q-"));
}

TEST(LedgerbridgeModel, TheSetKeepsItsOrderAndLookUpsTakeTheFirstMatch)
{
    const auto maps = TkvpboQBItemMaps::New();
    EXPECT_EQ(maps->Id(), QStringLiteral("QBItemMaps"));
    maps->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("A1"), QStringLiteral("Substrates"), QStringLiteral("80-1")).Get());
    maps->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("A1"), QStringLiteral("Inks"), QStringLiteral("80-2")).Get());
    // Inserting at 0 moves the two A1 maps to indexes 1 and 2 and leaves their order to each other
    // as it was.
    maps->InsertItemMap(0, TkvpboQBItemMap::New(QBDefaultAssociation, QBDefaultAssociation, QStringLiteral("80-9")).Get());

    const auto reread = Reread(maps.Get());
    ASSERT_EQ(reread->ItemMapCount(), 3);
    EXPECT_EQ(reread->ItemMaps(0)->QuillaryItemID(), QBDefaultAssociation);
    EXPECT_EQ(reread->DefaultMap()->AcctLinkID(), QStringLiteral("80-9"));
    // Two maps with the same ID: the lower index wins; by list, the list's.
    EXPECT_EQ(reread->FindItemMap(QStringLiteral("A1"))->AcctLinkID(), QStringLiteral("80-1"));
    // This overload takes the list name first and the ID second, the reverse of the order New
    // takes them in.
    EXPECT_EQ(reread->FindItemMap(QStringLiteral("Inks"), QStringLiteral("A1"))->AcctLinkID(), QStringLiteral("80-2"));
    EXPECT_EQ(reread->FindItemMap(QStringLiteral("a1")), nullptr); // exact, case included
    EXPECT_EQ(reread->FindItemMap(QStringLiteral("Inks"), QStringLiteral("B2")), nullptr);

    // Index 1 is the A1 map of Substrates. Its removal returns the index it had and lets the Inks
    // map answer for A1; removing it again finds nothing and returns -1.
    TkvpboQBItemMap* first = reread->ItemMaps(1);
    EXPECT_EQ(reread->RemoveItemMap(first), 1);
    EXPECT_EQ(reread->FindItemMap(QStringLiteral("A1"))->AcctLinkID(), QStringLiteral("80-2"));
    EXPECT_EQ(reread->RemoveItemMap(first), -1);
}

TEST(LedgerbridgeModel, ALineTakesItsMembersItemElseItsPluginsElseTheDefault)
{
    const QString taxes = QStringLiteral("Sales Taxes");
    const auto maps = TkvpboQBItemMaps::New();
    const auto add = [&](const char* aID, const QString& aList, const char* aItem) {
        maps->AddItemMap(TkvpboQBItemMap::New(QLatin1String(aID), aList, QLatin1String(aItem)).Get());
    };
    // The order of these calls is part of the test: the default gets index 0, the plug-ins 1 and
    // 2, the tax 3, MEDIA1 4, MEDIA2 5 and INK1 6.
    add("Default Association", QBDefaultAssociation, "DEF");
    add("PlatenjetPlugin", QBPricingPlugins, "PLATE");
    add("GritcarvePlugin", QBPricingPlugins, "");
    add("TAX1", taxes, "TAXITEM");
    add("MEDIA1", QStringLiteral("Substrates"), "MEDIA");
    add("MEDIA2", QStringLiteral("Substrates"), ""); // "[Use Default]"
    add("INK1", QStringLiteral("Inks"), "INK");

    struct TCase
    {
        const char* Name;
        const char* Data;
        const char* Plugin;
        const char* Item;
    };
    // The position in the map set decides, not the position in the data. With INK1 ahead of MEDIA1
    // in the data, MEDIA1 still wins, as index 4 comes before 6. In the third case MEDIA2 at 5 is
    // met before INK1 at 6; its blank item ends the member search, and the line goes on to the
    // plug-in's PLATE without trying INK1.
    const TCase cases[] = {
        {"a mapped member", "<Media>MEDIA1</Media>", "PlatenjetPlugin", "MEDIA"},
        {"the first member map in map order decides", "<Ink>INK1</Ink><Media>MEDIA1</Media>", "PlatenjetPlugin",
         "MEDIA"},
        {"a blank member falls to its plug-in", "<Media>MEDIA2</Media><Ink>INK1</Ink>", "PlatenjetPlugin", "PLATE"},
        {"a blank member and a blank plug-in fall to the default", "<Media>MEDIA2</Media>", "GritcarvePlugin", "DEF"},
        {"no member named: the plug-in's", "<Media>OTHER</Media>", "PlatenjetPlugin", "PLATE"},
        {"an unmapped plug-in: the default", "", "AutofoilPlugin", "DEF"},
        {"a sales tax named in the data is no member", "<Tax>TAX1</Tax>", "GritcarvePlugin", "DEF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The last argument names the lists whose maps do not count as members, which is why TAX1
        // in the data does not yield TAXITEM.
        EXPECT_EQ(maps->ItemIDForLine(QLatin1String(c.Data), QLatin1String(c.Plugin), {taxes}), QLatin1String(c.Item));
    }
    // Without a default association a line may get no item at all.
    maps->DeleteItemMap(0);
    // Index 0 was the default, so an unmapped plug-in with no data has nothing left to fall back
    // on and the result is empty.
    EXPECT_EQ(maps->ItemIDForLine(QString(), QStringLiteral("AutofoilPlugin"), {taxes}), QString());
}

} // namespace
