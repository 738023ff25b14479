/*
 * Keeps one process-wide table from each held connection to the TPgHold that has it, read and
 * changed under one lock. Take enters a connection, PgHolder and PgClaim look it up by address,
 * and Release or PgForgetHolds removes it. The table decides who holds: a TPgHold's own pointer
 * can outlast its entry, which is why Intact asks the table.
 */
#include "PostgresOwner.h"

#include "PersistenceError.h"

#include <QHash>
#include <QMutex>

namespace {

struct THeld
{
    // Only compared by address; a TPgHold cannot be copied, so the address stands for one holder.
    const TPgHold* Owner;
    QString What;
};

// The connections held now (stations' worker threads have connections of
// their own).
QMutex& HoldsLock()
{
    static QMutex lock;
    return lock;
}

QHash<pg_conn*, THeld>& HeldConnections()
{
    static QHash<pg_conn*, THeld> holds;
    return holds;
}

} // namespace

QString PgHolder(pg_conn* aConnection)
{
    if (!aConnection)
        return QString();
    const QMutexLocker lock(&HoldsLock());
    const auto it = HeldConnections().constFind(aConnection);
    return it == HeldConnections().constEnd() ? QString() : it->What;
}

void PgClaim(pg_conn* aConnection, const QString& aStatement)
{
    const QString holder = PgHolder(aConnection);
    if (!holder.isEmpty())
        throw EConnectionBusy(holder, aStatement);
}

void PgForgetHolds(pg_conn* aConnection)
{
    const QMutexLocker lock(&HoldsLock());
    HeldConnections().remove(aConnection);
}

bool TPgHold::Take(pg_conn* aConnection, const QString& aWhat)
{
    // Comes before the lock below, because Release takes the same non-recursive lock. An earlier
    // hold is gone even when this call then returns false.
    Release();
    if (!aConnection)
        return false;
    const QMutexLocker lock(&HoldsLock());
    if (HeldConnections().contains(aConnection))
        return false;
    HeldConnections().insert(aConnection, {this, aWhat});
    fConnection = aConnection;
    return true;
}

bool TPgHold::Intact() const
{
    if (!fConnection)
        return false;
    const QMutexLocker lock(&HoldsLock());
    const auto it = HeldConnections().constFind(fConnection);
    return it != HeldConnections().constEnd() && it->Owner == this;
}

void TPgHold::Release()
{
    if (!fConnection)
        return;
    const QMutexLocker lock(&HoldsLock());
    const auto it = HeldConnections().find(fConnection);
    // A connection closed meanwhile forgot its holds (and a new one may
    // have its address).
    if (it != HeldConnections().end() && it->Owner == this)
        HeldConnections().erase(it);
    fConnection = nullptr;
}
