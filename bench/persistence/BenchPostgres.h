#pragma once

// The PostgreSQL server of a benchmark program: a throwaway cluster started
// with tests/support/pg-cluster on loopback and stopped again at the end,
// unless QUILLARY_PG_CONNECTION_FILE names the connection of a running one.
// Each benchmark database is created fresh on it.

#include <QString>

#include <memory>

class TBroker;
class TPersistentModel;

class TBenchPostgres
{
public:
    // Starts the cluster in aFolder (a temporary folder of the run).
    explicit TBenchPostgres(const QString& aFolder);
    // Stops the cluster this object started.
    ~TBenchPostgres();
    TBenchPostgres(const TBenchPostgres&) = delete;
    TBenchPostgres& operator=(const TBenchPostgres&) = delete;

    bool Available() const { return fAvailable; }
    // Why the server is not available.
    const QString& Reason() const { return fReason; }
    // A connected broker on a new, empty database; null when the server is
    // not available or the database cannot be made.
    std::unique_ptr<TBroker> NewDatabase(TPersistentModel* aModel = nullptr);

private:
    void ReadConnection(const QString& aFile);

    bool fAvailable = false;
    QString fHost, fUser, fPassword, fReason;
    int fPort = 0;
    QString fClusterDir; // set when this object started the cluster
    int fDatabases = 0;
};
