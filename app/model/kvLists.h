#pragma once

// The registry of named lists and their in-memory caches. Every lookup of a
// list member by unique name, Id or accounting-link Id goes through a cached
// list; each cache is loaded by the first read after the login (every
// accessor loads it, so no caller has to), dropped at logout, and kept
// current by the object events: a store (1002) fetches only the rows
// modified since the last refresh (less a safety window), a dispose (1007)
// drops the row without a query.

#include "MemTable.h"
#include "PersistentObject.h"
#include "kvObject.h"
#include "kvTypes.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TClassMetadata;
class TQLboListMember;

struct TkvDisplayFieldMap
{
    QString FieldName;
    QString DisplayName;
};
using TkvDisplayFieldMapArray = std::vector<TkvDisplayFieldMap>;

enum TkvImpExpType : int { ietXML, ietCSV, ietXLS };

// The outcome of a list's last full load.
enum TkvListError : int { leNone, leDuplicateUNLs, leUnknown };

class TkvCachedList : public TkvObject
{
public:
    TkvCachedList(const QString& AName, const QString& ADisplayNameSingular, const QString& ADisplayNamePlural,
                  TkvListType AListType, const QString& ACategory, const TkvDisplayFieldMapArray& AColumns,
                  const QString& aPluginID, const QImage& aGlyph, bool AShowInItemsMenu,
                  const QString& aListMemberEditorPluginName, qint32 aHelpContext);
    ~TkvCachedList() override;

    const QString& ListName() const { return FListName; }
    const QString& DisplayNameSingular() const { return FDisplayNameSingular; }
    const QString& DisplayNamePlural() const { return FDisplayNamePlural; }
    TkvListType ListType() const { return FListType; }
    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& aValue) { FCategory = aValue; }
    const TkvDisplayFieldMapArray& DisplayFieldMapArray() const { return FDisplayFieldMapArray; }
    const QStringList& PluginIDList() const { return fPluginIDList; }
    void AddPluginID(const QString& aPluginID) { fPluginIDList.append(aPluginID); }
    const QImage& MenuBitmap() const { return FMenuBitmap; }
    void ClearMenuBitmap() { FMenuBitmap = QImage(); }
    bool ShowInItemsMenu() const { return FShowInItemsMenu; }
    const QString& ListMemberEditorPluginName() const { return FListMemberEditorPluginName; }
    qint32 HelpContext() const { return fHelpContext; }
    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool aValue) { FAutoRefresh = aValue; }
    bool MarkedForRefreshment() const { return FMarkedForRefreshment; }
    void SetMarkedForRefreshment(bool aValue) { FMarkedForRefreshment = aValue; }
    TkvListError ErrorLoadingList() const { return fErrorLoadingList; }
    QDateTime LastRefreshed() const { return fLastRefreshed; }

    // The member class of a list type (empty for ltUnknown).
    static QString InstantObjectClassNameFor(TkvListType aListType);
    QString InstantObjectClassName() const { return InstantObjectClassNameFor(FListType); }
    // Whether the members of a list of that type have mailing addresses
    // (customers and vendors): the lists that print mailing labels.
    static bool HasMailingLabels(TkvListType aListType) { return aListType == ltCustomer || aListType == ltVendor; }
    // The class in the live model, or null.
    const TClassMetadata* InstantObjectClass() const;
    // The member class's table; an assertion fails when the class is unknown
    // or not stored.
    QString InstantTableName() const;

    // A full load when there is no cache, when asked, or when marked;
    // otherwise the rows modified less than aSeconds before the last refresh
    // and later. Errors of a full load are kept in ErrorLoadingList; errors
    // of an incremental refresh are raised.
    void Refresh(bool aCompleteReload, qint32 aSeconds = 45);
    bool IsLoaded() const { return FCachedListTable != nullptr; }
    void Clear();
    // Whether a read of the cache loads the list when it has none or it is
    // marked for refreshment (and a database is open); off after a logout,
    // when the reads answer from the cache alone.
    bool LoadOnUse() const { return fLoadOnUse; }
    void SetLoadOnUse(bool aValue) { fLoadOnUse = aValue; }

    // Lookups in the cache (exact, case-sensitive); empty when none.
    QString ListMemberIDForName(const QString& aUniqueListName) const;
    QString ListMemberIDForAcctLinkID(const QString& aAcctLinkID) const;
    // The member read from the database (refreshed when it was in memory);
    // null when it does not exist or the class is unknown.
    TObjectRef<TQLboListMember> RetrieveListMemberByID(const QString& aID) const;
    TObjectRef<TQLboListMember> RetrieveListMemberByName(const QString& aUniqueListName) const;
    TObjectRef<TQLboListMember> RetrieveListMemberByAcctLinkID(const QString& aAcctLinkID) const;
    // Whether another member (not aIDToExclude) has that unique name.
    bool UniqueListNameExists(const QString& aUniqueListName, const QString& aIDToExclude = QString()) const;
    // In unique-name order: each Id, or "Id=UniqueListName".
    void GetIDs(QStringList& aStrings, bool aClearList, bool aUNLsAsValues) const;
    // In unique-name order: each unique name, or "UniqueListName=Id".
    void GetUniqueListNames(QStringList& aStrings, bool aClearList, bool aIDsAsValues) const;
    bool HasAtLeastOneCategory() const;

    // The cache's columns: Class, ID, Active, Category, UniqueListName,
    // AcctLinkID, then the list's own columns.
    QStringList CacheColumns() const;
    qint32 CachedRowCount() const;
    // The cached value of a member's column (null when there is none).
    QVariant CachedValue(const QString& aID, const QString& aColumn) const;

    // A new memory table, owned by the caller, with the cache's columns,
    // indexes ("ID", "UniqueListName", "AcctLinkID") and rows, in unique-name
    // order.
    std::unique_ptr<MemTable> CreateDataSet() const;
    // Refills ACursor from the cache: all members, or with AActiveOnly the
    // active ones plus those whose Ids are listed; index "UniqueListName".
    void CloneCursor(MemTable& ACursor, bool AActiveOnly, const QStringList& AIDs) const;
    void FilterCachedCursor(MemTable& ACursor, bool AActiveOnly, const QStringList& AIDs) const;

    // Deletes every member of the list in one transaction and drops the
    // cache. Members whose parts or references live in other tables (notes,
    // file attachments) are deleted with them through the persistence layer
    // (their observers hear of it); the rest with one statement, unheard.
    // Nothing unless aAreYouSure.
    void DisposeAllItemsInList(bool aAreYouSure);
    // Writes the listed members (missing ones skipped): XML as
    // <qlItems ListID="..."> around each member's XML, CSV as one header
    // line and one line per member. XLS writes nothing. Returns whether a
    // file was written.
    bool ExportItems(const QStringList& aIDList, const QString& aFileName, TkvImpExpType aImpExpType) const;

    // The SQL of a full load (":ListID" bound to the list name).
    QString LoadQuery() const;
    // Rows read by the last refresh and queries the cache has run: what a
    // refresh cost.
    qint32 LastRefreshRowCount() const { return fLastRefreshRowCount; }
    qint32 QueryCount() const { return fQueryCount; }

    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    // Whether objects of that class keep parts or references outside their
    // own row.
    static bool HasOutOfRowParts(const QString& aClassName);
    struct TCache;
    // The cache, read first when there is none or it is marked and a
    // database is open.
    const TCache* Cache() const;
    void LoadAll();
    void RefreshIncrementally(qint32 aSeconds);
    void DropRow(const QString& aID);

    QString FListName;
    QString FDisplayNameSingular;
    QString FDisplayNamePlural;
    TkvListType FListType;
    QString FCategory;
    TkvDisplayFieldMapArray FDisplayFieldMapArray;
    QStringList fPluginIDList;
    QImage FMenuBitmap;
    bool FShowInItemsMenu;
    QString FListMemberEditorPluginName;
    qint32 fHelpContext;
    bool FAutoRefresh = true;
    std::unique_ptr<TCache> FCachedListTable;
    QDateTime fLastRefreshed;
    bool FMarkedForRefreshment = false;
    TkvListError fErrorLoadingList = leNone;
    qint32 fLastRefreshRowCount = 0;
    qint32 fQueryCount = 0;
    bool fLoadOnUse = true;
};

class TkvListRegistry : public TkvObject
{
public:
    TkvListRegistry();
    ~TkvListRegistry() override;

    // A second registration of a name only clears its category and glyph and
    // records the plug-in Id.
    TkvCachedList* RegisterList(const QString& AName, const QString& ADisplayNameSingular,
                                const QString& ADisplayNamePlural, TkvListType AListType, const QString& ACategory,
                                const TkvDisplayFieldMapArray& AColumns, const QString& aPluginID = QString(),
                                const QImage& aGlyph = QImage(), bool AShowInItemsMenu = false,
                                const QString& aListMemberEditorPluginName = QString(), qint32 aHelpContext = 0);
    // The registry lets go of the list; whoever shares it keeps it.
    void UnRegisterList(const QString& AName);
    // Case-sensitive.
    TkvCachedList* FindList(const QString& AName) const;
    // The list, kept for the caller as long as it holds it, even once it is
    // unregistered (a window that shows it); null when none has that name.
    std::shared_ptr<TkvCachedList> ShareList(const QString& AName) const;
    // The first list whose singular, else plural caption matches in any case.
    TkvCachedList* FindListByDisplayName(const QString& ASingularOrPluralName) const;
    TkvListType ListTypeForListName(const QString& aListName) const;
    TkvCachedList* Lists(qint32 aIndex) const { return fCachedLists.at(size_t(aIndex)).get(); }
    qint32 ListCount() const { return qint32(fCachedLists.size()); }

    void MarkAllListsForRefreshment();
    // Refreshes every list; a list that fails is logged and the next goes on.
    void RefreshAllLists(bool aCompleteReload);
    void Clear();
    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool aValue);

    // While refreshes are held (the holds nest), a store does not refresh
    // its list at once: each list a store reached refreshes once when the
    // last hold is released (a failure is logged, as one on a store is).
    // Many stores in a row then cost one query per list.
    void HoldRefreshes();
    void ReleaseRefreshes();
    // Whether aList's refresh waits for the holds to end; if so, it is
    // remembered for then.
    bool DeferRefresh(const TkvCachedList* aList);

    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    void RegisterBuiltInLists();

    int fRefreshHolds = 0;
    QStringList fDeferredRefreshes;

    bool FAutoRefresh = true;
    bool fLoggedOut = false;
    std::vector<std::shared_ptr<TkvCachedList>> fCachedLists;
};

// Created by QuillaryModelInitialize, freed by QuillaryModelFinalize.
extern TkvListRegistry* kvgListRegistry;
