// TBroker's reading: retrieving objects, their rows and parts, reading the
// parts ahead on a server, and refreshing.

#include "Broker.h"
#include "BrokerPlan.h"
#include "BrokerState.h"
#include "BrokerText.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "IsoDateTime.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>

namespace {

// Turns a driver's value into a QDateTime: null gives an invalid one, and whatever is not a
// date-time is parsed as ISO text.
QDateTime ReadDateTime(const QVariant& v)
{
    if (v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        // Rebuilt from date and time alone, so the clock reading is kept and the time zone
        // dropped: 14:30 UTC becomes 14:30 local, with no shift.
        return QDateTime(d.date(), d.time());
    }
    return ParseIsoDateTime(v.toString());
}

} // namespace

// Looks in memory before the database, so a live object is handed out again rather than loaded
// twice. An empty reference means that no fitting object was found, also when the live one is of a
// class that is not aClassName or below it.
TObjectRef<TPersistentObject> TBroker::RetrieveObject(const QString& aClassName, const QString& aId)
{
    const TClassMetadata* c = fModel->ClassByName(aClassName);
    // No object is stored with an Id the engines cannot keep alike.
    if (aId.isEmpty() || !BrokerTextFault(aId).isEmpty())
        return {};
    if (!c->IsStorable())
        throw EPersistenceError(QStringLiteral("A %1 is not stored on its own").arg(aClassName));
    if (TPersistentObject* live = Live(c, aId))
        return live->fClass->IsA(c) ? TObjectRef<TPersistentObject>(live) : TObjectRef<TPersistentObject>();
    return LoadObject(c, aId);
}

// Loads one object from a row read ahead or, failing that, by its own query. The outermost call
// can read the tree of parts ahead, and the nested calls that RetrieveObject makes for those parts
// then use it up.
TObjectRef<TPersistentObject> TBroker::LoadObject(const TClassMetadata* aClass, const QString& aId)
{
    TClassPlan& plan = Plan(aClass);
    std::vector<QVariant> row;
    const bool readAhead = TakePrefetchedRow(aClass, aId, row);
    if (!readAhead) {
        TBrokerStatement& q = Prepared(plan.SelectById, plan.SelectByIdSql);
        q.Bind(0, aId);
        Exec(q, "read", nullptr, aClass);
        if (!FetchRow(q, plan, row))
            return {};
    }
    const QString stored = row[0].toString();
    if (stored != aClass->Name()) {
        // The row belongs to a class below the one asked for: read it whole.
        const TClassMetadata* actual = fModel->FindClass(stored);
        // The same metadata under a differing name is refused too, because the call below would
        // then repeat itself without end.
        if (!actual || !actual->IsA(aClass) || actual == aClass)
            return {};
        return LoadObject(actual, aId);
    }
    // Loads nest through LoadRow and RetrieveObject. Leftover rows are dropped when the outermost
    // one ends, also by an exception, so that a later load does not get a row read before it
    // began.
    ++fLoadDepth;
    const auto loaded = qScopeGuard([this] {
        if (--fLoadDepth == 0)
            ForgetPrefetched();
    });
    // A row that was itself read ahead had its parts fetched by the same walk, so only a row from
    // its own query starts one.
    if (!readAhead && ReadsPartsAhead() && plan.HasPartsAhead)
        PrefetchParts(aClass, row);
    return BuildObject(aClass, row);
}

// Fetches the parts below a row level by level into fPrefetched, without building objects. A level
// costs one query per link table and one per part class: 40 linked parts of one class take one
// link query and one row query, not 40 row queries. The rows found form the next level, and the
// walk ends when a level brings no new rows.
void TBroker::PrefetchParts(const TClassMetadata* aClass, const std::vector<QVariant>& aRow)
{
    std::vector<std::pair<const TClassMetadata*, std::vector<QVariant>>> level;
    level.emplace_back(aClass, aRow);
    while (!level.empty()) {
        // The parts the level names, by class, each once; none that is live.
        std::vector<const TClassMetadata*> classes;
        QHash<const TClassMetadata*, QStringList> wanted;
        QSet<QPair<const TClassMetadata*, QString>> seen;
        auto want = [&](const QString& aClassName, const QString& aId) {
            const TClassMetadata* c = aId.isEmpty() ? nullptr : fModel->FindClass(aClassName);
            // Skips what needs no row: an empty Id, an unknown or unstorable class, or a part that
            // RetrieveObject will find live.
            if (!c || !c->IsStorable() || Live(c, aId))
                return;
            const QPair<const TClassMetadata*, QString> key(c, aId);
            // seen covers this level and Rows the earlier ones, so parts that name each other do
            // not keep the loop running.
            if (seen.contains(key) || fPrefetched->Rows.contains(key))
                return;
            seen.insert(key);
            QStringList& ids = wanted[c];
            if (ids.isEmpty())
                classes.push_back(c);
            ids << aId;
        };
        std::vector<TLinkPlan*> links;
        QHash<const TLinkPlan*, QStringList> parents;
        for (const auto& [cls, row] : level) {
            TClassPlan& plan = Plan(cls);
            const auto& attributes = cls->AllAttributes();
            QString partClass;
            for (size_t k = 0; k < plan.SelectColumns.size(); ++k) {
                const auto [index, sub] = plan.SelectColumns[k];
                const TAttributeMetadata& m = *attributes[size_t(index)];
                if (m.Kind() != TAttributeKind::Part || !m.UsesPairColumns())
                    continue;
                // The Class half comes just before its Id in SelectColumns, so the name is held
                // until the Id arrives.
                if (sub == 0)
                    partClass = row[k + 3].toString();
                else
                    want(partClass.isEmpty() ? m.TargetClassName() : partClass, row[k + 3].toString());
            }
            for (TLinkPlan& lp : plan.Links) {
                QStringList& ids = parents[&lp];
                if (ids.isEmpty())
                    links.push_back(&lp);
                ids << row[1].toString();
            }
        }
        for (TLinkPlan* lp : links) {
            const QStringList& ids = parents[lp];
            // Each parent gets an entry before the query runs. For a childless one
            // TakePrefetchedLinks then finds an empty list, which spares LoadLinkedObjects a
            // query.
            for (const QString& id : ids)
                fPrefetched->Links[{lp, id}]; // a parent without link rows has none
            TBrokerStatement& q = Prepared(lp->SelectByParents, lp->SelectByParentsSql);
            q.Bind(0, TextArray(ids));
            Exec(q, "read the parts of", nullptr, aClass);
            while (q.Next()) {
                const QString cls = q.Value(1).toString(), id = q.Value(2).toString();
                // Rows arrive by SequenceNo across all the parents, so appending keeps each
                // parent's children in order.
                fPrefetched->Links[{lp, q.Value(0).toString()}].emplace_back(cls, id);
                if (lp->LoadsParts)
                    want(cls, id);
            }
            q.Finish();
        }
        level.clear();
        for (const TClassMetadata* c : classes) {
            TClassPlan& plan = Plan(c);
            const size_t width = plan.SelectColumns.size() + 3;
            TBrokerStatement& q = Prepared(plan.SelectByIds, plan.SelectByIdsSql);
            q.Bind(0, TextArray(wanted[c]));
            Exec(q, "read", nullptr, c);
            while (q.Next()) {
                std::vector<QVariant> row(width);
                for (size_t i = 0; i < width; ++i)
                    row[i] = q.Value(int(i));
                // Keyed by the class asked for, not the one stored in row[0], because LoadObject
                // looks the row up under the class its parent names.
                const QPair<const TClassMetadata*, QString> key(c, row[1].toString());
                // A row of a class below c is read whole when it loads.
                if (row[0].toString() == c->Name())
                    level.emplace_back(c, row);
                fPrefetched->Rows.insert(key, std::move(row));
            }
            q.Finish();
        }
    }
}

// Hands a row over once: it is moved out and erased, so the same entry cannot serve a second load.
bool TBroker::TakePrefetchedRow(const TClassMetadata* aClass, const QString& aId, std::vector<QVariant>& aRow)
{
    const auto it = fPrefetched->Rows.find({aClass, aId});
    if (it == fPrefetched->Rows.end())
        return false;
    aRow = std::move(it.value());
    fPrefetched->Rows.erase(it);
    return true;
}

// True with an empty list means a parent known to have no children; false means nothing was read
// ahead and the caller must query.
bool TBroker::TakePrefetchedLinks(const TLinkPlan* aLink, const QString& aParentId,
                                  std::vector<std::pair<QString, QString>>& aChildren)
{
    const auto it = fPrefetched->Links.find({aLink, aParentId});
    if (it == fPrefetched->Links.end())
        return false;
    aChildren = std::move(it.value());
    fPrefetched->Links.erase(it);
    return true;
}

void TBroker::ForgetPrefetched()
{
    if (!fPrefetched->Rows.isEmpty())
        fPrefetched->Rows.clear();
    if (!fPrefetched->Links.isEmpty())
        fPrefetched->Links.clear();
}

// Order matters: fId is set before RememberObject, and both come before LoadRow, which retrieves
// parts while the broker already knows this object.
TObjectRef<TPersistentObject> TBroker::BuildObject(const TClassMetadata* aClass, const std::vector<QVariant>& aRow)
{
    auto obj = TObjectRef<TPersistentObject>::Adopt(aClass->NewInstance());
    TPersistentObject* o = obj.Get();
    o->fBroker = this;
    {
        const QScopedValueRollback loading(o->fLoading, true);
        o->Initialize();
        o->fId = aRow[1].toString();
        RememberObject(o);
    }
    LoadRow(o, Plan(aClass), aRow);
    return obj;
}

// Copies the row out and finishes the query before returning, because loading the parts may run
// the same prepared statement again. Without a row, aRow is left as it was.
bool TBroker::FetchRow(TBrokerStatement& aQuery, const TClassPlan& aPlan, std::vector<QVariant>& aRow)
{
    if (!aQuery.Next()) {
        aQuery.Finish();
        return false;
    }
    const int n = int(aPlan.SelectColumns.size()) + 3;
    aRow.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        aRow[size_t(i)] = aQuery.Value(i);
    aQuery.Finish();
    return true;
}

// The stored values of a row (the object is loading: no change handlers),
// its linked objects, then AfterRetrieve.
void TBroker::LoadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow)
{
    {
        const QScopedValueRollback loading(aObject->fLoading, true);
        aObject->fUpdateCount = aRow[2].toInt();
        ReadRow(aObject, aPlan, aRow);
        LoadLinkedObjects(aObject);
        for (int i = 0; i < aObject->fAttributeCount; ++i)
            aObject->fAttributes[i].MarkStored();
    }
    // Reset before AfterRetrieve, so that a change flagged there is kept.
    aObject->fChanged = false;
    aObject->AfterRetrieve();
}

// Fills the attributes from the row; SelectColumns[k] belongs to aRow[k + 3]. A NULL number reads
// as 0 and a NULL boolean as false. Parts in pair columns are retrieved on the spot, which can
// nest further loads.
void TBroker::ReadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow)
{
    QString pendingClass;
    for (size_t k = 0; k < aPlan.SelectColumns.size(); ++k) {
        const auto [index, sub] = aPlan.SelectColumns[k];
        const QVariant& v = aRow[k + 3];
        TAttribute& a = aObject->fAttributes[index];
        const TAttributeMetadata& m = *a.fMetadata;
        switch (m.Kind()) {
        case TAttributeKind::String:
        case TAttributeKind::Memo:
            a.LoadValue(v.isNull() ? QString() : v.toString());
            break;
        case TAttributeKind::Integer:
            a.LoadValue(v.toInt());
            break;
        case TAttributeKind::Float:
            a.LoadValue(v.toDouble());
            break;
        case TAttributeKind::Currency:
            a.LoadValue(QVariant::fromValue<qint64>(ReadMoney(v).Raw()));
            break;
        case TAttributeKind::Boolean:
            a.LoadValue(v.toBool());
            break;
        case TAttributeKind::DateTime:
            // SQLite's text is kept as it is until someone reads the value:
            // making a local date-time costs a time-zone look-up.
            a.LoadValue(v.metaType().id() == QMetaType::QString ? v : QVariant(ReadDateTime(v)));
            break;
        case TAttributeKind::Blob:
        case TAttributeKind::Graphic:
            a.LoadValue(v.isNull() ? QByteArray() : v.toByteArray());
            break;
        case TAttributeKind::Reference:
        case TAttributeKind::Part:
            if (m.UsesPairColumns()) {
                if (sub == 0) {
                    pendingClass = v.toString();
                    break;
                }
                // Cleared before the Id is tested, so an empty Id leaves the attribute empty on a
                // refresh as well.
                a.ClearItemsQuietly();
                const QString id = v.toString();
                if (id.isEmpty())
                    break;
                if (m.Kind() == TAttributeKind::Reference) {
                    a.LoadItem(pendingClass, id, nullptr);
                } else {
                    // An empty class name falls back to the declared target class, as in
                    // PrefetchParts. If no object is found, the attribute stays empty.
                    auto part = RetrieveObject(pendingClass.isEmpty() ? m.TargetClassName() : pendingClass, id);
                    if (part)
                        a.LoadItem(part->ClassName(), part->Id(), part.Get());
                }
                break;
            }
            // Without pair columns the value is embedded text, read the same way as Parts.
            [[fallthrough]];
        case TAttributeKind::Parts:
            TPersistentXML::LoadEmbedded(&a, v.toString());
            break;
        default:
            break;
        }
    }
}

// Fills the link-table attributes in SequenceNo order, from rows read ahead if there are any, else
// with one query per link table. References keep just class and Id; parts are retrieved as
// objects.
void TBroker::LoadLinkedObjects(TPersistentObject* aObject)
{
    TClassPlan& plan = Plan(aObject->fClass);
    for (TLinkPlan& lp : plan.Links) {
        TAttribute& a = aObject->fAttributes[lp.Attribute];
        a.ClearItemsQuietly();
        std::vector<std::pair<QString, QString>> children;
        if (!TakePrefetchedLinks(&lp, aObject->fId, children)) {
            TBrokerStatement& q = Prepared(lp.Select, lp.SelectSql);
            q.Bind(0, aObject->fId);
            Exec(q, "read the parts of", aObject);
            // The children are collected and the query finished before the first is retrieved: a
            // child of the same class may run this very statement for its own links.
            while (q.Next())
                children.emplace_back(q.Value(0).toString(), q.Value(1).toString());
            q.Finish();
        }
        for (const auto& [cls, id] : children) {
            if (a.Kind() == TAttributeKind::References) {
                a.LoadItem(cls, id, nullptr);
            } else if (auto part = RetrieveObject(cls, id)) {
                if (part->Owner() && part->Owner() != aObject)
                    continue; // held by another owner in memory: leave it there
                // Here the owner is either none or aObject itself; LoadItem gets the part without
                // one.
                part->SetOwner(nullptr, nullptr);
                a.LoadItem(cls, id, part.Get());
            }
        }
    }
}

// Rereads the object in place, replacing its attribute values with the stored ones. It queries
// directly, since RetrieveObject would hand back the live object without reading its row.
void TBroker::RefreshObject(TPersistentObject* aObject)
{
    if (aObject->fUpdateCount == 0)
        throw EPersistenceError(QStringLiteral("The %1 has never been stored").arg(aObject->ClassName()));
    TClassPlan& plan = Plan(aObject->fClass);
    TBrokerStatement& q = Prepared(plan.SelectById, plan.SelectByIdSql);
    q.Bind(0, aObject->fId);
    Exec(q, "read", aObject);
    std::vector<QVariant> row;
    // Checked before anything is changed, so a missing row leaves the object as it was.
    if (!FetchRow(q, plan, row))
        throw EPersistenceError(QStringLiteral("The %1 %2 no longer exists").arg(aObject->ClassName(), aObject->fId));
    LoadRow(aObject, plan, row);
}
