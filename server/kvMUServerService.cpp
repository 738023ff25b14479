#include "kvMUServerService.h"

#include "MUServerLibrary_Intf.h"
#include "kvError.h"
#include "kvServerLog.h"
#include "kvServerOperations.h"
#include "kvServerPorts.h"
#include "kvServerTls.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

const QString kType = QStringLiteral("type");

// What a station sends as the number of a request: an integer that a JSON
// number holds exactly.
bool ReadRequestId(const QJsonValue& aValue, qint64& aId)
{
    return kvReadWholeNumber(aValue, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), aId);
}

// The frame that relays a station's event to the others: the sender is who
// signed in on the connection, whatever the event claims (an event without
// a sender would travel back and forth for ever, one under another's id
// would pose as it).
QByteArray RelayFrame(const QJsonObject& aMessage, const QByteArray& aSender)
{
    TkvServerEvent event = TkvServerEvent::FromJson(aMessage.value(QStringLiteral("event")).toObject());
    event.SenderID = aSender;
    return kvEncodeFrame({{kType, QStringLiteral("event")}, {QStringLiteral("event"), event.ToJson()}});
}

} // namespace

// A frame read on the pool: its message (and an event's relayed frame), or
// why it cannot be read.
struct TkvReadFrame
{
    QJsonObject Message;
    QByteArray Relayed;
    QString Error;
    qint64 Size = 0;
};

// Accepts connections for the service and speaks TLS on them. A connection
// waits, unread, until its first bytes (the client's hello) arrive; only
// then does its handshake start and the service see it as a station that
// has not signed in yet. Connections that say nothing are held in a bounded
// pool (the oldest makes room for a new one) and closed after the sign-in
// time, so that any number of idle ones cannot keep a real station, which
// speaks at once, from its handshake.
class TkvTlsServer : public QTcpServer
{
public:
    TkvTlsServer(const QSslConfiguration& aConfiguration, const TkvServiceLimits& aLimits)
        : fConfiguration(aConfiguration)
        , fLimits(aLimits)
    {
        fSweep.callOnTimeout([this] { Sweep(); });
    }
    ~TkvTlsServer() override
    {
        while (!fSilent.empty())
            Forget(fSilent.begin(), true);
    }
    int Silent() const { return int(fSilent.size()); }

protected:
    void incomingConnection(qintptr aDescriptor) override
    {
        if (int(fSilent.size()) >= std::max(1, fLimits.PendingConnections))
            Forget(fSilent.begin(), true);
        auto notifier = std::make_unique<QSocketNotifier>(aDescriptor, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this, aDescriptor] { Speak(aDescriptor); });
        fSilent.push_back({aDescriptor, std::move(notifier), QDeadlineTimer(fLimits.SignInTimeoutMS)});
        if (!fSweep.isActive())
            fSweep.start(std::clamp(fLimits.SignInTimeoutMS / 4, 10, 1000));
    }

private:
    struct TSilent
    {
        qintptr Descriptor;
        std::unique_ptr<QSocketNotifier> Notifier;
        QDeadlineTimer Deadline;
    };

    void Forget(std::vector<TSilent>::iterator aAt, bool aClose)
    {
        const qintptr descriptor = aAt->Descriptor;
        aAt->Notifier.reset();
        fSilent.erase(aAt);
        if (aClose)
            ::close(int(descriptor));
    }
    // The connection has said something: its TLS handshake starts on what
    // it sent, which is still unread.
    void Speak(qintptr aDescriptor)
    {
        const auto at = std::find_if(fSilent.begin(), fSilent.end(),
                                     [aDescriptor](const TSilent& s) { return s.Descriptor == aDescriptor; });
        if (at == fSilent.end())
            return;
        Forget(at, false);
        auto socket = std::make_unique<QSslSocket>();
        if (!socket->setSocketDescriptor(aDescriptor)) {
            ::close(int(aDescriptor));
            return;
        }
        socket->setSslConfiguration(fConfiguration);
        socket->startServerEncryption();
        addPendingConnection(socket.release());
        emit newConnection();
    }
    void Sweep()
    {
        while (!fSilent.empty() && fSilent.front().Deadline.hasExpired())
            Forget(fSilent.begin(), true);
        if (fSilent.empty())
            fSweep.stop();
    }

    QSslConfiguration fConfiguration;
    TkvServiceLimits fLimits;
    std::vector<TSilent> fSilent;
    QTimer fSweep;
};

// The thread the database work runs on: tasks run there one after the
// other, in the order they were posted.
class TkvServerWorker
{
public:
    TkvServerWorker()
    {
        fThread.setObjectName(QStringLiteral("quillary-server-database"));
        fContext.moveToThread(&fThread);
        fThread.start();
    }
    // Runs what was posted, then aLast, then ends the thread.
    void Stop(const std::function<void()>& aLast)
    {
        if (!fThread.isRunning())
            return;
        Post([aLast] {
            aLast();
            QThread::currentThread()->quit();
        });
        fThread.wait();
    }
    void Post(std::function<void()> aTask)
    {
        QMetaObject::invokeMethod(&fContext, std::move(aTask), Qt::QueuedConnection);
    }

private:
    QThread fThread;
    QObject fContext;
};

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
        fSocket->setReadBufferSize(fService.fLimits.ReadBufferBytes);
        fPeer = fSocket->peerAddress().toString();
        QObject::connect(fSocket.get(), &QTcpSocket::readyRead, [this] { ReadAvailable(); });
        QObject::connect(fSocket.get(), &QTcpSocket::disconnected, [this] { fService.Drop(this, QString()); });
        fAuthTimer.setSingleShot(true);
        fAuthTimer.callOnTimeout([this] {
            fService.Drop(this, QStringLiteral("The station did not prove the access secret in time."));
        });
        fAuthTimer.start(fService.fLimits.SignInTimeoutMS);
        fHeard.start();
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
    bool Pending() const { return !fAuthenticated && !fClosing; }
    const QString& Peer() const { return fPeer; }
    const QByteArray& SessionID() const { return fSessionID; }
    qint64 SilentForMS() const { return fHeard.elapsed(); }
    // Bytes of this station's requests that wait for the database thread.
    qint64 QueuedRequestBytes = 0;
    // Its requests the server has not answered yet: while it owes the
    // station an answer, the station's silence is no sign that it is gone.
    int RequestsUnderWay = 0;
    void Heard() { fHeard.restart(); }
    // Set once the station is dropped: its requests still waiting are not
    // run (read on the database thread).
    const std::shared_ptr<std::atomic<bool>> Gone = std::make_shared<std::atomic<bool>>(false);

    void Write(const QJsonObject& aMessage) { WriteFrame(kvEncodeFrame(aMessage)); }
    // Queues a frame for the station; a station that lets more than the
    // limit wait is dropped instead.
    void WriteFrame(const QByteArray& aFrame)
    {
        if (fClosing)
            return;
        if (Queued() + aFrame.size() > fService.fLimits.OutgoingBytes) {
            fService.Drop(this, QStringLiteral("The station does not read what the server sends it (more than %1 "
                                               "bytes wait for it).")
                                    .arg(fService.fLimits.OutgoingBytes));
            return;
        }
        fSocket->write(aFrame);
    }

    // Says why (when there is a reason) and closes; the service forgets the
    // station once the connection has ended.
    // What waits to go to the station: the frames not yet encrypted and,
    // on a TLS socket, what is encrypted but not yet sent.
    qint64 Queued() const
    {
        const auto* tls = qobject_cast<const QSslSocket*>(fSocket.get());
        return fSocket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }
    void Close(const QString& aReason, QObject* aContext, const std::function<void()>& aForget)
    {
        if (fClosing)
            return;
        fClosing = true;
        fAuthTimer.stop();
        QObject::connect(fSocket.get(), &QTcpSocket::disconnected, aContext, aForget, Qt::QueuedConnection);
        QTimer::singleShot(5000, aContext, aForget);
        // A reason goes only where it can still be sent within the bound.
        const QByteArray goodbye =
            aReason.isEmpty() ? QByteArray()
                              : kvEncodeFrame({{kType, QStringLiteral("error")}, {QStringLiteral("message"), aReason}});
        const auto* tls = qobject_cast<const QSslSocket*>(fSocket.get());
        if (fSocket->state() == QAbstractSocket::UnconnectedState) {
            QTimer::singleShot(0, aContext, aForget);
        } else if (tls && !tls->isEncrypted()) {
            // In its handshake: nothing can be said to it, and a TLS socket
            // would wait for the handshake before it closes.
            fSocket->abort();
        } else if (!goodbye.isEmpty()
                   && Queued() + goodbye.size() <= fService.fLimits.OutgoingBytes) {
            fSocket->write(goodbye);
            fSocket->disconnectFromHost();
        } else if (!goodbye.isEmpty()) {
            // Too much waits already: nothing more is queued for it.
            fSocket->abort();
        } else {
            fSocket->disconnectFromHost();
        }
    }

    // A frame read on the pool has come back: it is handled, then what
    // waited behind it.
    void FrameRead(const TkvReadFrame& aFrame)
    {
        fReading = false;
        if (fClosing)
            return;
        try {
            if (!aFrame.Error.isEmpty())
                throw EkvProtocolError(aFrame.Error);
            Handle(aFrame.Message, aFrame.Size, aFrame.Relayed);
        } catch (const EkvProtocolError& e) {
            fService.Drop(this, e.Message());
            return;
        }
        ReadAvailable();
    }

private:
    void ReadAvailable()
    {
        // While a frame is read on the pool the next ones stay unread (the
        // socket's buffer is bounded, so the station waits too).
        if (fClosing || fReading)
            return;
        const QByteArray bytes = fSocket->readAll();
        if (!bytes.isEmpty())
            fHeard.restart();
        fReader.Append(bytes);
        try {
            QByteArray body;
            while (!fClosing && !fReading && fReader.NextFrame(body)) {
                if (fAuthenticated && body.size() > TMUServerService::InlineFrameBytes) {
                    fReading = true;
                    fService.ReadAside(fId, body, fSessionID);
                } else {
                    Handle(kvDecodeFrameBody(body), body.size(), QByteArray());
                }
            }
        } catch (const EkvProtocolError& e) {
            fService.Drop(this, e.Message());
        }
    }

    // aRelayed: an event's relayed frame when it was made on the pool.
    void Handle(const QJsonObject& aMessage, qint64 aFrameSize, const QByteArray& aRelayed)
    {
        const QString type = aMessage.value(kType).toString();
        if (!fAuthenticated) {
            Authenticate(aMessage);
            return;
        }
        if (type == QLatin1String("event")) {
            fService.Relay(this, aRelayed.isEmpty() ? RelayFrame(aMessage, fSessionID) : aRelayed);
        } else if (type == QLatin1String("call")) {
            qint64 id = 0;
            if (!ReadRequestId(aMessage.value(QStringLiteral("id")), id))
                throw EkvProtocolError(QStringLiteral("A request must carry a whole number as its id."));
            const QString operation = aMessage.value(QStringLiteral("op")).toString();
            if (operation.isEmpty() || operation.size() > TMUServerService::MaxOperationLength)
                throw EkvProtocolError(QStringLiteral("A request must name an operation of at most %1 characters.")
                                           .arg(TMUServerService::MaxOperationLength));
            fService.Request(this, id, operation, aMessage.value(QStringLiteral("params")).toObject(), aFrameSize);
        } else if (type == QLatin1String("ping")) {
            // Heard: nothing else to do.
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
        if (!kvSameProof(proof, kvAccessProof(fService.fSecret, fNonce))) {
            kvLogWarning(QStringLiteral("refused a station at %1: wrong access secret").arg(fPeer));
            fService.Drop(this, QStringLiteral("The server refused the access secret."));
            return;
        }
        // The server names the session: a station cannot sign in as another.
        if (aMessage.contains(QStringLiteral("sessionId")))
            throw EkvProtocolError(QStringLiteral("The server assigns the session id; a station cannot choose one."));
        QByteArray sessionID;
        do
            sessionID = kvNewNonce().left(16).toHex().toUpper();
        while (fService.SessionInUse(sessionID));
        const QByteArray stationNonce =
            QByteArray::fromBase64(aMessage.value(QStringLiteral("nonce")).toString().toLatin1());
        fAuthenticated = true;
        fSessionID = sessionID;
        fAuthTimer.stop();
        fReader.SetMaxFrameSize(MUServer::MaxPackageSize);
        Write({{kType, QStringLiteral("welcome")},
               {QStringLiteral("sessionId"), QString::fromLatin1(fSessionID)},
               {QStringLiteral("proof"), QString::fromLatin1(kvServerProof(fService.fSecret, stationNonce).toBase64())}});
    }

    TMUServerService& fService;
    qint64 fId;
    std::unique_ptr<QTcpSocket> fSocket;
    QString fPeer;
    TkvFrameReader fReader;
    QByteArray fNonce;
    QByteArray fSessionID;
    QTimer fAuthTimer;
    QElapsedTimer fHeard;
    bool fAuthenticated = false;
    bool fClosing = false;
    // A frame of this station is being read on the pool.
    bool fReading = false;
};

TMUServerService::TMUServerService(const QByteArray& aSecret, TkvServerOperations* aOperations,
                                   const TkvServiceLimits& aLimits)
    : fSecret(aSecret)
    , fOperations(aOperations)
    , fLimits(aLimits)
    , fContext(std::make_unique<QObject>())
{
    if (fOperations)
        fWorker = std::make_unique<TkvServerWorker>();
    fReaders = std::make_unique<QThreadPool>();
    fReaders->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

TMUServerService::~TMUServerService()
{
    Close();
    // What is read on the pool finds the service gone (its context).
    fReaders->waitForDone();
    if (fWorker) {
        TkvServerOperations* operations = fOperations;
        fWorker->Stop([operations] { operations->CloseConnections(); });
    }
}

void TMUServerService::Listen(const QHostAddress& aAddress, quint16 aPort, const TkvTlsIdentity& aIdentity)
{
    if (aIdentity.IsNull())
        throw EkvError(QStringLiteral("The service has no certificate to listen with."));
    fServer = std::make_unique<TkvTlsServer>(kvServerTlsConfiguration(aIdentity), fLimits);
    // Stations that connect at the same moment are not turned away by the
    // system before the service sees them.
    fServer->setListenBacklogSize(1024);
    QObject::connect(fServer.get(), &QTcpServer::newConnection, [this] { Accept(); });
    if (!fServer->listen(aAddress, aPort)) {
        const QString message = QStringLiteral("The service cannot listen on %1 port %2: %3")
                                    .arg(aAddress.toString())
                                    .arg(aPort)
                                    .arg(fServer->errorString());
        if (fServer->serverError() == QAbstractSocket::AddressInUseError)
            throw EkvPortInUse(message);
        throw EkvError(message);
    }
    fKeepAliveTimer = std::make_unique<QTimer>();
    fKeepAliveTimer->callOnTimeout([this] { KeepAlive(); });
    fKeepAliveTimer->start(fLimits.KeepAliveIntervalMS);
}

quint16 TMUServerService::Port() const
{
    return fServer ? fServer->serverPort() : 0;
}

void TMUServerService::Close()
{
    if (fKeepAliveTimer)
        fKeepAliveTimer->stop();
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

int TMUServerService::PendingCount() const
{
    int count = fServer ? fServer->Silent() : 0;
    for (const auto& [id, station] : fStations)
        count += station->Pending() ? 1 : 0;
    return count;
}

bool TMUServerService::SessionInUse(const QByteArray& aSessionID) const
{
    for (const auto& [id, station] : fStations)
        if (station->SessionID() == aSessionID)
            return true;
    return false;
}

void TMUServerService::Accept()
{
    while (QTcpSocket* socket = fServer->nextPendingConnection()) {
        // The oldest connection that has not signed in makes room, so that
        // idle connections cannot keep a real station out.
        if (PendingCount() >= fLimits.PendingConnections) {
            for (const auto& [id, station] : fStations)
                if (station->Pending()) {
                    Drop(station.get(), QString());
                    ++fPendingDropped;
                    break;
                }
        }
        const qint64 id = fNextStation++;
        socket->setParent(nullptr);
        fStations.emplace(id, std::make_unique<TkvServerStation>(*this, id, socket));
    }
}

void TMUServerService::Relay(TkvServerStation* aSender, const QByteArray& aFrame)
{
    for (const auto& [id, station] : fStations)
        if (station.get() != aSender && station->Authenticated())
            station->WriteFrame(aFrame);
}

void TMUServerService::ReadAside(qint64 aStation, const QByteArray& aBody, const QByteArray& aSessionID)
{
    QPointer<QObject> context = fContext.get();
    fReaders->start([this, context, aStation, aBody, aSessionID] {
        auto frame = std::make_shared<TkvReadFrame>();
        frame->Size = aBody.size();
        try {
            frame->Message = kvDecodeFrameBody(aBody);
            if (frame->Message.value(kType).toString() == QLatin1String("event"))
                frame->Relayed = RelayFrame(frame->Message, aSessionID);
        } catch (const EkvError& e) {
            frame->Error = e.Message();
        }
        if (context)
            QMetaObject::invokeMethod(
                context.data(),
                [this, aStation, frame] {
                    const auto found = fStations.find(aStation);
                    if (found != fStations.end())
                        found->second->FrameRead(*frame);
                },
                Qt::QueuedConnection);
    });
}

void TMUServerService::Request(TkvServerStation* aStation, qint64 aId, const QString& aOperation,
                               const QJsonObject& aParams, qint64 aBytes)
{
    const qint64 station = aStation->Id();
    const QString peer = aStation->Peer();
    // What waits for the database thread is bounded: one station that sends
    // faster than its requests are answered goes; when all of them together
    // have as much waiting as the server holds, the request is refused.
    if (aStation->QueuedRequestBytes + aBytes > fLimits.QueuedRequestBytes) {
        Drop(aStation, QStringLiteral("The station sends requests faster than the database answers them (more than "
                                      "%1 bytes wait).")
                           .arg(fLimits.QueuedRequestBytes));
        return;
    }
    if (fQueuedRequestBytes + aBytes > fLimits.QueuedRequestBytesTotal) {
        kvLogWarning(QStringLiteral("refused %1 from %2: the requests of all stations waiting for the database "
                                    "pass %3 bytes")
                         .arg(aOperation, peer)
                         .arg(fLimits.QueuedRequestBytesTotal));
        Answer(station, {{kType, QStringLiteral("error")},
                         {QStringLiteral("id"), aId},
                         {QStringLiteral("message"), QStringLiteral("The server is busy; try again in a moment.")}});
        return;
    }
    if (!fOperations) {
        Answer(station, {{kType, QStringLiteral("error")},
                         {QStringLiteral("id"), aId},
                         {QStringLiteral("message"), QStringLiteral("The server has no database.")}});
        return;
    }
    aStation->QueuedRequestBytes += aBytes;
    ++aStation->RequestsUnderWay;
    fQueuedRequestBytes += aBytes;
    TkvServerOperations* operations = fOperations;
    QPointer<QObject> context = fContext.get();
    const std::shared_ptr<std::atomic<bool>> gone = aStation->Gone;
    fWorker->Post([this, operations, context, station, peer, aId, aOperation, aParams, aBytes, gone] {
        QJsonObject answer;
        try {
            // Nobody waits for the answer: the station's work is not done.
            if (gone->load())
                answer = {{kType, QStringLiteral("error")}, {QStringLiteral("id"), aId}};
            else
                answer = {{kType, QStringLiteral("result")},
                          {QStringLiteral("id"), aId},
                          {QStringLiteral("results"), operations->Call(aOperation, aParams, station)}};
        } catch (const EkvError& e) {
            kvLogWarning(QStringLiteral("%1 from %2: %3").arg(aOperation, peer, e.Message()));
            answer = {{kType, QStringLiteral("error")}, {QStringLiteral("id"), aId}, {QStringLiteral("message"), e.Message()}};
        }
        // Back on the service's thread; nothing when the service has gone.
        if (context)
            QMetaObject::invokeMethod(
                context.data(), [this, station, answer, aBytes] { Answer(station, answer, aBytes); },
                Qt::QueuedConnection);
    });
}

void TMUServerService::Answer(qint64 aStation, const QJsonObject& aMessage, qint64 aBytes)
{
    fQueuedRequestBytes -= aBytes;
    const auto found = fStations.find(aStation);
    // Only the answers of requests the database thread ran carry bytes
    // (the others never counted as under way).
    if (found != fStations.end() && aBytes > 0) {
        found->second->QueuedRequestBytes -= aBytes;
        --found->second->RequestsUnderWay;
        // Its silence counts from the answer it waited for.
        found->second->Heard();
    }
    if (found == fStations.end() || !found->second->Authenticated())
        return;
    try {
        found->second->Write(aMessage);
    } catch (const EkvProtocolError& e) {
        // An answer over the package limit.
        Answer(aStation, {{kType, QStringLiteral("error")},
                          {QStringLiteral("id"), aMessage.value(QStringLiteral("id"))},
                          {QStringLiteral("message"), e.Message()}});
    }
}

void TMUServerService::KeepAlive()
{
    if (fPendingDropped > 0) {
        kvLogWarning(QStringLiteral("closed %1 connections that had not signed in, to make room for newer ones")
                         .arg(fPendingDropped));
        fPendingDropped = 0;
    }
    const QByteArray ping = kvEncodeFrame({{kType, QStringLiteral("ping")}});
    // To a station that waits for an answer: the work goes on (a backup or
    // a restore may outlast the station's time-out for an answer).
    const QByteArray working = kvEncodeFrame({{kType, QStringLiteral("ping")}, {QStringLiteral("working"), true}});
    for (const auto& [id, station] : fStations) {
        if (!station->Authenticated())
            continue;
        if (station->RequestsUnderWay > 0)
            station->WriteFrame(working);
        else if (station->SilentForMS() > fLimits.KeepAliveTimeoutMS)
            Drop(station.get(), QStringLiteral("The station has not been heard from for %1 seconds.")
                                    .arg(station->SilentForMS() / 1000));
        else
            station->WriteFrame(ping);
    }
}

void TMUServerService::Drop(TkvServerStation* aStation, const QString& aReason)
{
    if (!aReason.isEmpty())
        kvLogWarning(QStringLiteral("closing the connection of %1: %2").arg(aStation->Peer(), aReason));
    // The lock of a station that goes dies at once.
    if (fWorker && aStation->Authenticated()) {
        TkvServerOperations* operations = fOperations;
        const qint64 station = aStation->Id();
        fWorker->Post([operations, station] { operations->StationGone(station); });
    }
    *aStation->Gone = true;
    const qint64 id = aStation->Id();
    aStation->Close(aReason, fContext.get(), [this, id] { fStations.erase(id); });
}
