#include "kvQuillaryServer.h"

#include "kvError.h"
#include "kvMUServerService.h"
#include "kvPgCluster.h"
#include "kvServerDiscoveryResponder.h"
#include "kvServerOperations.h"
#include "kvServerPorts.h"

#include <QHostAddress>

#include <algorithm>

namespace {

QHostAddress Address(const QString& aText)
{
    if (aText.isEmpty() || aText == QLatin1String("*"))
        return QHostAddress(QHostAddress::Any);
    QHostAddress address(aText);
    if (address.isNull())
        throw EkvError(QStringLiteral("\"%1\" is not an IP address").arg(aText));
    return address;
}

} // namespace

TkvQuillaryServer::TkvQuillaryServer(const TkvServerConfig& aConfig)
    : fConfig(aConfig)
{
}

TkvQuillaryServer::~TkvQuillaryServer()
{
    try {
        Stop();
    } catch (const EkvError& e) {
        qWarning("%s", qPrintable(e.Message()));
    }
}

void TkvQuillaryServer::Start()
{
    try {
        if (fConfig.DatabasePort) {
            StartDatabaseAndService();
        } else {
            // Any free ports: another pair when one was taken before it was
            // bound (what was started on it is stopped first).
            kvStartOnFreePorts(Address(fConfig.ListenAddress), !fConfig.ServicePort, [this](quint16 aPort) {
                fConfig.DatabasePort = aPort;
                try {
                    StartDatabaseAndService();
                } catch (const EkvPortInUse&) {
                    Stop();
                    throw;
                }
            });
        }
        fDiscovery = std::make_unique<TkvServerDiscoveryResponder>(fConfig.EffectiveName(), fConfig.DatabasePort);
        fDiscovery->Listen(Address(fConfig.DiscoveryAddress), fConfig.DiscoveryPort);
    } catch (const EkvError&) {
        Stop();
        throw;
    }
}

void TkvQuillaryServer::StartDatabaseAndService()
{
    fCluster = std::make_unique<TkvPgCluster>(fConfig);
    fCluster->Start();
    fCluster->PrepareShopDatabase();
    fOperations = std::make_unique<TkvServerOperations>(*fCluster);
    TkvServiceLimits limits;
    limits.KeepAliveTimeoutMS = fConfig.StationSilenceMS;
    limits.KeepAliveIntervalMS = std::min(limits.KeepAliveIntervalMS, std::max(1, fConfig.StationSilenceMS / 4));
    fService = std::make_unique<TMUServerService>(fConfig.Secret, fOperations.get(), limits);
    fService->Listen(Address(fConfig.ListenAddress), fConfig.EffectiveServicePort(), fConfig.TlsIdentity());
}

quint16 TkvQuillaryServer::ServicePort() const
{
    return fService ? fService->Port() : 0;
}

quint16 TkvQuillaryServer::DiscoveryPort() const
{
    return fDiscovery ? fDiscovery->Port() : 0;
}

void TkvQuillaryServer::Stop()
{
    fDiscovery.reset();
    fService.reset();
    fOperations.reset();
    if (fCluster) {
        // Reset first: the cluster is not stopped twice when Stop raises.
        std::unique_ptr<TkvPgCluster> cluster = std::move(fCluster);
        cluster->Stop();
    }
}
