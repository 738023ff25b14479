/*
 * Implements the host's side of the plug-in interfaces: lists, templates, stored plug-in objects,
 * documents, units and SQL. TIQLHostServices makes one TkvHostWindows and shares it with the list
 * manager and the template manager, so a window callback set there reaches all three, and one left
 * unset makes its call do nothing or report failure. List calls look up a cached list in
 * kvgListRegistry and give members out as IkvListMember. Template calls go through FindTemplate,
 * and each one that changes a record sends an event afterwards.
 */
#include "kvIntfImpl.h"

#include "ClassMetadata.h"
#include "kvAssert.h"
#include "kvDMSalesTaxFactory.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvStoreBatch.h"
#include "kvuiDialogService.h"
#include "kvuiWebGateway.h"
#include "qlboListMember.h"
#include "qlboMeasure.h"
#include "qlboObject.h"
#include "qlboPluginDataStore.h"
#include "qlboServices.h"
#include "qlboTemplateItem.h"
#include "qlboUser.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The registered list of that name, or null.
TkvCachedList* FindList(const QString& aListName)
{
    return kvgListRegistry ? kvgListRegistry->FindList(aListName) : nullptr;
}

// The registered list of that name; an assertion failure when there is none.
TkvCachedList* ListOrFail(const QString& aListName)
{
    TkvCachedList* list = FindList(aListName);
    kvAssert(list, QStringLiteral("There is no list named \"%1\"").arg(aListName));
    return list;
}

TkvCachedList* ListAt(qint32 aIndex)
{
    // A missing registry or an index outside 0 to ListCount() - 1 gives null, which
    // ListNameForIndex and ListTypeForIndex turn into an empty name and ltUnknown.
    if (!kvgListRegistry || aIndex < 0 || aIndex >= kvgListRegistry->ListCount())
        return nullptr;
    return kvgListRegistry->Lists(aIndex);
}

TkvIntfPtr<IkvListMember> AsListMember(TPersistentObject* aMember)
{
    // A null member becomes an empty interface pointer, so the Retrieve methods can pass a failed
    // look-up straight through.
    return aMember ? qlQueryBo<IkvListMember>(aMember) : TkvIntfPtr<IkvListMember>();
}

// Fills aStrings from a temporary measure of that class.
void FillFromMeasure(const char* aMeasureClass, QStringList& aStrings, bool aAbbreviations)
{
    const auto object = TPersistentObject::Create(QString::fromLatin1(aMeasureClass));
    auto* measure = dynamic_cast<TQLboMeasure*>(object.Get());
    // The class is created by name, so a wrong name or a class of another kind shows up only here,
    // as a null cast.
    kvAssert(measure, QStringLiteral("%1 is not a measure").arg(QString::fromLatin1(aMeasureClass)));
    if (aAbbreviations)
        measure->GetUnitAbbreviations(aStrings);
    else
        measure->GetUnitNames(aStrings);
}

// The list's members, refreshed, as (unique name, id) in name order.
std::vector<std::pair<QString, QString>> MembersByName(TkvCachedList* aList)
{
    aList->Refresh(false, 45);
    QStringList ids;
    QStringList names;
    // Names and IDs come from two calls and are paired by position below. Both calls must
    // therefore get the same flags, or a name would end up beside another member's ID.
    aList->GetIDs(ids, true, false);
    aList->GetUniqueListNames(names, true, false);
    std::vector<std::pair<QString, QString>> members;
    members.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size() && i < ids.size(); ++i)
        members.emplace_back(names.at(i), ids.at(i));
    // The same order as the sales taxes and the template names; members with identical names keep
    // the order the list gave them.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return kvNameLess(a.first, b.first); });
    return members;
}

// Gives a stored document as the interface asked for. An empty ID returns null without asking the
// database, and an ID that is not found also gives null, so callers have one case to check.
template <class TIntf>
TkvIntfPtr<TIntf> RetrieveDocument(const char* aClass, const QString& aId)
{
    if (aId.isEmpty())
        return {};
    const auto document = TPersistentObject::Retrieve(QString::fromLatin1(aClass), aId, qlBroker());
    return document ? qlQueryBo<TIntf>(document.Get()) : TkvIntfPtr<TIntf>();
}

bool HoldsNul(const QString& aText)
{
    return aText.contains(QChar(u'\0'));
}

// The template of that plug-in and name. No text with a NUL character can
// be stored, so such a plug-in ID or name finds none without asking the
// database, and cannot make a new record either.
TObjectRef<TQLboTemplateItem> FindTemplate(const QString& aPluginID, const QString& aTemplateName,
                                           bool aCreate = false)
{
    if (!HoldsNul(aPluginID) && !HoldsNul(aTemplateName))
        return TQLboTemplateItem::Find(aPluginID, aTemplateName, aCreate);
    // A look-up can answer that nothing was found, but SaveTemplate uses the created record
    // without a null check, so creation has to throw instead.
    if (aCreate)
        throw EkvError(QStringLiteral("A template's plug-in ID or name cannot hold a NUL character."));
    return {};
}

} // namespace

// ---------------------------------------------------------------------------
// TIQLListManager

TIQLListManager::TIQLListManager(std::shared_ptr<TkvHostWindows> aWindows) : FWindows(std::move(aWindows)) {}

void TIQLListManager::BrowseList(const QString& AListID, bool aModal)
{
    // Window callbacks are optional; with none set, the call returns without showing anything.
    if (FWindows->BrowseList)
        FWindows->BrowseList(AListID, aModal);
}

void TIQLListManager::CloneListTable(const QString& AListID, MemTable* aTable, bool aActiveOnly,
                                     const QStringList& aIDs)
{
    kvAssert(aTable, QStringLiteral("CloneListTable needs a memory table"));
    TkvCachedList* list = ListOrFail(AListID);
    // Refreshed before copying, so that the plug-in's table starts from the list's current
    // members.
    list->Refresh(false, 45);
    list->CloneCursor(*aTable, aActiveOnly, aIDs);
}

bool TIQLListManager::AddListMember(const QString& AListID, const QString& AUniqueListMemberName, bool AQuickAddOK)
{
    // An empty name means there is nothing to add and counts as success, without asking any
    // window.
    if (AUniqueListMemberName.isEmpty())
        return true;
    // Without a callback the answer is false, as if the member had not been added.
    return FWindows->ItemNotInList && FWindows->ItemNotInList(AListID, AUniqueListMemberName, AQuickAddOK);
}

TkvIntfPtr<IkvListMember> TIQLListManager::CreateNewListMember(const QString& AListID)
{
    TkvCachedList* list = ListOrFail(AListID);
    // The list itself names the class of its members, so one method serves every list; a list
    // without a class cannot make members this way.
    const QString className = list->InstantObjectClassName();
    kvAssert(!className.isEmpty(), QStringLiteral("The list \"%1\" has no member class").arg(AListID));
    const auto object = TPersistentObject::Create(className);
    auto* member = dynamic_cast<TQLboListMember*>(object.Get());
    kvAssert(member, QStringLiteral("%1 is not a list member").arg(className));
    member->SetUniqueListName(QString());
    // Takes the list's own name rather than the text the caller passed. The member is not stored
    // here: that is left to the caller.
    member->SetListID(list->ListName());
    return AsListMember(member);
}

// Shared by deleting and editing, which use the result without a null check; an unknown list and
// an unknown member both end in an assertion failure.
TObjectRef<TQLboListMember> TIQLListManager::RetrieveMemberOrFail(const QString& AListID,
                                                                  const QString& AUniqueListMemberName)
{
    auto member = ListOrFail(AListID)->RetrieveListMemberByName(AUniqueListMemberName);
    kvAssert(member, QStringLiteral("Failed to retrieve list member ") + AUniqueListMemberName);
    return member;
}

void TIQLListManager::DeleteListMemberByName(const QString& AListID, const QString& AUniqueListMemberName)
{
    RetrieveMemberOrFail(AListID, AUniqueListMemberName)->Dispose();
}

void TIQLListManager::EditListMemberByName(const QString& AListID, const QString& AUniqueListMemberName)
{
    // Looked up before the callback is checked, so a wrong name fails even when no editing window
    // is set.
    const auto member = RetrieveMemberOrFail(AListID, AUniqueListMemberName);
    if (FWindows->EditListMember)
        FWindows->EditListMember(member.Get());
}

void TIQLListManager::GetIDs(const QString& AListID, QStringList& aStrings, bool aWithNames)
{
    aStrings.clear();
    // The order is by name even when only IDs are returned. A member named Oak with ID 7 gives
    // "7=Oak" with names and "7" without.
    for (const auto& [name, id] : MembersByName(ListOrFail(AListID)))
        aStrings.append(aWithNames ? id + QLatin1Char('=') + name : id);
}

void TIQLListManager::GetUniqueListNames(const QString& AListID, QStringList& aStrings, bool aWithIDs)
{
    aStrings.clear();
    // The mirror of GetIDs: the same member gives "Oak=7" with IDs and "Oak" without.
    for (const auto& [name, id] : MembersByName(ListOrFail(AListID)))
        aStrings.append(aWithIDs ? name + QLatin1Char('=') + id : name);
}

void TIQLListManager::GetRegisteredListNames(QStringList& aStrings, bool APluralNames, bool AItemsOnly)
{
    aStrings.clear();
    // Without a registry ListCount() is 0 and the loop does not run, so ListAt gets only valid
    // indexes here.
    for (qint32 i = 0; i < ListCount(); ++i) {
        const TkvCachedList* list = ListAt(i);
        if (AItemsOnly) {
            // A list whose member class is unknown is left out too, since it cannot be shown to
            // hold items.
            const TClassMetadata* memberClass = list->InstantObjectClass();
            if (!memberClass || !memberClass->IsA(QStringLiteral("TQLboItem")))
                continue;
        }
        // These are display names; ListIDForListName leads from a display name back to the list's
        // own name.
        aStrings.append(APluralNames ? list->DisplayNamePlural() : list->DisplayNameSingular());
    }
}

qint32 TIQLListManager::ListCount()
{
    return kvgListRegistry ? kvgListRegistry->ListCount() : 0;
}

QString TIQLListManager::ListNameForIndex(qint32 aIndex)
{
    const TkvCachedList* list = ListAt(aIndex);
    return list ? list->ListName() : QString();
}

TkvListType TIQLListManager::ListTypeForIndex(qint32 aIndex)
{
    const TkvCachedList* list = ListAt(aIndex);
    return list ? list->ListType() : ltUnknown;
}

QString TIQLListManager::ListSingularNameForID(const QString& AListID)
{
    // An unknown ID gives an empty text here and in the plural version, unlike the member methods,
    // where it is an assertion failure.
    const TkvCachedList* list = FindList(AListID);
    return list ? list->DisplayNameSingular() : QString();
}

QString TIQLListManager::ListPluralNameForID(const QString& AListID)
{
    const TkvCachedList* list = FindList(AListID);
    return list ? list->DisplayNamePlural() : QString();
}

QString TIQLListManager::ListIDForListName(const QString& AListName)
{
    const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindListByDisplayName(AListName) : nullptr;
    return list ? list->ListName() : QString();
}

void TIQLListManager::RegisterList(const QString& AListName, const QString& ASingularName, const QString& APluralName,
                                   TkvListType AListType, const QString& ACategory, const QString& aPluginID,
                                   const QImage& AGlyph, bool AShowInItemsMenu, const QString& AEditorPluginName,
                                   qint32 AHelpContext)
{
    kvAssert(kvgListRegistry, QStringLiteral("The list registry has not started"));
    kvgListRegistry->RegisterList(AListName, ASingularName, APluralName, AListType, ACategory, {}, aPluginID, AGlyph,
                                  AShowInItemsMenu, AEditorPluginName, AHelpContext);
}

TkvIntfPtr<IkvListMember> TIQLListManager::RetrieveItemByID(const QString& AListID, const QString& aListMemberID)
{
    // An unknown list is an assertion failure, but an unknown member just gives an empty pointer;
    // the look-up by name behaves alike.
    return AsListMember(ListOrFail(AListID)->RetrieveListMemberByID(aListMemberID).Get());
}

TkvIntfPtr<IkvListMember> TIQLListManager::RetrieveItemByAcctLinkID(const QString& AListID,
                                                                    const QString& aAcctLinkID)
{
    // Looked up before the link is tested, so a wrong list name fails even with an empty link.
    TkvCachedList* list = ListOrFail(AListID);
    // Every member never linked has an empty link: none of them is meant.
    if (aAcctLinkID.isEmpty())
        return {};
    return AsListMember(list->RetrieveListMemberByAcctLinkID(aAcctLinkID).Get());
}

TkvIntfPtr<IkvListMember> TIQLListManager::RetrieveItemByName(const QString& AListID,
                                                              const QString& AUniqueListMemberName)
{
    return AsListMember(ListOrFail(AListID)->RetrieveListMemberByName(AUniqueListMemberName).Get());
}

namespace {

// A plug-in's batch of stores: the host's batch behind an interface.
class TIQLStoreBatch final : public TkvInterfacedObject<IQLStoreBatch>
{
public:
    // Nothing in this class commits by itself; a batch released without this call is left to the
    // destructor of TkvStoreBatch.
    void Commit() override { fBatch.Commit(); }

private:
    TkvStoreBatch fBatch;
};

} // namespace

TkvIntfPtr<IQLStoreBatch> TIQLListManager::BeginStoreBatch()
{
    // Each call starts a batch of its own, which lives as long as the plug-in holds the interface.
    return TkvIntfPtr<IQLStoreBatch>(new TIQLStoreBatch);
}

// ---------------------------------------------------------------------------
// TIkvTemplateManager

TIkvTemplateManager::TIkvTemplateManager(std::shared_ptr<TkvHostWindows> aWindows) : FWindows(std::move(aWindows))
{
}

bool TIkvTemplateManager::SaveTemplate(const QString& aPluginID, const QString& aTemplateName,
                                       const QString& aTemplateData, bool aQuiet)
{
    // Asks for the record to be made when it is missing, so a new and an existing template take
    // the same path from here on.
    const auto item = FindTemplate(aPluginID, aTemplateName, true);
    // A count of 0 marks a record that was just made and needs no question; from 1 on, it has been
    // stored before. With aQuiet an existing template is overwritten without asking, and the
    // dialog service is not needed.
    if (item->UpdateCount() >= 1 && !aQuiet) {
        kvAssert(DialogService, QStringLiteral("The dialog service has not started"));
        // Any answer but Yes returns false before the data is set, so the existing template stays
        // unchanged.
        if (DialogService->MessageDlg(QStringLiteral("This template exists already.  Overwrite it?"), mtWarning,
                                      mbYes | mbNo)
            != mrYes)
            return false;
    }
    item->SetTemplateData(aTemplateData);
    // Stored before the event goes out, so that a listener reading the database finds the new
    // data.
    item->Store();
    // Told like a rename: the lists of templates, here and at the other
    // stations, follow.
    kvEventDispatcher->SendEvent(kvecObjectStored, static_cast<const TPersistentObject*>(item.Get()));
    return true;
}

void TIkvTemplateManager::LoadTemplate(const QString& aPluginID, const QString& aTemplateName,
                                       QString& aTemplateData)
{
    // Cleared first, so a template that is not found leaves an empty text rather than the caller's
    // old one.
    aTemplateData.clear();
    const auto item = FindTemplate(aPluginID, aTemplateName);
    if (!item)
        return;
    item->Refresh();
    aTemplateData = item->TemplateData();
}

void TIkvTemplateManager::RenameTemplate(const QString& aPluginID, const QString& aTemplateName,
                                         const QString& aNewName)
{
    const auto item = FindTemplate(aPluginID, aTemplateName);
    // Renaming a missing template is an assertion failure, while loading or deleting one returns
    // quietly.
    kvAssert(item, QStringLiteral("There is no template named \"%1\"").arg(aTemplateName));
    // Two templates of one name: the look-ups would reach only one of them.
    const auto clash = FindTemplate(aPluginID, aNewName);
    // Comparing IDs lets a template keep its name: renaming "Door" to "Door" finds the record
    // itself, which is no clash.
    if (clash && clash->Id() != item->Id())
        throw EkvError(QStringLiteral("A template named \"%1\" exists already.").arg(aNewName));
    item->SetTemplateName(aNewName);
    item->Store();
    kvEventDispatcher->SendEvent(kvecObjectStored, static_cast<const TPersistentObject*>(item.Get()));
}

void TIkvTemplateManager::DeleteTemplate(const QString& aPluginID, const QString& aTemplateName)
{
    const auto item = FindTemplate(aPluginID, aTemplateName);
    if (!item)
        return;
    item->Dispose();
    // The local reference still holds the object after Dispose, so it can be passed along with the
    // event.
    kvEventDispatcher->SendEvent(kvecObjectDisposed, static_cast<const TPersistentObject*>(item.Get()));
}

void TIkvTemplateManager::GetTemplateNames(const QString& aPluginID, QStringList& aStrings)
{
    aStrings.clear();
    // No stored plug-in ID holds a NUL character, so the empty list is already the right answer
    // and the query is skipped.
    if (HoldsNul(aPluginID))
        return;
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT TemplateName FROM Templates WHERE "
                                                             "PluginID=:PluginID"),
                                              {{QStringLiteral("PluginID"), aPluginID}});
    while (q.next())
        aStrings.append(q.value(0).toString());
    // The query has no ORDER BY; the order comes from this sort alone.
    std::sort(aStrings.begin(), aStrings.end(), kvNameLess);
}

void TIkvTemplateManager::ManageTemplates(const QString& aPluginID)
{
    // Passes this manager along, so the window can work on the templates through the same methods.
    if (FWindows->ManageTemplates)
        FWindows->ManageTemplates(aPluginID, this);
}

// ---------------------------------------------------------------------------
// TIQLHostServices

TIQLHostServices::TIQLHostServices(TkvHostModuleLink* aHostModule)
    : FWindows(std::make_shared<TkvHostWindows>()),
      FListManager(new TIQLListManager(FWindows)),
      FTemplateManager(new TIkvTemplateManager(FWindows)),
      FHostModule(aHostModule)
{
}

TIQLHostServices::~TIQLHostServices() = default;

// Fills the table with every document that is not archived; AcctLinkID is a column of the result,
// not a filter.
void TIQLHostServices::GetFinDocsAsMemTableForAcctLink(MemTable* AkbmMemTablePointer)
{
    kvAssert(AkbmMemTablePointer, QStringLiteral("GetFinDocsAsMemTableForAcctLink needs a memory table"));
    TBroker* broker = qlBroker();
    kvAssert(broker, QStringLiteral("There is no database connection"));
    // The left joins keep documents that have no customer or no status, with NULL in those
    // columns. Date and Description are quoted by the broker because such names can clash with an
    // engine's own words. The third placeholder names a column that is NULL in each row, and the
    // cast gives it a text type.
    const QString sql =
        QStringLiteral("SELECT f.Id, f.AcctLinkID, f.Number, f.Class, f.%1, js.UniqueListName AS Status, "
                       "c.UniqueListName AS Customer, f.%2, CAST(NULL AS VARCHAR(50)) AS %3 "
                       "FROM FinDocs f "
                       "LEFT JOIN Customers c ON c.Id = f.CustomerId "
                       "LEFT JOIN JobStatusFlags js ON js.Id = f.StatusId "
                       "WHERE f.Archived = :Archived")
            .arg(broker->QuoteIdentifier(QStringLiteral("Date")),
                 broker->QuoteIdentifier(QStringLiteral("Description")),
                 broker->Identifier(QStringLiteral("Action")));
    // The broker supplies the value for false, so the query does not depend on how an engine
    // represents booleans.
    kvgSqlTunnel->kvSQLtoMemTable(sql, *AkbmMemTablePointer, nullptr,
                                  {{QStringLiteral("Archived"), broker->BindBoolean(false)}});
}

void TIQLHostServices::LoadMemTableWithSalesTaxes(MemTable* AkbmMemTablePointer)
{
    kvAssert(AkbmMemTablePointer, QStringLiteral("LoadMemTableWithSalesTaxes needs a memory table"));
    // The factory exists only while the editing library is started, so a call before or after that
    // stops here.
    kvAssert(DMSalesTaxFactory, QStringLiteral("The sales-tax factory has not started"));
    // Plug-ins get the "[No Tax]" row every time, recognisable by its empty ID.
    DMSalesTaxFactory->LoadMemTableWithSalesTaxes(*AkbmMemTablePointer, true);
}

TkvIntfPtr<IQLSettings> TIQLHostServices::GetSettings()
{
    return kvgSettings;
}

// The six unit methods differ only in class and flag: one dimension asks the distance measure, two
// the area measure and three the cubic measure, with true for abbreviations and false for full
// names.
void TIQLHostServices::GetValidOneDimensionalUnitAbbreviations(QStringList& aStrings)
{
    FillFromMeasure("TQLboDistanceMeasure", aStrings, true);
}

void TIQLHostServices::GetValidOneDimensionalUnitNames(QStringList& aStrings)
{
    FillFromMeasure("TQLboDistanceMeasure", aStrings, false);
}

void TIQLHostServices::GetValidTwoDimensionalUnitAbbreviations(QStringList& aStrings)
{
    FillFromMeasure("TQLboAreaMeasure", aStrings, true);
}

void TIQLHostServices::GetValidTwoDimensionalUnitNames(QStringList& aStrings)
{
    FillFromMeasure("TQLboAreaMeasure", aStrings, false);
}

void TIQLHostServices::GetValidThreeDimensionalUnitAbbreviations(QStringList& aStrings)
{
    FillFromMeasure("TQLboCubicMeasure", aStrings, true);
}

void TIQLHostServices::GetValidThreeDimensionalUnitNames(QStringList& aStrings)
{
    FillFromMeasure("TQLboCubicMeasure", aStrings, false);
}

void TIQLHostServices::GetValidTimeUnitNames(QStringList& aStrings)
{
    // Replaces whatever the list held; the order is fixed as hours, minutes, seconds.
    aStrings = {kvGetTimeUnitName(euHours), kvGetTimeUnitName(euMinutes), kvGetTimeUnitName(euSeconds)};
}

TkvIntfPtr<IkvSystemSettings> TIQLHostServices::GetSystemSettings()
{
    return qlLoadedSystemSettings();
}

QString TIQLHostServices::GetPluginCaption(const QString& aPluginName)
{
    return FHostModule ? FHostModule->PluginCaption(aPluginName) : QString();
}

// Runs the query and gives back its rows in a memory table that the caller owns. Values belong in
// AParams, by name, rather than in the SQL text.
std::unique_ptr<MemTable> TIQLHostServices::kvCreateQuery(const QString& ASQL, const QVariantMap& AParams)
{
    auto table = std::make_unique<MemTable>();
    kvgSqlTunnel->kvSQLtoMemTable(ASQL, *table, nullptr, AParams);
    return table;
}

void TIQLHostServices::kvExecuteQuery(const QString& ASQL, const QVariantMap& AParams)
{
    kvgSqlTunnel->kvExecuteQuery(ASQL, AParams);
}

void TIQLHostServices::GetRegisteredPricingPluginNames(QStringList& aStrings)
{
    // Cleared first, so the result is empty when there is no host module or no module manager.
    aStrings.clear();
    const TkvModuleManager* manager = FHostModule ? FHostModule->ModuleManager() : nullptr;
    // Plug-ins are picked by the interface they support, not by name or category.
    if (manager)
        aStrings = manager->PluginNamesSupporting(IkvPricingPlugin::IID);
}

void TIQLHostServices::GoToURL(const QString& aUrl)
{
    if (WebGate)
        WebGate->SurfTo(aUrl);
}

void TIQLHostServices::RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID,
                                            TkvRootMenu ARootMenu, const QString& AMenuCaption,
                                            const QString& ACategory, const QImage& AMenuBitmap,
                                            const QImage& aCategoryBitmap)
{
    // Without a host module the registration is dropped silently.
    if (FHostModule)
        FHostModule->RegisterVisualPlugin(aPluginName, aPluginID, ARootMenu, AMenuCaption, ACategory, AMenuBitmap,
                                          aCategoryBitmap);
}

TkvIntfPtr<IkvJob> TIQLHostServices::RetrieveJobById(const QString& aId)
{
    return RetrieveDocument<IkvJob>("TQLboJob", aId);
}

TkvIntfPtr<IkvEstimate> TIQLHostServices::RetrieveEstimateById(const QString& aId)
{
    return RetrieveDocument<IkvEstimate>("TQLboEstimate", aId);
}

// Rebuilds the object from the XML that StorePluginObject saved under the same pair of IDs, or
// returns null when there is no such row.
TPersistentObject* TIQLHostServices::RetrievePluginObject(const QString& aPluginID, const QString& aUniqueID)
{
    const auto row = TQLboPluginDataStore::Find(aPluginID, aUniqueID);
    if (!row)
        return nullptr;
    // Detach gives up the local reference, so the object outlives this call and the caller becomes
    // responsible for it.
    return kvXMLToInstantObject(row->Data()).Detach();
}

bool TIQLHostServices::DeletePluginObject(const QString& aPluginID, const QString& aUniqueID)
{
    // False tells the caller that there was nothing to delete; it is not an error.
    const auto row = TQLboPluginDataStore::Find(aPluginID, aUniqueID);
    if (!row)
        return false;
    row->Dispose();
    return true;
}

void TIQLHostServices::ShowMeModal(IHYVisualPlugin*) {}

void TIQLHostServices::StorePluginObject(const QString& aPluginID, const QString& aUniqueID,
                                         TPersistentObject* aPluginObject)
{
    kvAssert(aPluginObject, QStringLiteral("StorePluginObject needs an object"));
    // The row is made when it is missing, so storing again under the same two IDs replaces the
    // earlier object instead of adding a second one.
    const auto row = TQLboPluginDataStore::Find(aPluginID, aUniqueID, true);
    row->SetData(kvInstantObjectToXML(aPluginObject));
    row->Store();
}

void TIQLHostServices::ShowHardNumbers(IkvHardNumbers* aHardNumbers)
{
    if (FWindows->ShowHardNumbers)
        FWindows->ShowHardNumbers(aHardNumbers);
}

TkvUserPermissionLevel TIQLHostServices::UserPermissionLevel()
{
    // FLoggedInUser, when set, takes the place of the global LoggedInUser(). With nobody logged
    // in, the level is plGeneralUser.
    const TQLboUser* user = FLoggedInUser ? FLoggedInUser() : LoggedInUser();
    return user ? user->PermissionLevel() : plGeneralUser;
}
