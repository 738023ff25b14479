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
    // is stopped again.
    void Start();
    // Closes the service and stops the cluster (fast shutdown, waited for).
    void Stop();

private:
    TkvServerConfig fConfig;
    std::unique_ptr<TkvPgCluster> fCluster;
    std::unique_ptr<TkvServerOperations> fOperations;
    std::unique_ptr<TMUServerService> fService;
    std::unique_ptr<TkvServerDiscoveryResponder> fDiscovery;
};
