/*
 * Stores text under a pair of plug-in ID and unique ID, and finds it again by that pair. Find is
 * the way in: it queries the broker and, when asked, makes a fresh row with the pair filled in.
 * The caller then reads or sets Data and sees to storing a new row.
 */
#include "qlboPluginDataStore.h"

#include "NewObject.h"
#include "PersistentModel.h"
#include "Selector.h"
#include "qlboServices.h"

namespace {
// Shared by the factory registration and NewObject, which must agree on the name; the query in
// Find spells it out again.
const QString kDataStoreClass = QStringLiteral("TQLboPluginDataStore");
}

TQLboPluginDataStore::TQLboPluginDataStore(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

QString TQLboPluginDataStore::PluginID() const { return Value(QStringLiteral("PluginID")).toString(); }
void TQLboPluginDataStore::SetPluginID(const QString& aValue) { SetValue(QStringLiteral("PluginID"), aValue); }
QString TQLboPluginDataStore::UniqueID() const { return Value(QStringLiteral("UniqueID")).toString(); }
void TQLboPluginDataStore::SetUniqueID(const QString& aValue) { SetValue(QStringLiteral("UniqueID"), aValue); }
QString TQLboPluginDataStore::Data() const { return Value(QStringLiteral("Data")).toString(); }
void TQLboPluginDataStore::SetData(const QString& aValue) { SetValue(QStringLiteral("Data"), aValue); }

TObjectRef<TQLboPluginDataStore> TQLboPluginDataStore::Find(const QString& aPluginID, const QString& aUniqueID,
                                                            bool aCreate)
{
    TSelector selector(qlBroker());
    selector.SetCommand(QStringLiteral("SELECT * FROM TQLboPluginDataStore WHERE PluginID = :PluginID AND "
                                       "UniqueID = :UniqueID"));
    selector.SetParam(QStringLiteral("PluginID"), aPluginID);
    selector.SetParam(QStringLiteral("UniqueID"), aUniqueID);
    const auto found = selector.Open();
    // The first match is used, and aCreate plays no part once a row exists.
    if (!found.empty())
        return TObjectRef<TQLboPluginDataStore>(dynamic_cast<TQLboPluginDataStore*>(found.front().Get()));
    if (!aCreate)
        return {};
    auto row = NewObject<TQLboPluginDataStore>(kDataStoreClass);
    // With both keys set here, the row can be found by the same pair once it is stored.
    row->SetPluginID(aPluginID);
    row->SetUniqueID(aUniqueID);
    return row;
}

void qlboPluginDataStoreRegister()
{
    TPersistentModel::RegisterFactory(kDataStoreClass, MakeObjectFactory<TQLboPluginDataStore>());
}
