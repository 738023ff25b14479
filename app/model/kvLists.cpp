#include "kvLists.h"

#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "kvHelpContextIDs.h"
#include "kvListTypes.h"
#include "kvObjectXML.h"
#include "kvAssert.h"
#include "kvEvents.h"
#include "kvuiDMCodeSite.h"
#include "qlboErrors.h"
#include "qlboListMember.h"
#include "qlboServices.h"

#include <QFile>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>
#include <utility>

TkvListRegistry* kvgListRegistry = nullptr;

namespace {

// Positions of the fixed columns of every cache.
enum : int { colClass, colID, colActive, colCategory, colUniqueListName, colAcctLinkID, colFixedCount };

const QStringList& FixedColumns()
{
    static const QStringList columns{QStringLiteral("Class"), QStringLiteral("ID"), QStringLiteral("Active"),
                                     QStringLiteral("Category"), QStringLiteral("UniqueListName"),
                                     QStringLiteral("AcctLinkID")};
    return columns;
}

// Two members of one list with the same unique name.
class EDuplicateUniqueListName : public EQLboError
{
public:
    explicit EDuplicateUniqueListName(const QString& aName)
        : EQLboError(QStringLiteral("Key violation: the unique list name \"%1\" exists already").arg(aName))
    {
    }
};

bool AsBool(const QVariant& aValue)
{
    if (aValue.isNull())
        return false;
    if (aValue.metaType().id() == QMetaType::QString) {
        const QString s = aValue.toString();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
    }
    return aValue.toBool();
}

} // namespace

// The cache: rows in arrival order, found through hashes on the Id and on
// the unique name (both unique), so that a look-up and one changed row cost
// O(1); the unique-name order is sorted when a walk first needs it after a
// change.
struct TkvCachedList::TCache
{
    QStringList Columns;
    std::vector<QVariantList> Rows;
    QHash<QString, qint32> ById;
    QHash<QString, qint32> ByName;
    mutable std::vector<qint32> Order;
    mutable bool Ordered = true;

    // The rows in unique-name order.
    const std::vector<qint32>& InNameOrder() const
    {
        if (!Ordered) {
            Order.resize(Rows.size());
            std::iota(Order.begin(), Order.end(), 0);
            std::sort(Order.begin(), Order.end(), [this](qint32 aLeft, qint32 aRight) {
                return Rows[size_t(aLeft)].at(colUniqueListName).toString()
                    < Rows[size_t(aRight)].at(colUniqueListName).toString();
            });
            Ordered = true;
        }
        return Order;
    }

    QString IdOf(qint32 aRow) const { return Rows[size_t(aRow)].at(colID).toString(); }
    QString NameOf(qint32 aRow) const { return Rows[size_t(aRow)].at(colUniqueListName).toString(); }

    void ClearRows()
    {
        Rows.clear();
        ById.clear();
        ByName.clear();
        Order.clear();
        Ordered = true;
    }

    // Appends a row; a unique name or Id that exists already raises.
    void Append(QVariantList&& aValues)
    {
        const QString id = aValues.at(colID).toString();
        const QString name = aValues.at(colUniqueListName).toString();
        if (ByName.contains(name))
            throw EDuplicateUniqueListName(name);
        if (ById.contains(id))
            throw EDuplicateUniqueListName(name);
        const qint32 row = qint32(Rows.size());
        Rows.push_back(std::move(aValues));
        ById.insert(id, row);
        ByName.insert(name, row);
        Ordered = false;
    }

    // Overwrites a row; a unique name taken by another row raises.
    void Overwrite(qint32 aRow, QVariantList&& aValues)
    {
        const QString oldName = NameOf(aRow);
        const QString name = aValues.at(colUniqueListName).toString();
        if (name != oldName) {
            if (ByName.contains(name))
                throw EDuplicateUniqueListName(name);
            ByName.remove(oldName);
            ByName.insert(name, aRow);
            Ordered = false;
        }
        Rows[size_t(aRow)] = std::move(aValues);
    }

    // Removes a row by moving the last row into its place.
    void Remove(qint32 aRow)
    {
        ById.remove(IdOf(aRow));
        ByName.remove(NameOf(aRow));
        const qint32 last = qint32(Rows.size()) - 1;
        if (aRow != last) {
            Rows[size_t(aRow)] = std::move(Rows[size_t(last)]);
            ById[IdOf(aRow)] = aRow;
            ByName[NameOf(aRow)] = aRow;
        }
        Rows.pop_back();
        Ordered = false;
    }
};

// --- TkvCachedList

TkvCachedList::TkvCachedList(const QString& AName, const QString& ADisplayNameSingular,
                             const QString& ADisplayNamePlural, TkvListType AListType, const QString& ACategory,
                             const TkvDisplayFieldMapArray& AColumns, const QString& aPluginID, const QImage& aGlyph,
                             bool AShowInItemsMenu, const QString& aListMemberEditorPluginName, qint32 aHelpContext)
    : FListName(AName)
    , FDisplayNameSingular(ADisplayNameSingular)
    , FDisplayNamePlural(ADisplayNamePlural)
    , FListType(AListType)
    , FCategory(ACategory)
    , FMenuBitmap(aGlyph)
    , FShowInItemsMenu(AShowInItemsMenu)
    , FListMemberEditorPluginName(aListMemberEditorPluginName)
    , fHelpContext(aHelpContext)
{
    ObserveOnly({kvecObjectStored, kvecObjectDisposed});
    if (!aPluginID.isEmpty())
        fPluginIDList.append(aPluginID);
    const bool hasName = std::any_of(AColumns.begin(), AColumns.end(), [](const TkvDisplayFieldMap& m) {
        return m.FieldName.compare(QLatin1String("UniqueListName"), Qt::CaseInsensitive) == 0;
    });
    if (!hasName)
        FDisplayFieldMapArray.push_back({QStringLiteral("UniqueListName"), QStringLiteral("Name")});
    FDisplayFieldMapArray.insert(FDisplayFieldMapArray.end(), AColumns.begin(), AColumns.end());
}

TkvCachedList::~TkvCachedList() = default;

QString TkvCachedList::InstantObjectClassNameFor(TkvListType aListType)
{
    return kvListMemberClassName(aListType);
}

const TClassMetadata* TkvCachedList::InstantObjectClass() const
{
    const QString name = InstantObjectClassName();
    return name.isEmpty() ? nullptr : TPersistentModel::Live()->FindClass(name);
}

QString TkvCachedList::InstantTableName() const
{
    const TClassMetadata* c = InstantObjectClass();
    kvAssert(c != nullptr, QStringLiteral("The list %1 has no member class").arg(FListName));
    kvAssert(c->IsStorable(), QStringLiteral("The member class %1 is not stored").arg(c->Name()));
    // The table that holds the list columns.
    QString table = c->AttributeTable(c->AttributeIndex(QStringLiteral("UniqueListName")));
    if (table.isEmpty())
        table = c->Layout().front().TableName;
    kvAssert(!table.isEmpty(), QStringLiteral("The member class %1 has no table").arg(c->Name()));
    return table;
}

QStringList TkvCachedList::CacheColumns() const
{
    QStringList columns = FixedColumns();
    for (const TkvDisplayFieldMap& m : FDisplayFieldMapArray)
        if (!columns.contains(m.FieldName, Qt::CaseInsensitive))
            columns << m.FieldName;
    return columns;
}

QString TkvCachedList::LoadQuery() const
{
    TBroker* broker = qlBroker();
    const auto ident = [broker](const QString& aName) { return broker ? broker->Identifier(aName) : aName; };
    QStringList select;
    for (const QString& column : CacheColumns())
        select << ident(column == QLatin1String("ID") ? QStringLiteral("Id") : column);
    return QStringLiteral("select %1 from %2 where %3=:ListID")
        .arg(select.join(QLatin1Char(',')), ident(InstantTableName()), ident(QStringLiteral("ListID")));
}

namespace {

QVariantList ReadRow(const QSqlQuery& aQuery, int aColumns)
{
    QVariantList row;
    row.reserve(aColumns);
    for (int i = 0; i < aColumns; ++i) {
        QVariant v = aQuery.value(i);
        switch (i) {
        case colActive:
            v = AsBool(v);
            break;
        case colClass: case colID: case colCategory: case colUniqueListName: case colAcctLinkID:
            v = v.isNull() ? QString() : v.toString();
            break;
        default:
            break;
        }
        row.append(std::move(v));
    }
    return row;
}

} // namespace

void TkvCachedList::LoadAll()
{
    fLastRefreshRowCount = 0;
    try {
        if (!FCachedListTable) {
            FCachedListTable = std::make_unique<TCache>();
            FCachedListTable->Columns = CacheColumns();
        }
        FCachedListTable->ClearRows();
        const QString sql = LoadQuery();
        ++fQueryCount;
        QSqlQuery q = qlCreateQuery(sql, {{QStringLiteral("ListID"), FListName}});
        const int columns = int(FCachedListTable->Columns.size());
        fErrorLoadingList = leNone;
        while (q.next()) {
            // A name held twice keeps its first member and is reported; the
            // members read after it are still loaded.
            try {
                FCachedListTable->Append(ReadRow(q, columns));
            } catch (const EDuplicateUniqueListName&) {
                fErrorLoadingList = leDuplicateUNLs;
            }
            ++fLastRefreshRowCount;
        }
    } catch (const EkvError&) {
        fErrorLoadingList = leUnknown;
    }
    FMarkedForRefreshment = false;
}

void TkvCachedList::RefreshIncrementally(qint32 aSeconds)
{
    TBroker* broker = qlBroker();
    const QDateTime since = fLastRefreshed.addSecs(-aSeconds);
    const QString sql = LoadQuery() + QStringLiteral(" and ModifiedDateTime>:LastModified");
    ++fQueryCount;
    QSqlQuery q = qlCreateQuery(sql, {{QStringLiteral("ListID"), FListName},
                                      {QStringLiteral("LastModified"),
                                       broker ? broker->BindDateTime(since) : QVariant(since)}});
    TCache& cache = *FCachedListTable;
    const int columns = int(cache.Columns.size());
    fLastRefreshRowCount = 0;
    while (q.next()) {
        QVariantList row = ReadRow(q, columns);
        ++fLastRefreshRowCount;
        const bool active = row.at(colActive).toBool();
        const auto it = cache.ById.constFind(row.at(colID).toString());
        try {
            if (it != cache.ById.cend())
                cache.Overwrite(it.value(), std::move(row));
            else
                cache.Append(std::move(row));
        } catch (const EDuplicateUniqueListName&) {
            // An inactive member whose name another member holds stays out
            // of the cache; an active one is an error.
            if (active)
                throw;
        }
    }
}

// A list is read when it is first used, not at the login: a shop's
// customers are read when a look-up, a browser, a report dialog or a
// plug-in first asks for them. Every read of the cache comes through here,
// so no caller has to load the list first; a list marked as stale is read
// again whole by the next read.
const TkvCachedList::TCache* TkvCachedList::Cache() const
{
    if (!FCachedListTable || FMarkedForRefreshment) {
        TBroker* broker = qlBroker();
        if (fLoadOnUse && broker && broker->IsConnected()) {
            // The cache is filled in place; to the caller the list is as it
            // was.
            const_cast<TkvCachedList*>(this)->Refresh(true);
        }
    }
    return FCachedListTable.get();
}

void TkvCachedList::Refresh(bool aCompleteReload, qint32 aSeconds)
{
    if (!FCachedListTable || aCompleteReload || FMarkedForRefreshment)
        LoadAll();
    else
        RefreshIncrementally(aSeconds);
    fLastRefreshed = qlServerNow();
}

void TkvCachedList::Clear()
{
    FCachedListTable.reset();
}

QString TkvCachedList::ListMemberIDForName(const QString& aUniqueListName) const
{
    const TCache* cache = Cache();
    if (!cache)
        return QString();
    const auto it = cache->ByName.constFind(aUniqueListName);
    return it == cache->ByName.cend() ? QString() : cache->IdOf(it.value());
}

QString TkvCachedList::ListMemberIDForAcctLinkID(const QString& aAcctLinkID) const
{
    const TCache* cache = Cache();
    if (!cache)
        return QString();
    // In unique-name order, as the index walk finds the first one.
    for (qint32 row : cache->InNameOrder())
        if (cache->Rows[size_t(row)].at(colAcctLinkID).toString() == aAcctLinkID)
            return cache->IdOf(row);
    return QString();
}

TObjectRef<TQLboListMember> TkvCachedList::RetrieveListMemberByID(const QString& aID) const
{
    const TClassMetadata* c = InstantObjectClass();
    if (!c || aID.isEmpty())
        return {};
    TObjectRef<TPersistentObject> obj = TPersistentObject::Retrieve(c->Name(), aID, qlBroker());
    if (!obj)
        return {};
    obj->Refresh();
    return TObjectRef<TQLboListMember>(dynamic_cast<TQLboListMember*>(obj.Get()));
}

TObjectRef<TQLboListMember> TkvCachedList::RetrieveListMemberByName(const QString& aUniqueListName) const
{
    return RetrieveListMemberByID(ListMemberIDForName(aUniqueListName));
}

TObjectRef<TQLboListMember> TkvCachedList::RetrieveListMemberByAcctLinkID(const QString& aAcctLinkID) const
{
    return RetrieveListMemberByID(ListMemberIDForAcctLinkID(aAcctLinkID));
}

bool TkvCachedList::UniqueListNameExists(const QString& aUniqueListName, const QString& aIDToExclude) const
{
    const TCache* cache = Cache();
    if (!cache)
        return false;
    const auto it = cache->ByName.constFind(aUniqueListName);
    if (it == cache->ByName.cend())
        return false;
    return aIDToExclude.isEmpty() || cache->IdOf(it.value()) != aIDToExclude;
}

void TkvCachedList::GetIDs(QStringList& aStrings, bool aClearList, bool aUNLsAsValues) const
{
    if (aClearList)
        aStrings.clear();
    const TCache* cache = Cache();
    if (!cache)
        return;
    for (qint32 row : cache->InNameOrder()) {
        const QString id = cache->IdOf(row);
        aStrings << (aUNLsAsValues ? id + QLatin1Char('=') + cache->NameOf(row) : id);
    }
}

void TkvCachedList::GetUniqueListNames(QStringList& aStrings, bool aClearList, bool aIDsAsValues) const
{
    if (aClearList)
        aStrings.clear();
    const TCache* cache = Cache();
    if (!cache)
        return;
    for (qint32 row : cache->InNameOrder())
        aStrings << (aIDsAsValues ? cache->NameOf(row) + QLatin1Char('=') + cache->IdOf(row) : cache->NameOf(row));
}

bool TkvCachedList::HasAtLeastOneCategory() const
{
    const TCache* cache = Cache();
    if (!cache)
        return false;
    return std::any_of(cache->Rows.begin(), cache->Rows.end(),
                       [](const QVariantList& r) { return !r.at(colCategory).toString().isEmpty(); });
}

qint32 TkvCachedList::CachedRowCount() const
{
    const TCache* cache = Cache();
    return cache ? qint32(cache->Rows.size()) : 0;
}

QVariant TkvCachedList::CachedValue(const QString& aID, const QString& aColumn) const
{
    const TCache* cache = Cache();
    if (!cache)
        return {};
    const auto it = cache->ById.constFind(aID);
    const qint32 column = qint32(cache->Columns.indexOf(aColumn));
    if (it == cache->ById.cend() || column < 0)
        return {};
    return cache->Rows[size_t(it.value())].at(column);
}

void TkvCachedList::FilterCachedCursor(MemTable& ACursor, bool AActiveOnly, const QStringList& AIDs) const
{
    ACursor.Clear();
    const TCache* cache = Cache();
    const QStringList columns = cache ? cache->Columns : CacheColumns();
    for (const QString& c : columns)
        ACursor.AddColumn(c);
    if (cache) {
        for (qint32 row : cache->InNameOrder()) {
            const QVariantList& values = cache->Rows[size_t(row)];
            if (AActiveOnly && !values.at(colActive).toBool() && !AIDs.contains(values.at(colID).toString()))
                continue;
            ACursor.AppendRow(values);
        }
    }
    // Indexes last: the table orders its view again after every append.
    ACursor.AddIndex(QStringLiteral("ID"), {QStringLiteral("ID")});
    ACursor.AddIndex(QStringLiteral("UniqueListName"), {QStringLiteral("UniqueListName")});
    ACursor.AddIndex(QStringLiteral("AcctLinkID"), {QStringLiteral("AcctLinkID")});
    ACursor.SetActiveIndex(QStringLiteral("UniqueListName"));
}

void TkvCachedList::CloneCursor(MemTable& ACursor, bool AActiveOnly, const QStringList& AIDs) const
{
    FilterCachedCursor(ACursor, AActiveOnly, AIDs);
}

std::unique_ptr<MemTable> TkvCachedList::CreateDataSet() const
{
    auto table = std::make_unique<MemTable>();
    FilterCachedCursor(*table, false, {});
    return table;
}

void TkvCachedList::DisposeAllItemsInList(bool aAreYouSure)
{
    if (!aAreYouSure)
        return;
    const QScopedValueRollback<bool> noAutoRefresh(FAutoRefresh, false);
    TBroker* broker = qlBroker();
    const auto ident = [broker](const QString& aName) { return broker ? broker->Identifier(aName) : aName; };
    const QString table = ident(InstantTableName());
    const QString listID = ident(QStringLiteral("ListID"));
    ++fQueryCount;
    // The members' classes: one whose parts or references live in other
    // tables (a customer's notes and file attachments) is deleted through
    // the persistence layer, so that those go with it; the rest with one
    // statement.
    std::vector<std::pair<QString, QString>> outOfRow;
    {
        QSqlQuery q = qlRunQuery(broker,
                                 QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=:ListID")
                                     .arg(ident(QStringLiteral("Class")), ident(QStringLiteral("Id")), table, listID),
                                 {{QStringLiteral("ListID"), FListName}});
        QHash<QString, bool> classKeepsOutOfRow;
        while (q.next()) {
            const QString className = q.value(0).toString();
            auto known = classKeepsOutOfRow.constFind(className);
            if (known == classKeepsOutOfRow.constEnd())
                known = classKeepsOutOfRow.insert(className, HasOutOfRowParts(className));
            if (*known)
                outOfRow.emplace_back(className, q.value(1).toString());
        }
    }
    qlInTransaction(broker, [&] {
        for (const auto& [className, id] : outOfRow)
            if (auto member = TPersistentObject::Retrieve(className, id, broker))
                member->Dispose(TConflictAction::Ignore);
        qlExecuteQuery(QStringLiteral("DELETE FROM %1 WHERE %2=:ListID").arg(table, listID),
                       {{QStringLiteral("ListID"), FListName}});
        return 0;
    });
    Clear();
}

bool TkvCachedList::HasOutOfRowParts(const QString& aClassName)
{
    const TPersistentModel* model = TPersistentModel::Live();
    const TClassMetadata* metadata = model ? model->FindClass(aClassName) : nullptr;
    if (!metadata)
        return false;
    for (const TAttributeMetadata* attribute : metadata->AllAttributes())
        if (attribute->UsesLinkTable() || (attribute->IsPartKind() && attribute->Storage() == TPartStorage::External))
            return true;
    return false;
}

bool TkvCachedList::ExportItems(const QStringList& aIDList, const QString& aFileName, TkvImpExpType aImpExpType) const
{
    if (aImpExpType == ietXLS)
        return false;
    std::vector<TObjectRef<TQLboListMember>> members;
    for (const QString& id : aIDList)
        if (auto m = RetrieveListMemberByID(id))
            members.push_back(std::move(m));
    QString text;
    if (aImpExpType == ietXML) {
        text = QStringLiteral("<qlItems ListID=\"%1\">").arg(FListName.toHtmlEscaped());
        try {
            for (const auto& m : members)
                text += kvInstantObjectToXML(m.Get());
        } catch (const EkvError&) {
            return false;
        }
        text += QStringLiteral("</qlItems>");
    } else {
        if (!members.empty())
            text = members.front()->CSVExportHeader(QString()) + QStringLiteral("\r\n");
        for (const auto& m : members)
            text += m->CSVExportData() + QStringLiteral("\r\n");
    }
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

void TkvCachedList::DropRow(const QString& aID)
{
    const auto it = FCachedListTable->ById.constFind(aID);
    if (it != FCachedListTable->ById.cend())
        FCachedListTable->Remove(it.value());
}

void TkvCachedList::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (!FAutoRefresh)
        return;
    const auto& info = Event.InstantObjectInfo();
    switch (Event.Code()) {
    case kvecObjectStored:
        // A list nobody has used yet is read whole when it is.
        if (IsLoaded() && !info.InstantClassName.isEmpty() && info.InstantClassName == InstantObjectClassName() &&
            !(kvgListRegistry && kvgListRegistry->DeferRefresh(this)))
            Refresh(false, 45);
        break;
    case kvecObjectDisposed:
        if (IsLoaded() && !info.InstantClassName.isEmpty() && info.InstantClassName == InstantObjectClassName())
            DropRow(info.InstantID);
        break;
    default:
        break;
    }
}

// --- TkvListRegistry

TkvListRegistry::TkvListRegistry()
{
    ObserveOnly({kvecLoggedIn, kvecLoggedOut});
    RegisterBuiltInLists();
}

TkvListRegistry::~TkvListRegistry() = default;

void TkvListRegistry::RegisterBuiltInLists()
{
    using namespace kvHelpContextIDs;
    const TkvDisplayFieldMapArray company{{QStringLiteral("UniqueListName"), QStringLiteral("Company")},
                                          {QStringLiteral("ContactName"), QStringLiteral("Contact")},
                                          {QStringLiteral("Phone1"), QStringLiteral("Phone")}};
    struct TBuiltIn
    {
        const char* Name;
        const char* Singular;
        const char* Plural;
        TkvListType Type;
        TkvDisplayFieldMapArray Columns;
        qint32 Help;
    };
    const TBuiltIn lists[] = {
        {"Customers", "Customer", "Customers", ltCustomer, company, HC_CUSTOMER},
        {"Upcharges", "Upcharge", "Upcharges", ltUpcharge, {}, HC_UPCHARGES},
        {"JobStatusFlags", "Job Status Flag", "Job Status Flags", ltJobStatusFlag,
         {{QStringLiteral("StatusFlagType"), QStringLiteral("Applies To")}}, HC_JOB_STATUS_FLAGS},
        {"CoverLetters", "Cover Letter", "Cover Letters", ltCoverLetter, {}, HC_COVER_LETTERS},
        {"Vendors", "Vendor", "Vendors", ltVendor, company, HC_VENDOR},
        {"Users", "User", "Users", ltUser, {}, HC_USERS},
        {"LaborRates_AcctLink", "Labor Rate", "Labor Rates", ltLaborRate,
         {{QStringLiteral("BaseRate"), QStringLiteral("Rate")}}, HC_LABOR_RATES},
        {"SalesTaxes", "Sales Tax", "Sales Taxes", ltSalesTax, {}, HC_SALES_TAXES},
        {"ProductionSpeeds", "Production Speed", "Production Speeds", ltProductionSpeed, {}, 0},
        {"Terms", "Terms", "Terms", ltTerms, {}, HC_TERMS},
        {"Discounts", "Discount", "Discounts", ltDiscount, {}, HC_DISCOUNTS},
        {"QuantityDiscounts", "Quantity Discount", "Quantity Discounts", ltQuantityDiscount, {}, HC_QUANTITY_DISCOUNTS},
        {"Salespeople", "Salesperson", "Salespeople", ltSalesperson, {}, HC_SALESPEOPLE},
        {"CustomMessages", "Custom Message", "Custom Messages", ltCustomMessage, {}, HC_CUSTOM_MESSAGES},
    };
    for (const TBuiltIn& l : lists)
        RegisterList(QString::fromLatin1(l.Name), QString::fromLatin1(l.Singular), QString::fromLatin1(l.Plural),
                     l.Type, QString(), l.Columns, QString(), QImage(), false, QString(), l.Help);
}

TkvCachedList* TkvListRegistry::RegisterList(const QString& AName, const QString& ADisplayNameSingular,
                                             const QString& ADisplayNamePlural, TkvListType AListType,
                                             const QString& ACategory, const TkvDisplayFieldMapArray& AColumns,
                                             const QString& aPluginID, const QImage& aGlyph, bool AShowInItemsMenu,
                                             const QString& aListMemberEditorPluginName, qint32 aHelpContext)
{
    if (TkvCachedList* existing = FindList(AName)) {
        existing->SetCategory(QString());
        existing->ClearMenuBitmap();
        if (!aPluginID.isEmpty())
            existing->AddPluginID(aPluginID);
        return existing;
    }
    auto list = std::make_shared<TkvCachedList>(AName, ADisplayNameSingular, ADisplayNamePlural, AListType, ACategory,
                                                AColumns, aPluginID, aGlyph, AShowInItemsMenu,
                                                aListMemberEditorPluginName, aHelpContext);
    list->SetAutoRefresh(FAutoRefresh);
    list->SetLoadOnUse(!fLoggedOut);
    fCachedLists.push_back(std::move(list));
    return fCachedLists.back().get();
}

void TkvListRegistry::UnRegisterList(const QString& AName)
{
    const auto it = std::find_if(fCachedLists.begin(), fCachedLists.end(),
                                 [&](const auto& l) { return l->ListName() == AName; });
    if (it != fCachedLists.end())
        fCachedLists.erase(it);
}

TkvCachedList* TkvListRegistry::FindList(const QString& AName) const
{
    return ShareList(AName).get();
}

std::shared_ptr<TkvCachedList> TkvListRegistry::ShareList(const QString& AName) const
{
    for (const auto& l : fCachedLists)
        if (l->ListName() == AName)
            return l;
    return nullptr;
}

TkvCachedList* TkvListRegistry::FindListByDisplayName(const QString& ASingularOrPluralName) const
{
    for (const auto& l : fCachedLists)
        if (l->DisplayNameSingular().compare(ASingularOrPluralName, Qt::CaseInsensitive) == 0
            || l->DisplayNamePlural().compare(ASingularOrPluralName, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

TkvListType TkvListRegistry::ListTypeForListName(const QString& aListName) const
{
    const TkvCachedList* l = FindList(aListName);
    return l ? l->ListType() : ltUnknown;
}

void TkvListRegistry::MarkAllListsForRefreshment()
{
    for (const auto& l : fCachedLists)
        l->SetMarkedForRefreshment(true);
}

void TkvListRegistry::RefreshAllLists(bool aCompleteReload)
{
    for (const auto& l : fCachedLists) {
        try {
            l->Refresh(aCompleteReload, 45);
        } catch (const EkvError& e) {
            CSErrors.SendError(QStringLiteral("Failed to load list %1: %2").arg(l->ListName(), e.Message()));
        }
    }
}

void TkvListRegistry::Clear()
{
    for (const auto& l : fCachedLists)
        l->Clear();
}

void TkvListRegistry::SetAutoRefresh(bool aValue)
{
    FAutoRefresh = aValue;
    for (const auto& l : fCachedLists)
        l->SetAutoRefresh(aValue);
}

void TkvListRegistry::HoldRefreshes()
{
    ++fRefreshHolds;
}

void TkvListRegistry::ReleaseRefreshes()
{
    if (fRefreshHolds == 0 || --fRefreshHolds > 0)
        return;
    const QStringList names = std::exchange(fDeferredRefreshes, {});
    for (const QString& name : names) {
        TkvCachedList* list = FindList(name);
        if (!list)
            continue;
        try {
            list->Refresh(false, 45);
        } catch (const EkvError& e) {
            // As a refresh on a store: logged, and the list left as it is.
            CSErrors.SendError(QStringLiteral("Failed to refresh list %1: %2").arg(name, e.Message()));
        }
    }
}

bool TkvListRegistry::DeferRefresh(const TkvCachedList* aList)
{
    if (fRefreshHolds == 0 || FindList(aList->ListName()) != aList)
        return false;
    if (!fDeferredRefreshes.contains(aList->ListName()))
        fDeferredRefreshes.append(aList->ListName());
    return true;
}

void TkvListRegistry::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    switch (Event.Code()) {
    case kvecLoggedIn:
    case kvecLoggedOut:
        // Each list is read when it is first used after the login; after a
        // logout nothing is read until the next login.
        fLoggedOut = Event.Code() == kvecLoggedOut;
        for (const auto& l : fCachedLists) {
            l->Clear();
            l->SetLoadOnUse(!fLoggedOut);
        }
        break;
    default:
        break;
    }
}
