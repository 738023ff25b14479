#pragma once

// The server's own PostgreSQL cluster inside its data folder:
//   pgdata/  the cluster, pgrun/ its socket, pglog/ its log.
// PostgreSQL refuses to run as root: a server started by root has the
// cluster created and run by an unprivileged system user (made once) through
// runuser. The cluster listens on the server's database port for encrypted
// connections only, with the server's certificate, and admits over the
// network nothing but the shop's role on the shop's database, from the
// allowed addresses, by SCRAM; the server itself reaches it through the
// socket folder as the administrator "postgres". The access rules
// (pg_hba.conf) are the server's own, rewritten at each start.

#include "kvServerConfig.h"

#include <QStringList>

#include <memory>

class TPgConnection;

class TkvPgCluster
{
public:
    explicit TkvPgCluster(const TkvServerConfig& aConfig);
    // Stops the cluster when this object started it.
    ~TkvPgCluster();
    TkvPgCluster(const TkvPgCluster&) = delete;
    TkvPgCluster& operator=(const TkvPgCluster&) = delete;

    const TkvServerConfig& Config() const { return fConfig; }
    QString ClusterFolder() const;
    QString SocketFolder() const;
    QString LogFile() const;
    bool IsInitialized() const;

    // Creates the cluster when missing, writes its settings and starts it
    // (a cluster left running by an earlier run is stopped first). Raises
    // EkvError with the tool's last words on failure.
    void Start();
    // Fast shutdown; waits until PostgreSQL's server process has ended,
    // at most ExitWaitMS once pg_ctl has reported the stop, and raises
    // EkvError when it has not. No-op when not started here.
    void Stop();
    bool Started() const { return fStarted; }
    // How long Stop waits for the server process after pg_ctl's report
    // (with pg_ctl's own 90 seconds, within the 120 the service unit gives
    // a stop).
    int ExitWaitMS = 15000;

    // The role and database of the shop, with the shop's secret as the role's
    // password; made when missing.
    void PrepareShopDatabase();

    // How long a statement of the server's own connections to the shop's
    // database waits for a lock, and runs at most.
    static constexpr int LockTimeoutMS = 5000;
    static constexpr int StatementTimeoutMS = 15000;

    // A connection to the cluster (through its socket): as the
    // administrator, or as the shop's role on its database (with the
    // time-outs above). A connection is used on one thread at a time.
    std::unique_ptr<TPgConnection> OpenAdminConnection() const;
    std::unique_ptr<TPgConnection> OpenShopConnection() const;

    // The SCRAM-SHA-256 verifier PostgreSQL keeps for a password.
    static QString ScramVerifier(const QByteArray& aPassword, const QByteArray& aSalt);

private:
    bool AsOtherUser() const;
    // Runs a PostgreSQL tool (as the cluster's user); its exit code, its
    // output into aOutput.
    int RunTool(const QString& aTool, const QStringList& aArguments, QString* aOutput = nullptr,
                int aTimeoutMS = 120000) const;
    void EnsureSystemUser() const;
    void MakeOwnedFolder(const QString& aPath) const;
    void GiveToClusterUser(const QString& aPath) const;
    void Initialize();
    std::unique_ptr<TPgConnection> Open(const QString& aUser, const QByteArray& aPassword,
                                        const QString& aDatabase) const;
    void WriteSettings() const;
    void WriteAccessRules() const;
    void InstallCertificate() const;
    bool IsRunning() const;
    // Fast shutdown of the running cluster, waited for as Stop says.
    void StopRunning() const;
    // The id of PostgreSQL's server process as its postmaster.pid gives
    // it; 0 when there is none.
    qint64 PostmasterId() const;

    TkvServerConfig fConfig;
    bool fStarted = false;
};
