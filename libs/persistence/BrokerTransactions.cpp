// TBroker's transactions: nesting, commit and rollback, and the persistence
// state of the objects a rolled back store or dispose gives back.

#include "Broker.h"
#include "BrokerState.h"

#include "PersistenceError.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlError>

void TBroker::BeginTransaction()
{
    if (fTransactionLevel == 0) {
        BeginDatabaseTransaction();
        fRollbackOnly = false;
        fTouched.clear();
    }
    ++fTransactionLevel;
}

void TBroker::LockSchema()
{
    if (!InTransaction())
        throw EPersistenceError(QStringLiteral("The tables can be locked inside a transaction only"));
}

void TBroker::BeginDatabaseTransaction()
{
    if (!Database().transaction())
        throw EPersistenceError(QStringLiteral("Cannot start a transaction: %1").arg(Database().lastError().text()));
}

QString TBroker::CommitDatabaseTransaction()
{
    return Database().commit() ? QString() : Database().lastError().text();
}

void TBroker::RollbackDatabaseTransaction()
{
    Database().rollback();
}

void TBroker::CommitTransaction()
{
    if (fTransactionLevel == 0)
        throw EPersistenceError(QStringLiteral("There is no transaction to commit"));
    if (fTransactionLevel > 1) {
        --fTransactionLevel;
        return;
    }
    // Refused before anything changes: the transaction stays open.
    ClaimConnection();
    if (fRollbackOnly) {
        RollbackTransaction();
        throw EPersistenceError(QStringLiteral("The transaction failed and was rolled back"));
    }
    if (const QString why = CommitDatabaseTransaction(); !why.isEmpty()) {
        RollbackTransaction();
        throw EPersistenceError(QStringLiteral("Cannot commit the transaction: %1").arg(why));
    }
    fTransactionLevel = 0;
    std::vector<TTouched> touched;
    touched.swap(fTouched);
    QSet<TPersistentObject*> told;
    for (auto& t : touched)
        if (t.Store && t.Object->fUpdateCount > 0 && !told.contains(t.Object.Get())) {
            told.insert(t.Object.Get());
            t.Object->AfterCommitTransaction();
        }
}

void TBroker::RollbackTransaction()
{
    if (fTransactionLevel == 0)
        throw EPersistenceError(QStringLiteral("There is no transaction to roll back"));
    if (fTransactionLevel > 1) {
        // Only the outermost level can undo; the whole transaction is lost.
        --fTransactionLevel;
        fRollbackOnly = true;
        return;
    }
    // Never refused (scope guards roll back on the way out): what the
    // transaction still had going ends with it, and fails.
    fTransactionLevel = 0;
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    RollbackDatabaseTransaction();
    RestoreTouched(0);
}

void TBroker::Touch(TPersistentObject* aObject, bool aStore)
{
    TTouched t{TObjectRef<TPersistentObject>(aObject), aStore, aObject->fUpdateCount, aObject->fChanged, {}};
    for (int i = 0; i < aObject->fAttributeCount; ++i) {
        const TAttribute& a = aObject->fAttributes[i];
        if (a.fModified || !a.fStored.empty() || !a.fItems.empty())
            t.Attributes.push_back({i, a.fModified, a.fStored});
    }
    fTouched.push_back(std::move(t));
}

// Gives the objects stored or disposed since entry aMark of fTouched the
// state they had before, the latest first, and drops those entries.
void TBroker::RestoreTouched(size_t aMark)
{
    for (size_t i = fTouched.size(); i > aMark; --i) {
        TTouched& t = fTouched[i - 1];
        TPersistentObject* o = t.Object.Get();
        o->fUpdateCount = t.UpdateCount;
        o->fChanged = t.Changed;
        for (int k = 0; k < o->fAttributeCount; ++k) {
            o->fAttributes[k].fModified = false;
            o->fAttributes[k].fStored.clear();
        }
        for (auto& a : t.Attributes) {
            o->fAttributes[a.Index].fModified = a.Modified;
            o->fAttributes[a.Index].fStored = std::move(a.Stored);
        }
        if (o->fUpdateCount > 0)
            RememberObject(o);
        else
            ForgetObject(o);
    }
    fTouched.resize(aMark);
}

// Runs a store or dispose in a transaction of its own or in the caller's.
void TBroker::RunInTransaction(const std::function<void()>& aWork)
{
    const size_t mark = fTouched.size(), pending = fPending.size(), values = fPendingValues.size(),
                 hooks = fAfterStore.size();
    const int level = fTransactionLevel;
    BeginTransaction();
    const int taint = fTaint;
    auto undo = qScopeGuard([&] {
        // What this call queued is not written.
        fPending.resize(qMin(pending, fPending.size()));
        fPendingValues.resize(qMin(values, fPendingValues.size()));
        fAfterStore.erase(fAfterStore.begin() + qsizetype(qMin(hooks, fAfterStore.size())), fAfterStore.end());
        if (fTransactionLevel == 0)
            return; // the work ended the transaction itself
        if (level == 0) {
            RollbackTransaction();
            return;
        }
        // Inside the caller's transaction: undo what this call did to the
        // objects; when rows were written (or a statement failed) the
        // transaction cannot commit.
        RestoreTouched(mark);
        --fTransactionLevel;
        if (fTaint != taint)
            fRollbackOnly = true;
    });
    aWork();
    undo.dismiss();
    CommitTransaction();
}
