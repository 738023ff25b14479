/*
 * Records what changes in a checked-out copy and turns that record into merge items. The observer
 * hears of stored and disposed objects and keeps one TQLboCheckOutTrail row per object, folding
 * successive changes into the one operation the shop has to apply. The generator later reads the
 * rows, puts them in order and adds the current XML of each object that still exists. Update
 * counts link the two: they tell the check-in which version the copy started from.
 */
#include "kvCheckout.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvEvents.h"
#include "kvIntf.h"
#include "kvuiDMCodeSite.h"
#include "qlboCheckoutTrail.h"
#include "qlboMeasure.h"

#include <QScopeGuard>

#include <cmath>

TkvCheckoutObserver* kvgCheckoutObserver = nullptr;

namespace {

// Without loaded system settings the answer is false, and the observer then records nothing.
bool IsCheckedOut()
{
    const TkvIntfPtr<IkvSystemSettings> settings = qlLoadedSystemSettings();
    return settings && settings->GetCheckedOut();
}

QString OperationInCapitals(TkvCheckoutOperation aOperation)
{
    return kvHumanizedCheckoutOperation(aOperation).toUpper();
}

} // namespace

TkvCheckoutObserver::TkvCheckoutObserver()
{
    ObserveOnly({kvecObjectStored, kvecObjectDisposed});
}

// Filters the event first, then moves the object's trail row to its next state. An object added,
// changed twice and deleted ends without a row; one that the shop had, changed and then deleted,
// ends as a single atDelete.
void TkvCheckoutObserver::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (Event.Code() != kvecObjectStored && Event.Code() != kvecObjectDisposed)
        return;
    const TkvInstantObjectInfo& info = Event.InstantObjectInfo();
    // A row is found by class and Id, so both must be there; objects that belong to an owner get
    // no row of their own.
    if (!info.OwnerClassName.isEmpty() || info.InstantClassName.isEmpty() || info.InstantID.isEmpty())
        return;
    if (info.InstantClassName.compare(QStringLiteral("TQLboUserSession"), Qt::CaseInsensitive) == 0
        || info.InstantClassName.compare(QStringLiteral("TQLboSystemSettings"), Qt::CaseInsensitive) == 0)
        return;
    // Events from other stations carry no object: they are not this copy's
    // changes.
    if (!info.InstantObject)
        return;
    if (!IsCheckedOut())
        return;

    // An update count of 1 marks the first store of a new object; a stored object with any other
    // count is taken as modified.
    const TkvCheckoutOperation operation = Event.Code() == kvecObjectDisposed ? atDelete
        : info.InstantUpdateCount == 1                                        ? atAdd
                                                                              : atModify;
    TBroker* broker = info.InstantObject->Broker();
    TObjectRef<TQLboCheckOutTrail> row = TQLboCheckOutTrail::Find(info.InstantClassName, info.InstantID, broker);
    if (!row)
        row = TQLboCheckOutTrail::New(info.InstantClassName, info.InstantID);
    if (broker)
        row->SetBroker(broker);

    switch (row->AuditOperation()) {
    case atUnknownOp:
        qCDebug(lcCSMisc).noquote() << QStringLiteral("UNKNOWN to %1: %2 with ID %3")
                                           .arg(OperationInCapitals(operation), info.InstantClassName, info.InstantID);
        // An object checked out at count 5 arrives here with 6 after its first store, so its base
        // becomes 5. An added object gets no base, as the shop has no version of it.
        row->SetAuditOperation(operation);
        // The first change of an object the copy started with: the version
        // it replaces is the one the shop had at check-out.
        if (operation == atModify)
            row->SetBaseUpdateCount(info.InstantUpdateCount - 1);
        else if (operation == atDelete)
            row->SetBaseUpdateCount(info.InstantObject->DisposedUpdateCount());
        row->Store();
        break;
    // Further stores leave the row at atAdd, because the shop still lacks the object; the
    // generator reads its latest values anyway. After a delete the shop has nothing to do, so the
    // row goes too.
    case atAdd:
        if (operation == atDelete) {
            qCDebug(lcCSMisc).noquote()
                << QStringLiteral("ADD to DISPOSE: Disposing audit trail for %1, added and deleted this session.")
                       .arg(info.InstantClassName);
            row->Dispose();
        }
        break;
    case atModify:
        if (operation == atAdd)
            throw EkvCheckoutTrailError(QStringLiteral("Attempt to switch checkout trail atModify to atAdd"));
        if (operation == atModify) {
            // The row is stored with every store of its object, so that its
            // own update count says how many stores the copy made: for a row
            // that does not know the object's update count at check-out, it
            // is the difference.
            row->Store();
        } else if (operation == atDelete) {
            // With no base known, a disposed count of 9 and a row count of 3 give a base of 6.
            qCDebug(lcCSMisc).noquote()
                << QStringLiteral("MODIFY to DELETE: %1 with ID %2").arg(info.InstantClassName, info.InstantID);
            // A row made before the trail kept the count: the copy's stores
            // since are the row's own.
            if (row->BaseUpdateCount() <= 0 && info.InstantObject->DisposedUpdateCount() > row->UpdateCount())
                row->SetBaseUpdateCount(info.InstantObject->DisposedUpdateCount() - row->UpdateCount());
            // The base is worked out before this store, which would raise the row's own count.
            row->SetAuditOperation(atDelete);
            row->Store();
        }
        break;
    default:
        throw EkvCheckoutTrailError(
            QStringLiteral("Attempt to modify a checkout trail already marked for deletion -- should be impossible!"));
    }
}

TkvCheckoutXMLGenerator::TkvCheckoutXMLGenerator(TkvProgressCallback aOnItemProgress)
    : FOnItemProgress(std::move(aOnItemProgress))
{
}

void TkvCheckoutXMLGenerator::Report(const QString& aText, qint32 aPercent) const
{
    if (FOnItemProgress)
        FOnItemProgress(aText, aPercent);
}

QList<TkvCheckinRecord> TkvCheckoutXMLGenerator::MergeItems(TBroker* aBroker)
{
    TBroker* broker = aBroker ? aBroker : TBroker::Default();
    const QList<TObjectRef<TQLboCheckOutTrail>> rows = TQLboCheckOutTrail::AllRows(broker);
    const qint32 count = qint32(rows.size());
    // An empty trail yields 100 and avoids a division by zero; otherwise 2 of 3 rounds to 67.
    auto percent = [count](qint32 aDone) { return count == 0 ? 100 : qint32(std::lround(double(aDone) * 100 / count)); };

    Report(QStringLiteral("Queueing items..."), 0);
    QList<qint32> groups;
    for (const auto& row : rows) {
        // One unknown class stops the whole run before any item is built.
        if (!TPersistentModel::Live()->FindClass(row->AuditObjectClass()))
            throw EkvCheckoutTrailError(
                QStringLiteral("The check-out trail names the class %1, which this program does not know.")
                    .arg(row->AuditObjectClass()));
        groups.append(TkvMergeFile::ClassGroup(row->AuditObjectClass()));
    }
    // Holds plain pointers; the references in rows keep the objects alive until the end of the
    // method.
    QList<const TQLboCheckOutTrail*> queue;
    // The check-in applies items in list order, so this order decides what the shop stores first:
    // by class group, then adds, modifies and deletes, each from the last row to the first. Rows 0
    // to 3 being a group 1 add, a group 0 delete, a group 0 add and a group 1 add are queued as 2,
    // 1, 3, 0.
    for (qint32 group = 0; group < 4; ++group) {
        for (const TkvCheckoutOperation operation : {atAdd, atModify, atDelete})
            for (qint32 i = count - 1; i >= 0; --i)
                if (groups[i] == group && rows[i]->AuditOperation() == operation)
                    queue.append(rows[i].Get());
        if (group < 3)
            Report(QStringLiteral("Queueing items..."), percent(qint32(queue.size())));
    }

    QList<TkvCheckinRecord> items;
    for (const TQLboCheckOutTrail* row : std::as_const(queue)) {
        TkvCheckinRecord item;
        item.Operation = TkvCheckoutOperation(row->AuditOperation());
        item.ClassName = row->AuditObjectClass();
        item.ID = row->AuditObjectID();
        if (item.Operation != atDelete) {
            // The object is read now, so the XML holds its present state and not that of the
            // recorded change. A missing object ends the run.
            const TObjectRef<TPersistentObject> object = row->AuditObject();
            if (!object)
                throw EkvCheckoutTrailError(QStringLiteral("The %1 %2 of the check-out trail no longer exists.")
                                                .arg(item.ClassName, item.ID));
            item.ObjectStr = TPersistentXML::ObjectToXML(object.Get());
            // The recorded base wins. Otherwise the copy's own stores are subtracted: an object at
            // 9 whose row was stored 3 times started from 6. If neither applies, the record keeps
            // its default.
            if (item.Operation == atModify) {
                if (row->BaseUpdateCount() > 0)
                    item.BaseUpdateCount = row->BaseUpdateCount();
                else if (object->UpdateCount() >= row->UpdateCount())
                    item.BaseUpdateCount = object->UpdateCount() - row->UpdateCount();
            }
        } else if (row->BaseUpdateCount() > 0) {
            item.BaseUpdateCount = row->BaseUpdateCount();
        }
        items.append(item);
        Report(QStringLiteral("Building XML..."), percent(qint32(items.size())));
    }
    return items;
}

QString TkvCheckoutXMLGenerator::GenerateXMLMergeData(TBroker* aBroker)
{
    // The guard reports after the XML is built, and also when building it throws.
    const auto done = qScopeGuard([this] { Report(QStringLiteral("Done."), 100); });
    return TkvMergeFile::BuildXML(MergeItems(aBroker));
}
