#include "kvLedgerbridgeMaps.h"

#include "kvError.h"

TkvQBMapManager* QBMapManager = nullptr;

namespace {

const QString cDiscounts = QStringLiteral("Discounts");
const QString cSalesTaxes = QStringLiteral("SalesTaxes");

} // namespace

void TkvQBMapManager::Initialize(IQLHostServices* aHostServices)
{
    fHostServices = aHostServices;
    fListManager = {};
    LoadMaps();
    AddSystemMaps();
}

IQLListManager* TkvQBMapManager::ListManager() const
{
    if (!fListManager) {
        if (!fHostServices)
            throw EkvError(QStringLiteral("The QuickBooks item maps have no host."));
        fListManager = fHostServices->GetListManager();
    }
    return fListManager.Get();
}

void TkvQBMapManager::LoadMaps()
{
    if (!fHostServices)
        throw EkvError(QStringLiteral("The QuickBooks item maps have no host."));
    // The host hands over the one reference it returns.
    const TPersistentObjectRef stored =
        TPersistentObjectRef::Adopt(fHostServices->RetrievePluginObject(QBItemMapsPluginID, QBItemMapsUniqueID));
    fItemMaps = kvObjectAs<TkvpboQBItemMaps>(stored, "item map set");
    if (!fItemMaps) {
        fItemMaps = TkvpboQBItemMaps::New();
        StoreMaps();
    }
}

void TkvQBMapManager::StoreMaps()
{
    if (fHostServices && fItemMaps)
        fHostServices->StorePluginObject(QBItemMapsPluginID, QBItemMapsUniqueID, fItemMaps.Get());
}

void TkvQBMapManager::AddSystemMaps()
{
    QStringList names;
    GetDistinctListNames(names);
    names.removeAll(QBDefaultAssociation);
    names.removeAll(QBPricingPlugins);
    for (const QString& name : names)
        StripInvalidMaps(ListIDForListName(name));
    CreateMissingMaps(cDiscounts);
    CreateMissingMaps(cSalesTaxes);
    QStringList plugins;
    fHostServices->GetRegisteredPricingPluginNames(plugins);
    for (const QString& plugin : plugins) {
        if (!MapExists(plugin))
            fItemMaps->InsertItemMap(0, TkvpboQBItemMap::New(plugin, QBPricingPlugins).Get());
    }
    if (!MapExists(QBDefaultAssociation))
        fItemMaps->InsertItemMap(0, TkvpboQBItemMap::New(QBDefaultAssociation, QBDefaultAssociation).Get());
}

void TkvQBMapManager::StripInvalidMaps(const QString& aListID)
{
    QStringList ids;
    ListManager()->GetIDs(aListID, ids, false);
    const QString listName = ListNameForListID(aListID);
    for (int i = fItemMaps->ItemMapCount() - 1; i >= 0; --i) {
        const TkvpboQBItemMap* map = fItemMaps->ItemMaps(i);
        if (map->ListName() == listName && !ids.contains(map->QuillaryItemID(), Qt::CaseInsensitive))
            fItemMaps->DeleteItemMap(i);
    }
}

void TkvQBMapManager::CreateMissingMaps(const QString& aListID)
{
    QStringList ids;
    ListManager()->GetIDs(aListID, ids, false);
    const QString listName = ListNameForListID(aListID);
    for (const QString& id : ids) {
        if (!MapExists(id))
            fItemMaps->InsertItemMap(0, TkvpboQBItemMap::New(id, listName).Get());
    }
}

bool TkvQBMapManager::MapExists(const QString& aID) const
{
    return fItemMaps && fItemMaps->FindItemMap(aID);
}

int TkvQBMapManager::DropMapsWithoutMember()
{
    if (!fItemMaps)
        return 0;
    int dropped = 0;
    for (int i = fItemMaps->ItemMapCount() - 1; i >= 0; --i) {
        const TkvpboQBItemMap* map = fItemMaps->ItemMaps(i);
        const QString listName = map->ListName();
        if (listName == QBDefaultAssociation || listName == QBPricingPlugins)
            continue;
        if (!ListManager()->RetrieveItemByID(ListIDForListName(listName), map->QuillaryItemID())) {
            fItemMaps->DeleteItemMap(i);
            ++dropped;
        }
    }
    return dropped;
}

TkvpboQBItemMap* TkvQBMapManager::FindMapByQuillaryID(const QString& aID) const
{
    return fItemMaps ? fItemMaps->FindItemMap(aID) : nullptr;
}

void TkvQBMapManager::DeleteItemMapByQuillaryID(const QString& aID)
{
    if (TkvpboQBItemMap* map = FindMapByQuillaryID(aID))
        fItemMaps->RemoveItemMap(map);
}

TkvpboQBItemMap* TkvQBMapManager::DefaultMap() const
{
    return fItemMaps ? fItemMaps->DefaultMap() : nullptr;
}

void TkvQBMapManager::GetDistinctListNames(QStringList& aList) const
{
    aList.clear();
    if (!fItemMaps)
        return;
    for (int i = 0; i < fItemMaps->ItemMapCount(); ++i) {
        const QString name = fItemMaps->ItemMaps(i)->ListName();
        if (!aList.contains(name, Qt::CaseInsensitive))
            aList.append(name);
    }
}

QString TkvQBMapManager::ListIDForListName(const QString& aListName) const
{
    return ListManager()->ListIDForListName(aListName);
}

QString TkvQBMapManager::ListNameForListID(const QString& aListID) const
{
    return ListManager()->ListPluralNameForID(aListID);
}

QStringList TkvQBMapManager::SystemListNames() const
{
    return {ListNameForListID(cDiscounts), ListNameForListID(cSalesTaxes)};
}

bool TkvQBMapManager::IsSystemMap(const TkvpboQBItemMap* aMap) const
{
    if (!aMap)
        return false;
    const QString listName = aMap->ListName();
    return listName == QBPricingPlugins || listName == QBDefaultAssociation || SystemListNames().contains(listName);
}
