#include "kvStoreBatch.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "kvLists.h"
#include "qlboServices.h"

TkvStoreBatch::TkvStoreBatch() : fBroker(qlBroker())
{
    if (!fBroker)
        throw EPersistenceError(QStringLiteral("Cannot store: no database is open"));
    fBroker->BeginTransaction();
    fOpen = true;
    if (kvgListRegistry)
        kvgListRegistry->HoldRefreshes();
}

TkvStoreBatch::~TkvStoreBatch()
{
    if (fOpen) {
        fOpen = false;
        try {
            fBroker->RollbackTransaction();
        } catch (const EkvError&) {
            // The connection went away with the transaction.
        }
        if (kvgListRegistry)
            kvgListRegistry->ReleaseRefreshes();
    }
}

void TkvStoreBatch::Commit()
{
    if (!fOpen)
        return;
    fOpen = false;
    // The lists refresh once what is stored is in the database, also when
    // the commit fails (they then find nothing new).
    struct TRelease
    {
        ~TRelease()
        {
            if (kvgListRegistry)
                kvgListRegistry->ReleaseRefreshes();
        }
    } release;
    fBroker->CommitTransaction();
}
