#pragma once

// The multi-user server as one whole: its PostgreSQL cluster with the
// shop's database, the remote service and the discovery responder.

#include "kvServerConfig.h"

#include <memory>

class TkvPgCluster;
class TkvServerOperations;
class TMUServerService;
class TkvServerDiscoveryResponder;

class TkvQuillaryServer
{
public:
    explicit TkvQuillaryServer(const TkvServerConfig& aConfig);
    // Stops what is still running.
    ~TkvQuillaryServer();
    TkvQuillaryServer(const TkvQuillaryServer&) = delete;
    TkvQuillaryServer& operator=(const TkvQuillaryServer&) = delete;

    // Starts the cluster, prepares the shop's database, then listens for
    // stations and discovery requests. Raises EkvError; whatever had started
    // is stopped again. A database port of 0 takes any free one (and the
    // service the port above it, unless it has its own); a discovery port
    // of 0 any free one.
    void Start();
    // Closes the service and stops the cluster (fast shutdown, waited for).
    void Stop();

    // The ports listened on, once started.
    quint16 DatabasePort() const { return fConfig.DatabasePort; }
    quint16 ServicePort() const;
    quint16 DiscoveryPort() const;

private:
    void StartDatabaseAndService();

    TkvServerConfig fConfig;
    std::unique_ptr<TkvPgCluster> fCluster;
    std::unique_ptr<TkvServerOperations> fOperations;
    std::unique_ptr<TMUServerService> fService;
    std::unique_ptr<TkvServerDiscoveryResponder> fDiscovery;
};
