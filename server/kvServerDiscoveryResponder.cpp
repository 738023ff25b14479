#include "kvServerDiscoveryResponder.h"

#include "MUServerLibrary_Intf.h"
#include "kvError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

TkvServerDiscoveryResponder::TkvServerDiscoveryResponder(const QString& aName, quint16 aDatabasePort)
    : fName(aName)
    , fDatabasePort(aDatabasePort)
{
}

TkvServerDiscoveryResponder::~TkvServerDiscoveryResponder() = default;

void TkvServerDiscoveryResponder::Listen(const QHostAddress& aAddress, quint16 aPort)
{
    fSocket = std::make_unique<QUdpSocket>();
    // The shop's own network: no proxy, and none looked up.
    fSocket->setProxy(QNetworkProxy::NoProxy);
    QObject::connect(fSocket.get(), &QUdpSocket::readyRead, [this] { Answer(); });
    if (!fSocket->bind(aAddress, aPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        throw EkvError(QStringLiteral("Discovery cannot listen on %1 port %2: %3")
                           .arg(aAddress.toString())
                           .arg(aPort)
                           .arg(fSocket->errorString()));
}

quint16 TkvServerDiscoveryResponder::Port() const
{
    return fSocket ? fSocket->localPort() : 0;
}

void TkvServerDiscoveryResponder::Answer()
{
    const QByteArray answer = QJsonDocument(QJsonObject{{QStringLiteral("protocol"), MUServer::ProtocolVersion},
                                                        {QStringLiteral("name"), fName},
                                                        {QStringLiteral("port"), fDatabasePort}})
                                  .toJson(QJsonDocument::Compact);
    while (fSocket->hasPendingDatagrams()) {
        const QNetworkDatagram request = fSocket->receiveDatagram(512);
        if (request.data() != QByteArray(MUServer::DiscoveryRequest) || request.senderPort() <= 0)
            continue;
        fSocket->writeDatagram(answer, request.senderAddress(), quint16(request.senderPort()));
    }
}
