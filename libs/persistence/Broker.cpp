// TBroker's life, connection and live objects. Its other jobs have files of
// their own: BrokerTransactions, BrokerSql (dialect and ad-hoc SQL),
// BrokerStatements (prepared statements and the write queue), BrokerPlan,
// BrokerReading and BrokerWriting.

#include "Broker.h"
#include "BrokerPlan.h"
#include "BrokerState.h"

#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlError>

#include <algorithm>
#include <atomic>

namespace {

// A broker may be made, connected and ended on a thread of its own (a run
// of statements typed by hand) while the program's default goes on.
std::atomic<TBroker*> gDefaultBroker = nullptr;

// Every broker, so that those still alive when the application ends let go
// of their connections while Qt's SQL layer exists.
QMutex gBrokersLock;
std::vector<TBroker*> gBrokers;
bool gReleaseAtExit = false;

} // namespace

TBroker::TBroker(TPersistentModel* aModel)
    : fModel(aModel ? aModel : TPersistentModel::Live()), fPrefetched(std::make_unique<TPrefetched>())
{
    static QAtomicInt counter;
    fConnectionName = QStringLiteral("quillary-broker-%1").arg(counter.fetchAndAddRelaxed(1));
    const QMutexLocker lock(&gBrokersLock);
    gBrokers.push_back(this);
}

TBroker::~TBroker()
{
    {
        const QMutexLocker lock(&gBrokersLock);
        gBrokers.erase(std::find(gBrokers.begin(), gBrokers.end(), this));
    }
    TBroker* self = this;
    gDefaultBroker.compare_exchange_strong(self, nullptr);
    for (auto& [root, objects] : fLive)
        for (TPersistentObject* o : std::as_const(objects)) {
            o->fInMap = false;
            o->fBroker = nullptr;
        }
    fLive.clear();
    fTouched.clear();
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    if (!fReleased)
        ReleaseConnection();
}

void TBroker::ReleaseConnection()
{
    // The queries go before the connection they belong to, and what refers
    // to them before the queries.
    fPending.clear();
    fPendingValues.clear();
    ForgetPrefetched();
    fPlans.clear();
    fTransactionLevel = 0;
    DropConnection();
}

void TBroker::DropConnection()
{
    if (QSqlDatabase::contains(fConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(fConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(fConnectionName);
    }
}

// Runs as the application object ends: a broker that outlives it (held in a
// static, say) would otherwise reach into Qt's SQL layer after it is gone.
void TBroker::ReleaseAllConnections()
{
    const QMutexLocker lock(&gBrokersLock);
    gReleaseAtExit = false;
    for (TBroker* b : gBrokers)
        if (!b->fReleased) {
            b->ReleaseConnection();
            b->fReleased = true;
        }
}

TBroker* TBroker::Default()
{
    return gDefaultBroker;
}

void TBroker::SetDefault(TBroker* aBroker)
{
    gDefaultBroker = aBroker;
}

QSqlDatabase TBroker::Database() const
{
    return QSqlDatabase::database(fConnectionName, false);
}

void TBroker::ConnectAside(TBroker& aBroker)
{
    aBroker.fAside = true;
    aBroker.Connect();
}

void TBroker::Connect()
{
    if (IsConnected())
        return;
    if (fReleased)
        throw EPersistenceError(QStringLiteral("Cannot open the database: the application has ended"));
    OpenConnection();
    if (QCoreApplication::instance()) {
        const QMutexLocker lock(&gBrokersLock);
        if (!gReleaseAtExit) {
            gReleaseAtExit = true;
            qAddPostRoutine(&TBroker::ReleaseAllConnections);
        }
    }
    AfterOpen();
    if (!fAside) {
        TBroker* none = nullptr;
        gDefaultBroker.compare_exchange_strong(none, this);
    }
}

void TBroker::Disconnect()
{
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    ForgetPrefetched();
    fPlans.clear();
    fTransactionLevel = 0;
    fTouched.clear();
    if (!fReleased)
        CloseConnection();
}

bool TBroker::IsConnected() const
{
    return !fReleased && ConnectionOpen();
}

void TBroker::OpenConnection()
{
    QSqlDatabase db = QSqlDatabase::contains(fConnectionName) ? Database() : AddDatabase(fConnectionName);
    if (!db.open())
        throw EPersistenceError(QStringLiteral("Cannot open the database: %1").arg(db.lastError().text()));
}

QSqlDatabase TBroker::AddDatabase(const QString&)
{
    throw EPersistenceError(QStringLiteral("The %1 database opens no connection of Qt's driver").arg(EngineName()));
}

void TBroker::CloseConnection()
{
    if (QSqlDatabase::contains(fConnectionName)) {
        QSqlDatabase db = Database();
        db.close();
    }
}

bool TBroker::ConnectionOpen() const
{
    return QSqlDatabase::contains(fConnectionName) && Database().isOpen();
}

// ---- identity ----------------------------------------------------------------

TPersistentObject* TBroker::Live(const TClassMetadata* aClass, const QString& aId) const
{
    const auto it = fLive.find(aClass->RootStoredClass());
    return it == fLive.end() ? nullptr : it->second.value(aId);
}

int TBroker::LiveObjectCount() const
{
    int n = 0;
    for (const auto& [root, objects] : fLive)
        n += int(objects.size());
    return n;
}

std::vector<TBroker::TLiveStore> TBroker::LiveObjectsByStore() const
{
    std::vector<TLiveStore> stores;
    for (const auto& [root, objects] : fLive) {
        if (objects.isEmpty())
            continue;
        TLiveStore store{root->Name(), {objects.cbegin(), objects.cend()}};
        std::sort(store.Objects.begin(), store.Objects.end(),
                  [](const TPersistentObject* a, const TPersistentObject* b) { return a->fId < b->fId; });
        stores.push_back(std::move(store));
    }
    std::sort(stores.begin(), stores.end(),
              [](const TLiveStore& a, const TLiveStore& b) { return a.ClassName < b.ClassName; });
    return stores;
}

void TBroker::RememberObject(TPersistentObject* aObject)
{
    const TClassMetadata* root = aObject->fClass->RootStoredClass();
    if (!root)
        return;
    if (aObject->fBroker != this)
        aObject->SetBroker(this);
    fLive[root].insert(aObject->fId, aObject);
    aObject->fInMap = true;
}

void TBroker::ForgetObject(TPersistentObject* aObject)
{
    if (!aObject->fInMap)
        return;
    aObject->fInMap = false;
    const auto it = fLive.find(aObject->fClass->RootStoredClass());
    if (it == fLive.end())
        return;
    const auto found = it->second.find(aObject->fId);
    if (found != it->second.end() && found.value() == aObject)
        it->second.erase(found);
}

TPersistentObject* TBroker::FindLiveObject(const QString& aClassName, const QString& aId) const
{
    const TClassMetadata* c = fModel->FindClass(aClassName);
    if (!c || !c->IsStorable())
        return nullptr;
    TPersistentObject* o = Live(c, aId);
    return (o && o->fClass->IsA(c)) ? o : nullptr;
}
