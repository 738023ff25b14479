// The records kept for the plug-ins: one data-store row per plug-in and
// unique ID, templates by plug-in and name, the defaults marker.
#include "ModelTestSupport.h"
#include "qlboPluginDataStore.h"
#include "qlboPluginDefaults.h"
#include "qlboTemplateItem.h"

#include <gtest/gtest.h>

namespace {

const QString kPluginA = QStringLiteral("0C24D2B13C9445BAB0B44A249353594B");
const QString kPluginB = QStringLiteral("A0AA736CC7D94DFBAC1A50293315C5DB");
// Quotes and a parameter-like text: values reach SQL only as bound values.
const QString kAwkward = QStringLiteral("O'Brien's \"map\" :PluginID");

class PluginStores : public ModelDbTest
{
};

TEST_P(PluginStores, DataStoreKeepsOneRowPerPluginAndUniqueId)
{
    EXPECT_FALSE(TQLboPluginDataStore::Find(kPluginA, kAwkward));
    for (const QString& plugin : {kPluginA, kPluginB}) {
        auto row = TQLboPluginDataStore::Find(plugin, kAwkward, true);
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->IsPersistent());
        row->SetData(QStringLiteral("<Settings>%1</Settings>").arg(plugin));
        row->Store();
    }
    // Found again, the row is updated rather than added.
    auto again = TQLboPluginDataStore::Find(kPluginA, kAwkward, true);
    ASSERT_TRUE(again && again->IsPersistent());
    EXPECT_EQ(again->Data(), QStringLiteral("<Settings>%1</Settings>").arg(kPluginA));
    again->SetData(QStringLiteral("<Settings/>"));
    again->Store();
    EXPECT_EQ(RowCount(QStringLiteral("PluginDataStore")), 2);
    EXPECT_EQ(TQLboPluginDataStore::Find(kPluginB, kAwkward)->Data(),
              QStringLiteral("<Settings>%1</Settings>").arg(kPluginB));
    EXPECT_FALSE(TQLboPluginDataStore::Find(kPluginA, QStringLiteral("Plugin Settings")));
}

TEST_P(PluginStores, TemplateIsFoundByPluginAndName)
{
    for (const QString& plugin : {kPluginA, kPluginB}) {
        auto t = TQLboTemplateItem::Find(plugin, kAwkward, true);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->IsPersistent());
        t->SetTemplateData(plugin);
        t->Store();
    }
    auto found = TQLboTemplateItem::Find(kPluginB, kAwkward);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->TemplateData(), kPluginB);
    EXPECT_FALSE(TQLboTemplateItem::Find(kPluginA, QStringLiteral("Banner")));
    EXPECT_FALSE(TQLboTemplateItem::Find(QStringLiteral("' OR ''='"), kAwkward));

    // Renaming writes the name; the old name finds nothing.
    found->SetTemplateName(QStringLiteral("Banner"));
    found->Store();
    EXPECT_TRUE(TQLboTemplateItem::Find(kPluginB, QStringLiteral("Banner")));
    EXPECT_FALSE(TQLboTemplateItem::Find(kPluginB, kAwkward));
}

TEST_P(PluginStores, PluginDefaultsMarker)
{
    auto created = TPersistentObject::Create(QStringLiteral("TQLboPluginDefaults"));
    auto* defaults = dynamic_cast<TQLboPluginDefaults*>(created.Get());
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->PluginID().isEmpty());
    EXPECT_FALSE(defaults->DefaultItemsImported());

    defaults->SetId(kPluginA);
    defaults->SetPluginID(kPluginA);
    defaults->SetDefaultItemsImported(true);
    defaults->Store();
    created = {};

    auto loaded = TPersistentObject::Retrieve(QStringLiteral("TQLboPluginDefaults"), kPluginA);
    auto* marker = dynamic_cast<TQLboPluginDefaults*>(loaded.Get());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->PluginID(), kPluginA);
    EXPECT_TRUE(marker->DefaultItemsImported());
    EXPECT_TRUE(marker->SettingsData().isEmpty());
}

INSTANTIATE_BOTH_ENGINES(PluginStores);

} // namespace
