#pragma once

// The item-map manager: loads the link's one set of item maps from the
// host's plug-in object store, completes it with the system maps (the
// default association, one map per pricing plug-in, discount and sales tax),
// drops the maps of members that no longer exist, and stores it. One
// instance serves the configuration and the export wizards of a library
// (QBMapManager, owned by the library's controller).

#include "kvIntf.h"
#include "kvLedgerbridgeModel.h"

#include <QStringList>

class TkvQBMapManager
{
public:
    TkvQBMapManager() = default;
    TkvQBMapManager(const TkvQBMapManager&) = delete;
    TkvQBMapManager& operator=(const TkvQBMapManager&) = delete;

    // Keeps the host services, then LoadMaps and AddSystemMaps: each call
    // reloads, so unsaved changes of an earlier wizard are dropped.
    void Initialize(IQLHostServices* aHostServices);
    // The stored set, or a new empty one stored at once.
    void LoadMaps();
    void StoreMaps();
    // Removes the maps of members gone from their lists, then adds what is
    // missing: a map per discount and sales tax, per registered pricing
    // plug-in and the default association, each inserted at the top. Does
    // not store.
    void AddSystemMaps();
    // Removes the member maps whose member the host no longer finds (run
    // when the maps are shown, so that the list never shows a raw ID).
    // Returns how many went.
    int DropMapsWithoutMember();

    TkvpboQBItemMaps* ItemMaps() const { return fItemMaps.Get(); }
    // The first map whose QuillaryItemID is exactly aID; nil when none or
    // no maps are loaded.
    TkvpboQBItemMap* FindMapByQuillaryID(const QString& aID) const;
    void DeleteItemMapByQuillaryID(const QString& aID);
    TkvpboQBItemMap* DefaultMap() const;
    // Each map's ListName once (case-insensitive), in map order.
    void GetDistinctListNames(QStringList& aList) const;
    // Display name to list name, and list name to plural display name.
    QString ListIDForListName(const QString& aListName) const;
    QString ListNameForListID(const QString& aListID) const;
    // The display names of the discounts' and the sales taxes' lists.
    QStringList SystemListNames() const;
    // A map the user may not remove: the default association and the maps of
    // pricing plug-ins, discounts and sales taxes.
    bool IsSystemMap(const TkvpboQBItemMap* aMap) const;
    IQLHostServices* HostServices() const { return fHostServices.Get(); }

private:
    void StripInvalidMaps(const QString& aListID);
    void CreateMissingMaps(const QString& aListID);
    bool MapExists(const QString& aID) const;
    IQLListManager* ListManager() const;

    TObjectRef<TkvpboQBItemMaps> fItemMaps;
    TkvIntfPtr<IQLHostServices> fHostServices;
    mutable TkvIntfPtr<IQLListManager> fListManager;
};

// The library's map manager; set by its controller for the library's life.
extern TkvQBMapManager* QBMapManager;
