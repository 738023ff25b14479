#include "kvLedgerbridgeModel.h"

#include "PersistentModel.h"
#include "kvAssert.h"

#include <QFile>

static void InitLedgerbridgeModelResources()
{
    Q_INIT_RESOURCE(kvLedgerbridgeModel);
}

// --- TkvpboQBItemMap

TkvpboQBItemMap::TkvpboQBItemMap(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TObjectRef<TkvpboQBItemMap> TkvpboQBItemMap::New(const QString& aQuillaryItemID, const QString& aListName,
                                                 const QString& aAcctLinkID)
{
    auto map = kvObjectAs<TkvpboQBItemMap>(TPersistentObject::Create(QStringLiteral("TkvpboQBItemMap")), "item map");
    map->SetQuillaryItemID(aQuillaryItemID);
    map->SetListName(aListName);
    map->SetAcctLinkID(aAcctLinkID);
    return map;
}

// --- TkvpboQBItemMaps

TkvpboQBItemMaps::TkvpboQBItemMaps(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TObjectRef<TkvpboQBItemMaps> TkvpboQBItemMaps::New()
{
    auto maps =
        kvObjectAs<TkvpboQBItemMaps>(TPersistentObject::Create(QStringLiteral("TkvpboQBItemMaps")), "item map set");
    maps->SetId(QBItemMapsUniqueID);
    return maps;
}

int TkvpboQBItemMaps::AddItemMap(TkvpboQBItemMap* aItemMap) { return fItemMapsAttr->Add(aItemMap); }
void TkvpboQBItemMaps::InsertItemMap(int aIndex, TkvpboQBItemMap* aItemMap) { fItemMapsAttr->Insert(aIndex, aItemMap); }
void TkvpboQBItemMaps::DeleteItemMap(int aIndex) { fItemMapsAttr->RemoveAt(aIndex); }

int TkvpboQBItemMaps::RemoveItemMap(TkvpboQBItemMap* aItemMap)
{
    const int index = fItemMapsAttr->IndexOf(aItemMap);
    if (index >= 0)
        fItemMapsAttr->RemoveAt(index);
    return index;
}

int TkvpboQBItemMaps::IndexOfItemMap(const TkvpboQBItemMap* aItemMap) const { return fItemMapsAttr->IndexOf(aItemMap); }
void TkvpboQBItemMaps::ClearItemMaps() { fItemMapsAttr->Clear(); }

TkvpboQBItemMap* TkvpboQBItemMaps::ItemMaps(int aIndex) const
{
    return dynamic_cast<TkvpboQBItemMap*>(fItemMapsAttr->Item(aIndex));
}

void TkvpboQBItemMaps::SetItemMaps(int aIndex, TkvpboQBItemMap* aItemMap)
{
    ReplaceListItem(fItemMapsAttr, aIndex, aItemMap);
}

int TkvpboQBItemMaps::ItemMapCount() const { return fItemMapsAttr->Count(); }

TkvpboQBItemMap* TkvpboQBItemMaps::FindItemMap(const QString& aID) const
{
    for (int i = 0; i < ItemMapCount(); ++i) {
        TkvpboQBItemMap* map = ItemMaps(i);
        if (map && map->QuillaryItemID() == aID)
            return map;
    }
    return nullptr;
}

TkvpboQBItemMap* TkvpboQBItemMaps::FindItemMap(const QString& aListName, const QString& aID) const
{
    for (int i = 0; i < ItemMapCount(); ++i) {
        TkvpboQBItemMap* map = ItemMaps(i);
        if (map && map->ListName() == aListName && map->QuillaryItemID() == aID)
            return map;
    }
    return nullptr;
}

TkvpboQBItemMap* TkvpboQBItemMaps::DefaultMap() const { return FindItemMap(QBDefaultAssociation); }

QString TkvpboQBItemMaps::ItemIDForLine(const QString& aPluginData, const QString& aPluginName,
                                        const QStringList& aSystemListNames) const
{
    for (int i = 0; i < ItemMapCount(); ++i) {
        const TkvpboQBItemMap* map = ItemMaps(i);
        const QString listName = map->ListName();
        if (listName == QBDefaultAssociation || listName == QBPricingPlugins || aSystemListNames.contains(listName))
            continue;
        if (map->QuillaryItemID().isEmpty() || !aPluginData.contains(map->QuillaryItemID()))
            continue;
        if (!map->AcctLinkID().isEmpty())
            return map->AcctLinkID();
        break; // "[Use Default]": the plug-in's item, else the default
    }
    if (const TkvpboQBItemMap* plugin = FindItemMap(QBPricingPlugins, aPluginName);
        plugin && !plugin->AcctLinkID().isEmpty())
        return plugin->AcctLinkID();
    const TkvpboQBItemMap* fallback = DefaultMap();
    return fallback ? fallback->AcctLinkID() : QString();
}

// --- TkvpboQBSettings

TkvpboQBSettings::TkvpboQBSettings(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TObjectRef<TkvpboQBSettings> TkvpboQBSettings::New()
{
    return kvObjectAs<TkvpboQBSettings>(TPersistentObject::Create(QStringLiteral("TkvpboQBSettings")),
                                        "QuickBooks settings");
}

void TkvpboQBSettings::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetUseOwnNumbering(false);
    SetNumberingPrefix(QStringLiteral("QLT"));
}

// --- the model

QByteArray LedgerbridgeModelXML()
{
    InitLedgerbridgeModelResources();
    QFile file(QStringLiteral(":/ledgerbridge/kvLedgerbridgeModel.xml"));
    kvAssert(file.open(QIODevice::ReadOnly), QStringLiteral("The Ledgerbridge model resource is missing"));
    return file.readAll();
}

QList<QPair<QString, TObjectFactory>> LedgerbridgeClassFactories()
{
    return {
        {QStringLiteral("TkvpboQBItemMap"), MakeObjectFactory<TkvpboQBItemMap>()},
        {QStringLiteral("TkvpboQBItemMaps"), MakeObjectFactory<TkvpboQBItemMaps>()},
        {QStringLiteral("TkvpboQBSettings"), MakeObjectFactory<TkvpboQBSettings>()},
    };
}

void LedgerbridgeModelRegister()
{
    for (const auto& [name, factory] : LedgerbridgeClassFactories())
        TPersistentModel::RegisterFactory(name, factory);
    TPersistentModel::Live()->LoadFromXML(LedgerbridgeModelXML(), QStringLiteral("Ledgerbridge"));
}
