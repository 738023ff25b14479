#include "kvMUServerService.h"

#include "MUServerLibrary_Intf.h"
#include "kvError.h"
#include "kvServerOperations.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString kType = QStringLiteral("type");

} // namespace

// One station's connection.
class TkvServerStation
{
public:
    TkvServerStation(TMUServerService& aService, qint64 aId, QTcpSocket* aSocket)
        : fService(aService)
        , fId(aId)
        , fSocket(aSocket)
        , fReader(MUServer::MaxHandshakeSize)
        , fNonce(kvNewNonce())
    {
        fSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(fSocket.get(), &QTcpSocket::readyRead, [this] { ReadAvailable(); });
        QObject::connect(fSocket.get(), &QTcpSocket::disconnected, [this] { fService.Drop(this, QString()); });
        fAuthTimer.setSingleShot(true);
        fAuthTimer.callOnTimeout([this] {
            fService.Drop(this, QStringLiteral("The station did not prove the access secret in time."));
        });
        fAuthTimer.start(TMUServerService::AuthenticationTimeoutMS);
        Write({{kType, QStringLiteral("hello")},
               {QStringLiteral("protocol"), MUServer::ProtocolVersion},
               {QStringLiteral("nonce"), QString::fromLatin1(fNonce.toBase64())}});
    }

    ~TkvServerStation()
    {
        QObject::disconnect(fSocket.get(), nullptr, nullptr, nullptr);
        fSocket->abort();
    }

    qint64 Id() const { return fId; }
    bool Authenticated() const { return fAuthenticated && !fClosing; }
    QTcpSocket* Socket() const { return fSocket.get(); }
    const QByteArray& SessionID() const { return fSessionID; }

    void Write(const QJsonObject& aMessage) { fSocket->write(kvEncodeFrame(aMessage)); }
    void WriteFrame(const QByteArray& aFrame) { fSocket->write(aFrame); }

    // Says why (when there is a reason) and closes; the service forgets the
    // station once the connection has ended.
    void Close(const QString& aReason, QObject* aContext, const std::function<void()>& aForget)
    {
        if (fClosing)
            return;
        fClosing = true;
        fAuthTimer.stop();
        if (!aReason.isEmpty() && fSocket->state() == QAbstractSocket::ConnectedState) {
            Write({{kType, QStringLiteral("error")}, {QStringLiteral("message"), aReason}});
            fSocket->flush();
        }
        QObject::connect(fSocket.get(), &QTcpSocket::disconnected, aContext, aForget, Qt::QueuedConnection);
        QTimer::singleShot(5000, aContext, aForget);
        if (fSocket->state() == QAbstractSocket::UnconnectedState)
            QTimer::singleShot(0, aContext, aForget);
        else
            fSocket->disconnectFromHost();
    }

private:
    void ReadAvailable()
    {
        if (fClosing)
            return;
        fReader.Append(fSocket->readAll());
        try {
            QJsonObject message;
            while (!fClosing && fReader.Next(message))
                Handle(message);
        } catch (const EkvProtocolError& e) {
            fService.Drop(this, e.Message());
        }
    }

    void Handle(const QJsonObject& aMessage)
    {
        const QString type = aMessage.value(kType).toString();
        if (!fAuthenticated) {
            Authenticate(aMessage);
            return;
        }
        if (type == QLatin1String("event")) {
            TkvServerEvent event = TkvServerEvent::FromJson(aMessage.value(QStringLiteral("event")).toObject());
            // The sender is who proved the secret on this connection: an
            // event without a sender would travel back and forth for ever.
            event.SenderID = fSessionID;
            fService.Relay(this, kvEncodeFrame({{kType, QStringLiteral("event")},
                                                {QStringLiteral("event"), event.ToJson()}}));
        } else if (type == QLatin1String("call")) {
            const QJsonValue id = aMessage.value(QStringLiteral("id"));
            const QString operation = aMessage.value(QStringLiteral("op")).toString();
            try {
                if (!fService.fOperations)
                    throw EkvError(QStringLiteral("The server has no database."));
                const QJsonObject results =
                    fService.fOperations->Call(operation, aMessage.value(QStringLiteral("params")).toObject(), fId);
                Write({{kType, QStringLiteral("result")}, {QStringLiteral("id"), id}, {QStringLiteral("results"), results}});
            } catch (const EkvError& e) {
                qWarning("%s from %s: %s", qPrintable(operation), qPrintable(fSocket->peerAddress().toString()),
                         qPrintable(e.Message()));
                Write({{kType, QStringLiteral("error")}, {QStringLiteral("id"), id}, {QStringLiteral("message"), e.Message()}});
            }
        } else {
            throw EkvProtocolError(QStringLiteral("The station sent a message the server does not know."));
        }
    }

    void Authenticate(const QJsonObject& aMessage)
    {
        if (aMessage.value(kType).toString() != QLatin1String("auth"))
            throw EkvProtocolError(QStringLiteral("The station must prove the access secret first."));
        if (aMessage.value(QStringLiteral("protocol")).toInt() != MUServer::ProtocolVersion)
            throw EkvProtocolError(QStringLiteral("This server speaks protocol %1 only.").arg(MUServer::ProtocolVersion));
        const QByteArray proof = QByteArray::fromBase64(aMessage.value(QStringLiteral("proof")).toString().toLatin1());
        const QByteArray sessionID = aMessage.value(QStringLiteral("sessionId")).toString().toUtf8();
        if (!kvSameProof(proof, kvAccessProof(fService.fSecret, fNonce)) || sessionID.isEmpty()) {
            qWarning("refused a station at %s: wrong access secret", qPrintable(fSocket->peerAddress().toString()));
            fService.Drop(this, QStringLiteral("The server refused the access secret."));
            return;
        }
        const QByteArray stationNonce =
            QByteArray::fromBase64(aMessage.value(QStringLiteral("nonce")).toString().toLatin1());
        fAuthenticated = true;
        fSessionID = sessionID;
        fAuthTimer.stop();
        fReader.SetMaxFrameSize(MUServer::MaxPackageSize);
        Write({{kType, QStringLiteral("welcome")},
               {QStringLiteral("proof"), QString::fromLatin1(kvServerProof(fService.fSecret, stationNonce).toBase64())}});
    }

    TMUServerService& fService;
    qint64 fId;
    std::unique_ptr<QTcpSocket> fSocket;
    TkvFrameReader fReader;
    QByteArray fNonce;
    QByteArray fSessionID;
    QTimer fAuthTimer;
    bool fAuthenticated = false;
    bool fClosing = false;
};

TMUServerService::TMUServerService(const QByteArray& aSecret, TkvServerOperations* aOperations)
    : fSecret(aSecret)
    , fOperations(aOperations)
{
}

TMUServerService::~TMUServerService()
{
    Close();
}

void TMUServerService::Listen(const QHostAddress& aAddress, quint16 aPort)
{
    fServer = std::make_unique<QTcpServer>();
    QObject::connect(fServer.get(), &QTcpServer::newConnection, [this] { Accept(); });
    if (!fServer->listen(aAddress, aPort))
        throw EkvError(QStringLiteral("The service cannot listen on %1 port %2: %3")
                           .arg(aAddress.toString())
                           .arg(aPort)
                           .arg(fServer->errorString()));
}

quint16 TMUServerService::Port() const
{
    return fServer ? fServer->serverPort() : 0;
}

void TMUServerService::Close()
{
    if (fServer)
        fServer->close();
    fStations.clear();
}

int TMUServerService::AuthenticatedCount() const
{
    int count = 0;
    for (const auto& [id, station] : fStations)
        count += station->Authenticated() ? 1 : 0;
    return count;
}

void TMUServerService::Accept()
{
    while (QTcpSocket* socket = fServer->nextPendingConnection()) {
        const qint64 id = fNextStation++;
        socket->setParent(nullptr);
        fStations.emplace(id, std::make_unique<TkvServerStation>(*this, id, socket));
    }
}

void TMUServerService::Relay(TkvServerStation* aSender, const QByteArray& aFrame)
{
    for (const auto& [id, station] : fStations) {
        if (station.get() == aSender || !station->Authenticated())
            continue;
        if (station->Socket()->bytesToWrite() > MaxPendingBytes)
            Drop(station.get(), QStringLiteral("The station does not keep up with the events of the other stations."));
        else
            station->WriteFrame(aFrame);
    }
}

void TMUServerService::Drop(TkvServerStation* aStation, const QString& aReason)
{
    if (!aReason.isEmpty())
        qWarning("closing the connection of %s: %s", qPrintable(aStation->Socket()->peerAddress().toString()),
                 qPrintable(aReason));
    // The lock of a station that goes dies at once.
    if (fOperations)
        fOperations->StationGone(aStation->Id());
    const qint64 id = aStation->Id();
    aStation->Close(aReason, fServer.get(), [this, id] { fStations.erase(id); });
}
