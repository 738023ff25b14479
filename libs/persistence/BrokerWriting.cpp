// TBroker's writing: storing an object's tree (its rows, parts and link
// rows) and disposing of it.

#include "Broker.h"
#include "BrokerPlan.h"
#include "BrokerText.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvCurrency.h"

#include <QSet>

#include <cmath>

// Stores an object with its parts and link rows, and disposes of them again. StoreTree walks depth
// first: parts with rows of their own, then the object's rows, then its links. New rows go to the
// queue in fPendingValues, while updates and deletes run at once through ExecWrite, which flushes
// the queue first and so keeps the order of writing. ColumnValue checks and converts each
// attribute value on its way to a row. The tree methods expect to run inside RunInTransaction, and
// Touch records each object's state so that a rollback can give it back.
QVariant TBroker::ColumnValue(const TPersistentObject* aObject, int aAttribute, int aSub)
{
    const TAttribute& a = aObject->fAttributes[aAttribute];
    const TAttributeMetadata& m = *a.fMetadata;
    // Passes a value through unchanged, or throws with the object and the attribute named.
    auto text = [&](const QVariant& aText) {
        const QString fault = BrokerValueFault(aText);
        if (!fault.isEmpty())
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the text of %3 %4")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name(), fault));
        return aText;
    };
    switch (m.Kind()) {
    case TAttributeKind::String: {
        // PostgreSQL refuses a longer text, SQLite would keep it: refused
        // alike, with the attribute named.
        const QString value = text(a.fValue).toString();
        // size() counts UTF-16 units and toUcs4() counts characters, as the column does. 200 emoji
        // have size 400 but fit into 255. The cheap test comes first, so only texts that look too
        // long are converted.
        if (value.size() > BrokerStringSize(m) && value.toUcs4().size() > BrokerStringSize(m))
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the text of %3 is longer than %4 characters")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name())
                                        .arg(BrokerStringSize(m)));
        return a.fValue;
    }
    case TAttributeKind::Memo:
        return text(a.fValue);
    case TAttributeKind::Float:
        // SQLite would keep NULL in its place.
        if (std::isnan(a.fValue.toDouble()))
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the value of %3 is not a number")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name()));
        return a.fValue;
    case TAttributeKind::Integer:
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return a.fValue;
    case TAttributeKind::Currency: {
        const qint64 raw = a.fValue.toLongLong();
        // BindCurrency checks the amount again, but its message could not name the object and the
        // attribute.
        if (!KeepsAmount(raw))
            throw EPersistenceError(
                QStringLiteral("Cannot store the %1 %2: the amount %3 of %4 is beyond the largest amount this database "
                               "keeps exactly, %5")
                    .arg(aObject->ClassName(), aObject->fId, Currency::FromRaw(raw).ToString(), m.Name(),
                         LargestKeptAmount().ToString()));
        return BindCurrency(raw);
    }
    case TAttributeKind::Boolean:
        return BindBoolean(a.fValue.toBool());
    case TAttributeKind::DateTime:
        if (a.fValue.metaType().id() == QMetaType::QString)
            return a.fValue; // as read, not touched since
        return BindDateTime(a.fValue.toDateTime());
    case TAttributeKind::Reference:
    case TAttributeKind::Part:
        // A reference in two columns: aSub 0 is the class, the other the Id. Without pair columns
        // it is written as XML, like a list of parts.
        if (m.UsesPairColumns()) {
            if (a.fItems.empty())
                return QString();
            return aSub == 0 ? a.ReferenceClass() : text(a.ReferenceId());
        }
        [[fallthrough]];
    case TAttributeKind::Parts:
        return text(TPersistentXML::EmbeddedToXML(&a));
    default:
        return QVariant();
    }
}

// The rows of the whole tree are written together once it is walked; then
// the AfterStore hooks run, in the order the objects were stored, when
// what they might read is in the database.
void TBroker::StoreObject(TPersistentObject* aObject, TConflictAction aAction)
{
    RunInTransaction([&] {
        // Marks where this call's hooks begin, so a store started inside another one runs only its
        // own.
        const size_t hooks = fAfterStore.size();
        StoreTree(aObject, aAction);
        FlushWrites();
        // Still inside the transaction: a hook that throws undoes the store.
        RunAfterStore(hooks);
    });
}

void TBroker::StoreTree(TPersistentObject* aObject, TConflictAction aAction)
{
    // Keeps the object alive while hooks run that may drop the last other reference to it.
    TObjectRef<TPersistentObject> keep(aObject);
    // Runs before anything is read from the object, so what the hook changes is stored too.
    aObject->BeforeStore();
    if (const QString fault = BrokerTextFault(aObject->fId); !fault.isEmpty())
        throw EPersistenceError(QStringLiteral("Cannot store the %1: its Id %2").arg(aObject->ClassName(), fault));
    if (aObject->fBroker != this)
        aObject->SetBroker(this);
    TClassPlan& plan = Plan(aObject->fClass);

    // Parts with rows of their own go first, and parts taken out go away.
    // Unchanged parts are kept aside when overwriting: they are written
    // again if someone else disposed of the object, and with it of them.
    std::vector<TObjectRef<TPersistentObject>> unchanged;
    for (int i : plan.ExternalParts) {
        TAttribute& a = aObject->fAttributes[i];
        // Items are matched by Id. With A and B stored and B and C in the list now, A is disposed
        // of here and C is stored below.
        for (const auto& s : a.fStored) {
            bool kept = false;
            for (size_t k = 0; k < a.fItems.size() && !kept; ++k)
                kept = a.ItemId(int(k)) == s.Id;
            if (!kept)
                DisposeStored(s.ClassName, s.Id, aObject);
        }
        for (int k = 0; k < a.Count(); ++k) {
            TPersistentObject* part = a.Item(k);
            // Only a part that is new, changed or from another broker is walked. A change deeper
            // down is therefore written only if it also marked this part as changed.
            if (part && (part->fUpdateCount == 0 || part->fChanged || part->fBroker != this))
                StoreTree(part, aAction);
            else if (part && aAction == TConflictAction::Ignore)
                unchanged.emplace_back(part);
        }
    }

    const bool isNew = aObject->fUpdateCount == 0;
    qint32 newCount = aObject->fUpdateCount + 1;
    bool gone = false;
    if (!isNew && aAction == TConflictAction::Ignore) {
        // Overwriting someone else's store: count on from theirs, so that
        // their copy is stale from now on.
        TTablePlan& root = plan.Tables[0];
        TBrokerStatement& q = Prepared(root.SelectCount, root.SelectCountSql);
        q.Bind(0, aObject->fId);
        Exec(q, "read", aObject);
        gone = !q.Next();
        // Read at count 3 while the row is now at 7: the larger of 4 and 8 is taken, so the new
        // count is 8 and a copy still at 7 fails its check.
        if (!gone)
            newCount = qMax(newCount, q.Value(0).toInt() + 1);
        // Ends the read, so that the kept statement holds no open result while the following
        // writes run.
        q.Finish();
    }
    // Someone else disposed of the object: it is written anew, with the
    // parts and link rows their dispose took away.
    if (gone)
        for (const auto& part : unchanged)
            StoreTree(part.Get(), aAction);
    WriteRows(aObject, aAction, newCount);
    // An object written anew counts as new here, since its old link rows went with it.
    WriteLinks(aObject, isNew || gone);
    // Has to come before the count, the stored items and the flags change below, because it
    // records the state a rollback restores.
    Touch(aObject, true);
    aObject->fUpdateCount = newCount;
    RememberObject(aObject);
    for (int i = 0; i < aObject->fAttributeCount; ++i)
        aObject->fAttributes[i].MarkStored();
    aObject->fChanged = false;
    // The hook waits until StoreObject has flushed the rows of the whole tree.
    fAfterStore.emplace_back(aObject);
}

void TBroker::WriteRows(TPersistentObject* aObject, TConflictAction aAction, qint32 aNewCount)
{
    TClassPlan& plan = Plan(aObject->fClass);
    auto insert = [&](TTablePlan& tp) {
        // The row is known by where its values start. Three fixed values and one for each column
        // must follow without a gap, in the order of the INSERT: a table with 4 columns takes 7,
        // and QueueInsert asserts the number.
        const size_t first = fPendingValues.size();
        fPendingValues.emplace_back(aObject->ClassName());
        fPendingValues.emplace_back(aObject->fId);
        fPendingValues.emplace_back(aNewCount);
        for (const auto& [attr, sub] : tp.Columns)
            fPendingValues.push_back(ColumnValue(aObject, attr, sub));
        QueueInsert(tp.Insert, aObject, first);
    };
    auto update = [&](TTablePlan& tp, bool aCheck) {
        TBrokerStatement& q = aCheck ? PreparedWrite(tp.UpdateCheck, tp.UpdateCheckSql) : PreparedWrite(tp.UpdateAny, tp.UpdateAnySql);
        q.Bind(0, aObject->ClassName());
        q.Bind(1, aNewCount);
        // Columns start at 2, after class and count. With 4 columns they take 2 to 5, the Id is 6
        // and, when checking, the old count is 7.
        int p = 2;
        for (const auto& [attr, sub] : tp.Columns)
            q.Bind(p++, ColumnValue(aObject, attr, sub));
        q.Bind(p++, aObject->fId);
        if (aCheck)
            q.Bind(p++, aObject->fUpdateCount);
        ExecWrite(q, "store", aObject);
        // 0 means that no row matched: it is gone or, with the check, has another count.
        return q.RowsAffected();
    };

    // A count of 0 marks an object without rows, so nothing is looked up and all its rows are
    // queued.
    if (aObject->fUpdateCount == 0) {
        for (TTablePlan& tp : plan.Tables)
            insert(tp);
        return;
    }
    const bool check = aAction == TConflictAction::Fail;
    // Only the first table is checked against the old count; its result decides for the whole
    // object.
    if (update(plan.Tables[0], check) == 0) {
        if (check)
            ThrowConflict(aObject);
        // Ignoring the conflict: the row is gone, write it anew.
        DeleteJoinedRows(aObject, plan);
        // The deletes above have already run, so these inserts meet no leftover row of the same Id
        // in the joined tables.
        for (TTablePlan& tp : plan.Tables)
            insert(tp);
        return;
    }
    // The first table has settled the conflict, so these updates go without a check. A joined
    // table that has no row for the object yet gets one.
    for (size_t t = 1; t < plan.Tables.size(); ++t)
        if (update(plan.Tables[t], false) == 0)
            insert(plan.Tables[t]);
}

void TBroker::ThrowConflict(const TPersistentObject* aObject)
{
    // No row matched, which does not tell a changed row from a deleted one, so the message names
    // both.
    throw EPersistenceConflict(QStringLiteral("The %1 %2 was changed or deleted by someone else")
                                   .arg(aObject->ClassName(), aObject->fId));
}

// The rows of the object in the tables joined to the first one.
void TBroker::DeleteJoinedRows(TPersistentObject* aObject, TClassPlan& aPlan)
{
    // Starts at 1: the row in the first table is the caller's business.
    for (size_t t = 1; t < aPlan.Tables.size(); ++t) {
        TBrokerStatement& d = PreparedWrite(aPlan.Tables[t].Delete, aPlan.Tables[t].DeleteSql);
        d.Bind(0, aObject->fId);
        ExecWrite(d, "delete", aObject);
    }
}

void TBroker::WriteLinks(TPersistentObject* aObject, bool aIsNew)
{
    TClassPlan& plan = Plan(aObject->fClass);
    for (TLinkPlan& lp : plan.Links) {
        TAttribute& a = aObject->fAttributes[lp.Attribute];
        if (aIsNew && a.fItems.empty())
            continue;
        if (!aIsNew) {
            // Position counts as well as Id: A, B turned into B, A is a change. The links are then
            // deleted and all written again, not patched one by one.
            bool same = !a.fModified && a.fStored.size() == a.fItems.size();
            for (size_t k = 0; same && k < a.fItems.size(); ++k)
                same = a.ItemId(int(k)) == a.fStored[k].Id;
            if (same)
                continue;
            TBrokerStatement& d = PreparedWrite(lp.Delete, lp.DeleteSql);
            d.Bind(0, aObject->fId);
            ExecWrite(d, "store", aObject);
        }
        for (int k = 0; k < a.Count(); ++k) {
            // Item Ids do not pass through ColumnValue, so their text is checked here.
            if (const QString fault = BrokerTextFault(a.ItemId(k)); !fault.isEmpty())
                throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: an Id in %3 %4")
                                            .arg(aObject->ClassName(), aObject->fId, a.Name(), fault));
            const size_t first = fPendingValues.size();
            // One link row: an Id of its own, the owner's class and Id, the item's class and Id,
            // and the position counted from 1, which keeps the order of the list.
            fPendingValues.insert(fPendingValues.end(), {TPersistentObject::GenerateId(), aObject->ClassName(),
                                                         aObject->fId, a.ItemClass(k), a.ItemId(k), k + 1});
            QueueInsert(lp.Insert, aObject, first);
        }
    }
}

// ---- disposing ---------------------------------------------------------------

void TBroker::DisposeObject(TPersistentObject* aObject, TConflictAction aAction)
{
    TObjectRef<TPersistentObject> keep(aObject);
    if (aObject->fUpdateCount == 0) {
        // Never stored: nothing to remove, the hooks still run.
        aObject->BeforeDispose();
        aObject->AfterDispose();
        return;
    }
    // As in a store, an exception anywhere in the tree undoes all of it.
    RunInTransaction([&] { DisposeTree(aObject, aAction); });
}

// Disposes of a part known only by class and Id. It is retrieved first, so that DisposeTree can
// run its hooks and reach its own parts and links. An empty Id, a class the model does not have or
// an object that is not found means nothing to do.
void TBroker::DisposeStored(const QString& aClassName, const QString& aId, const TPersistentObject* aOwner)
{
    if (aId.isEmpty() || !fModel->FindClass(aClassName))
        return;
    auto o = RetrieveObject(aClassName, aId);
    // A part moved to another owner in memory is that owner's now.
    if (o && (!o->Owner() || o->Owner() == aOwner))
        DisposeTree(o.Get(), TConflictAction::Ignore);
}

void TBroker::DisposeTree(TPersistentObject* aObject, TConflictAction aAction)
{
    TObjectRef<TPersistentObject> keep(aObject);
    aObject->BeforeDispose();
    TClassPlan& plan = Plan(aObject->fClass);
    // Taken before fStored and the count are cleared below, so that a rollback can bring them
    // back.
    Touch(aObject, false);

    for (int i : plan.ExternalParts) {
        TAttribute& a = aObject->fAttributes[i];
        // The Ids disposed of through their loaded objects. With A and B stored and only A loaded,
        // A goes here and B through DisposeStored, so neither is disposed of twice.
        QSet<QString> done;
        for (int k = 0; k < a.Count(); ++k) {
            TPersistentObject* part = a.fItems[size_t(k)].Object;
            if (part && part->fUpdateCount > 0) {
                done.insert(part->fId);
                DisposeTree(part, TConflictAction::Ignore);
            }
        }
        for (const auto& s : a.fStored)
            if (!done.contains(s.Id))
                DisposeStored(s.ClassName, s.Id, aObject);
        // Otherwise a later store of this object would look for these parts again to dispose of
        // them.
        a.fStored.clear();
    }
    for (TLinkPlan& lp : plan.Links) {
        TBrokerStatement& d = PreparedWrite(lp.Delete, lp.DeleteSql);
        d.Bind(0, aObject->fId);
        ExecWrite(d, "delete", aObject);
        aObject->fAttributes[lp.Attribute].fStored.clear();
    }
    const bool check = aAction == TConflictAction::Fail;
    {
        TTablePlan& first = plan.Tables[0];
        TBrokerStatement& d = check ? PreparedWrite(first.DeleteCheck, first.DeleteCheckSql) : PreparedWrite(first.Delete, first.DeleteSql);
        d.Bind(0, aObject->fId);
        if (check)
            d.Bind(1, aObject->fUpdateCount);
        ExecWrite(d, "delete", aObject);
        // By now parts and links are already deleted; the exception makes RunInTransaction undo
        // that, in the database and in the objects.
        if (check && d.RowsAffected() == 0)
            ThrowConflict(aObject);
    }
    DeleteJoinedRows(aObject, plan);
    ForgetObject(aObject);
    // The old count is kept aside before it is reset. With 0 the object counts as never stored, so
    // storing it again inserts it.
    aObject->fDisposedUpdateCount = aObject->fUpdateCount;
    aObject->fUpdateCount = 0;
    // Runs straight after this object's own deletes, so a part's hook runs while its owner's rows
    // still exist.
    aObject->AfterDispose();
}
