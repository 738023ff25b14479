/*
 * Keeps one row of the table sessions freshly stamped from a background thread for as long as the
 * stamper object lives. The constructor starts Run on that thread; Run opens a database connection
 * of its own, then alternates between a timed wait and one UPDATE. The destructor sets fStop under
 * fLock, wakes the wait and joins, so the thread never outlives the members it uses.
 */
#include "kvServerSessionStamper.h"

#include "kvError.h"
#include "kvPgCluster.h"
#include "kvServerLog.h"
#include "PostgresBroker.h"

#include <QSqlQuery>

#include <chrono>
#include <exception>

QString kvStampSessionSql()
{
    // clock_timestamp() reads the clock as the statement runs, where now() would give the start of
    // its transaction.
    return QStringLiteral("UPDATE sessions SET KeepAliveDateTime = clock_timestamp()::timestamp WHERE id = ?");
}

std::unique_ptr<TPostgresBroker> kvShopBroker(const TkvPgCluster& aCluster)
{
    const TkvServerConfig& config = aCluster.Config();
    auto broker = std::make_unique<TPostgresBroker>(aCluster.SocketFolder(), config.DatabasePort, config.DatabaseName,
                                                    config.RoleName, QString::fromUtf8(config.Secret));
    broker->Connect();
    return broker;
}

TkvServerSessionStamper::TkvServerSessionStamper(const TkvPgCluster& aCluster, const QString& aSession,
                                                 int aIntervalMS)
{
    // Without a session no thread starts, and the destructor then finds fThread not joinable.
    if (!aSession.isEmpty())
        fThread = std::thread([this, &aCluster, aSession, aIntervalMS] { Run(aCluster, aSession, aIntervalMS); });
}

TkvServerSessionStamper::~TkvServerSessionStamper()
{
    {
        const std::lock_guard<std::mutex> lock(fLock);
        fStop = true;
    }
    fChanged.notify_all();
    if (fThread.joinable())
        fThread.join();
}

void TkvServerSessionStamper::Run(const TkvPgCluster& aCluster, const QString& aSession, int aIntervalMS)
{
    // The connection is made, used and closed on this thread alone.
    std::unique_ptr<TPostgresBroker> broker;
    try {
        broker = kvShopBroker(aCluster);
        // A stamp waits for the work's locks a bounded time only.
        broker->Execute(QStringLiteral("SET lock_timeout = %1").arg(TkvPgCluster::LockTimeoutMS));
    } catch (const std::exception& e) {
        kvLogWarning(QStringLiteral("cannot keep the session %1 live during its work: %2")
                         .arg(aSession, kvErrorMessage(e)));
        return;
    }
    std::unique_lock<std::mutex> lock(fLock);
    // wait_for gives false when the interval passes without fStop, which leads to a stamp, and
    // true once fStop is set. The first stamp therefore comes one interval after the start.
    while (!fChanged.wait_for(lock, std::chrono::milliseconds(aIntervalMS), [this] { return fStop; })) {
        // Released during the statement, so the destructor can set fStop meanwhile; its join still
        // waits for the statement to end.
        lock.unlock();
        try {
            broker->Execute(kvStampSessionSql(), {aSession});
        } catch (const std::exception& e) {
            kvLogWarning(QStringLiteral("could not stamp the session %1 during its work: %2")
                             .arg(aSession, kvErrorMessage(e)));
        }
        lock.lock();
    }
    lock.unlock();
    broker->Disconnect();
}
