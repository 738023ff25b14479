#pragma once

// Keeps a station's session live while the server works for it at length
// (a backup of the shop's database, which may take longer than a session
// lives unstamped): a thread of its own stamps the session's row of
// Sessions on a database connection of its own every interval until the
// stamper ends, while the work's own connection may be deep in one long
// statement. So neither the server nor another station's
// purge of stale sessions takes the station for gone. A stamp that fails
// (or waits for a lock longer than the server's statements do) is logged
// and tried again at the next interval.

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TkvPgCluster;
class TPostgresBroker;

// The statement that stamps the session whose id is its one value.
QString kvStampSessionSql();

// The shop's database through the cluster's socket, as the shop's role.
std::unique_ptr<TPostgresBroker> kvShopBroker(const TkvPgCluster& aCluster);

class TkvServerSessionStamper
{
public:
    // Nothing when aSession is empty. aCluster outlives the stamper.
    TkvServerSessionStamper(const TkvPgCluster& aCluster, const QString& aSession, int aIntervalMS);
    // Stops the stamps and waits for the thread.
    ~TkvServerSessionStamper();
    TkvServerSessionStamper(const TkvServerSessionStamper&) = delete;
    TkvServerSessionStamper& operator=(const TkvServerSessionStamper&) = delete;

private:
    void Run(const TkvPgCluster& aCluster, const QString& aSession, int aIntervalMS);

    std::mutex fLock;
    std::condition_variable fChanged;
    bool fStop = false;
    std::thread fThread;
};
