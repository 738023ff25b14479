/*
 * Runs a station's side of the conversation with the multi-user server over one TLS socket. Open
 * connects, checks the certificate and trades proofs of the access secret; only then is
 * fAuthenticated set, which Call and SendEvent require. Incoming bytes pass from ReadAvailable
 * through fReader to Handle, which sorts each message into relayed events, answers by request id,
 * pings or handshake messages. Waiting methods pump that same path, so events can be delivered in
 * the middle of a request. Close ends the connection silently, while Lose records a reason and
 * tells OnClosed.
 */
#include "kvMUServerChannel.h"

#include "kvSecretStore.h"
#include "kvServerTls.h"
#include "kvuiDMCodeSite.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSslSocket>

namespace {

const QString kType = QStringLiteral("type");

QString Base64(const QByteArray& aBytes)
{
    return QString::fromLatin1(aBytes.toBase64());
}

QByteArray FromBase64(const QJsonValue& aValue)
{
    return QByteArray::fromBase64(aValue.toString().toLatin1());
}

} // namespace

TkvMUServerChannel::TkvMUServerChannel() = default;

TkvMUServerChannel::~TkvMUServerChannel()
{
    OnClosed = nullptr;
    Close();
}

// The flag and the socket state are both needed: during the handshake the socket is connected but
// not yet accepted, and Lose clears the flag while the socket object stays in place.
bool TkvMUServerChannel::IsOpen() const
{
    return fSocket && fAuthenticated && fSocket->state() == QAbstractSocket::ConnectedState;
}

void TkvMUServerChannel::Open(const QString& aHost, quint16 aPort, const QByteArray& aSecret)
{
    // A channel can be opened again: the old socket, its answers and its handshake messages go
    // first, and a fresh reader keeps a half-received frame from running into the new stream.
    Close();
    fLostReason.clear();
    fReader = TkvFrameReader();
    const QString pinned = PinnedFingerprint.isEmpty() ? kvServerFingerprint() : PinnedFingerprint;
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(kvStationTlsConfiguration());
    QSslSocket* tls = socket.get();
    fSocket = std::move(socket);
    fSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // These lambdas have no context object, so they run in whichever thread the socket emits from;
    // after MoveToThread that is the new thread.
    QObject::connect(fSocket.get(), &QTcpSocket::readyRead, [this] { ReadAvailable(); });
    QObject::connect(fSocket.get(), &QTcpSocket::disconnected, [this] {
        Lose(QStringLiteral("The multi-user server closed the connection."));
    });
    tls->connectToHostEncrypted(aHost, aPort);
    if (!tls->waitForEncrypted(ConnectTimeoutMS)) {
        // The error text is fetched before Close, which gives the socket away.
        const QString error = fSocket->errorString();
        Close();
        throw EkvError(QStringLiteral("Could not connect to the multi-user service at %1 port %2: %3")
                           .arg(aHost)
                           .arg(aPort)
                           .arg(error));
    }
    // Whatever ends the sign-in early leaves no half-open channel behind.
    auto closeUnlessSignedIn = qScopeGuard([this] { Close(); });
    // Nothing of the secret goes to a server that is not ours.
    kvCheckPinnedCertificate(tls->peerCertificate(), pinned, QStringLiteral("%1 port %2").arg(aHost).arg(aPort));
    // The server speaks first. TakeControl pumps the socket until Handle has queued a message that
    // is neither an event, an answer, an error nor a ping.
    const QJsonObject hello = TakeControl(QStringLiteral("the server's greeting"));
    if (hello.value(kType).toString() != QLatin1String("hello"))
        throw EkvProtocolError(QStringLiteral("The multi-user server did not greet this station."));
    if (hello.value(QStringLiteral("protocol")).toInt() != MUServer::ProtocolVersion)
        throw EkvProtocolError(QStringLiteral("The multi-user server speaks protocol %1; this station speaks %2.")
                                   .arg(hello.value(QStringLiteral("protocol")).toInt())
                                   .arg(MUServer::ProtocolVersion));
    // Each side proves the secret over the other's nonce: the station answers the one in the
    // greeting, and the server must answer this new one, so a reply to some earlier nonce does not
    // fit.
    const QByteArray stationNonce = kvNewNonce();
    Write({{kType, QStringLiteral("auth")},
           {QStringLiteral("protocol"), MUServer::ProtocolVersion},
           {QStringLiteral("nonce"), Base64(stationNonce)},
           {QStringLiteral("proof"), Base64(kvAccessProof(aSecret, FromBase64(hello.value(QStringLiteral("nonce")))))}});
    QJsonObject answer;
    try {
        // A refusal comes as an "error" without an id, which Handle keeps in fLostReason; once the
        // server closes the connection, WaitUntil raises with that text and it is wrapped here. A
        // timeout takes the same way.
        answer = TakeControl(QStringLiteral("its answer to the access secret"));
    } catch (const EkvError& e) {
        throw EkvError(QStringLiteral("The multi-user server refused this station's access secret (%1)")
                           .arg(e.Message()));
    }
    if (answer.value(kType).toString() != QLatin1String("welcome")
        || !kvSameProof(FromBase64(answer.value(QStringLiteral("proof"))), kvServerProof(aSecret, stationNonce)))
        throw EkvError(QStringLiteral("The multi-user server did not prove that it holds this shop's access "
                                      "secret."));
    fSessionID = answer.value(QStringLiteral("sessionId")).toString().toLatin1();
    if (fSessionID.isEmpty() || fSessionID.size() > 64)
        throw EkvProtocolError(QStringLiteral("The multi-user server gave this station no usable session id."));
    // From here on IsOpen can hold and a loss is reported through OnClosed; a failure before this
    // point reaches the caller only as an exception.
    fAuthenticated = true;
    fHeard.start();
    fKeepAliveTimer = std::make_unique<QTimer>();
    fKeepAliveTimer->callOnTimeout([this] { KeepAlive(); });
    fKeepAliveTimer->start(KeepAliveIntervalMS);
    closeUnlessSignedIn.dismiss();
}

// Must run on the thread the channel lives in now, since Qt lets an object be pushed to another
// thread only from its own, and a timer be stopped only there.
void TkvMUServerChannel::MoveToThread(QThread* aThread)
{
    if (fKeepAliveTimer)
        fKeepAliveTimer->stop();
    if (fSocket)
        fSocket->moveToThread(aThread);
    if (fKeepAliveTimer)
        fKeepAliveTimer->moveToThread(aThread);
}

void TkvMUServerChannel::ResumeKeepAlive()
{
    // A connection lost during the move gets no timer.
    if (fKeepAliveTimer && IsOpen())
        fKeepAliveTimer->start(KeepAliveIntervalMS);
    // What arrived while the channel moved is read now.
    ReadAvailable();
}

// One tick of the timer: first judges the silence, then sends a ping. With the default 15000 and
// 45000 ms, a server that falls silent is noticed at about the third or fourth tick.
void TkvMUServerChannel::KeepAlive()
{
    if (!IsOpen())
        return;
    // What waits in the system counts as heard (the thread may have been
    // busy elsewhere for a while).
    if (fHeard.elapsed() > KeepAliveTimeoutMS) {
        fSocket->waitForReadyRead(0);
        ReadAvailable();
    }
    // Reading may have run OnServerEvent or OnClosed, and either may have called Close, so the
    // socket is tested again.
    if (!fSocket)
        return;
    if (fHeard.elapsed() > KeepAliveTimeoutMS) {
        Lose(QStringLiteral("The multi-user server has not been heard from for %1 seconds.")
                 .arg(fHeard.elapsed() / 1000));
        // OnClosed may already have closed the channel. If not, abort emits disconnected and so
        // calls Lose again, which stays quiet because fAuthenticated is already false.
        if (fSocket)
            fSocket->abort();
        return;
    }
    try {
        Write({{kType, QStringLiteral("ping")}});
    } catch (const EkvError&) {
        // Lost meanwhile: told through OnClosed.
    }
}

void TkvMUServerChannel::Close()
{
    fAuthenticated = false;
    if (fKeepAliveTimer) {
        // It may be the timer whose tick is being handled.
        fKeepAliveTimer->stop();
        fKeepAliveTimer.release()->deleteLater();
    }
    fAnswers.clear();
    fControl.clear();
    if (!fSocket)
        return;
    // Closing is no loss: nobody is told.
    // The socket may be the one whose signal is being handled: it goes later.
    QTcpSocket* socket = fSocket.release();
    // The signals are cut before abort, or its disconnected signal would reach Lose and record a
    // reason for a closing that was wanted.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

// The first reason wins, so the server's own explanation, stored by Handle, is not replaced by the
// general "closed the connection". The socket is left for the caller to abort.
void TkvMUServerChannel::Lose(const QString& aReason)
{
    if (fLostReason.isEmpty())
        fLostReason = aReason;
    const bool wasOpen = fAuthenticated;
    // Cleared before OnClosed is called, so a second Lose, even one set off from inside the
    // callback, tells nobody twice.
    fAuthenticated = false;
    if (wasOpen) {
        CSErrors.SendError(fLostReason);
        if (OnClosed)
            OnClosed(fLostReason);
    }
}

void TkvMUServerChannel::Write(const QJsonObject& aMessage)
{
    // Tests the socket and not IsOpen, because the handshake's "auth" message is written before
    // the channel counts as open.
    if (!fSocket || fSocket->state() != QAbstractSocket::ConnectedState)
        throw EkvError(fLostReason.isEmpty() ? QStringLiteral("The multi-user service is not connected.") : fLostReason);
    fSocket->write(kvEncodeFrame(aMessage));
    fSocket->flush();
}

void TkvMUServerChannel::ReadAvailable()
{
    if (!fSocket)
        return;
    const QByteArray bytes = fSocket->readAll();
    // Any bytes count as a sign of life, even part of a frame.
    if (!bytes.isEmpty())
        fHeard.restart();
    fReader.Append(bytes);
    try {
        QJsonObject message;
        // The socket is tested before each message because the handler of the previous one may
        // have closed the channel.
        while (fSocket && fReader.Next(message))
            Handle(message);
    } catch (const EkvProtocolError& e) {
        CSErrors.SendError(e.Message());
        Lose(e.Message());
        if (fSocket)
            fSocket->abort();
    }
}

void TkvMUServerChannel::Handle(const QJsonObject& aMessage)
{
    const QString type = aMessage.value(kType).toString();
    if (type == QLatin1String("event")) {
        TkvServerEvent event;
        try {
            event = TkvServerEvent::FromJson(aMessage.value(QStringLiteral("event")).toObject());
        } catch (const EkvWireFormatError& e) {
            CSErrors.SendError(e.Message()); // not queued
            return;
        }
        if (OnServerEvent)
            OnServerEvent(event);
    } else if ((type == QLatin1String("result") || type == QLatin1String("error"))
               && aMessage.contains(QStringLiteral("id"))) {
        // Answers are stored by id, so they may arrive in another order than the requests;
        // WaitUntil in Call looks for its own.
        fAnswers[qint64(aMessage.value(QStringLiteral("id")).toDouble())] = aMessage;
    } else if (type == QLatin1String("error")) {
        // The server's reason for closing the connection.
        fLostReason = aMessage.value(QStringLiteral("message")).toString();
    } else if (type == QLatin1String("ping")) {
        // Heard; "working": the server is still at the station's requests.
        if (aMessage.value(QStringLiteral("working")).toBool())
            ++fWorkingPings;
    } else {
        fControl.push_back(aMessage);
    }
}

void TkvMUServerChannel::Flush()
{
    QDeadlineTimer deadline(RequestTimeoutMS);
    while (fSocket && fSocket->bytesToWrite() > 0 && fSocket->state() == QAbstractSocket::ConnectedState
           && !deadline.hasExpired())
        fSocket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
}

bool TkvMUServerChannel::WaitForData(int aTimeoutMS)
{
    if (!fSocket || fSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // The result is kept before reading, since a handler run by ReadAvailable may close the
    // channel.
    const bool arrived = fSocket->waitForReadyRead(aTimeoutMS);
    ReadAvailable();
    return arrived;
}

void TkvMUServerChannel::WaitUntil(const std::function<bool()>& aReady, const QString& aWhat, int aTimeoutMS,
                                   bool aWhileWorking)
{
    QDeadlineTimer deadline(aTimeoutMS);
    // Only pings counted after this snapshot renew the time. With a limit of 10000 ms, a "working"
    // ping seen after 9000 ms moves the deadline to about 19000 ms.
    quint64 working = fWorkingPings;
    ReadAvailable();
    // Readiness is tested before the connection, so an answer that arrived just ahead of the
    // closing is still delivered.
    while (!aReady()) {
        if (aWhileWorking && fWorkingPings != working) {
            working = fWorkingPings;
            deadline.setRemainingTime(aTimeoutMS);
        }
        if (!fSocket || fSocket->state() != QAbstractSocket::ConnectedState)
            throw EkvError(fLostReason.isEmpty() ? QStringLiteral("The connection to the multi-user server was lost.")
                                                 : fLostReason);
        if (deadline.hasExpired())
            throw EkvError(QStringLiteral("The multi-user server did not send %1 in time.").arg(aWhat));
        fSocket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        ReadAvailable();
    }
}

QJsonObject TkvMUServerChannel::TakeControl(const QString& aWhat)
{
    WaitUntil([this] { return !fControl.empty(); }, aWhat, ConnectTimeoutMS);
    QJsonObject message = fControl.front();
    fControl.pop_front();
    return message;
}

QJsonObject TkvMUServerChannel::Call(const QString& aOperation, const QJsonObject& aParams)
{
    if (!IsOpen())
        throw EkvError(fLostReason.isEmpty() ? QStringLiteral("The multi-user service is not connected.") : fLostReason);
    // Ids keep rising across reopenings, so no request of this object shares an id with an earlier
    // one.
    const qint64 id = fNextId++;
    Write({{kType, QStringLiteral("call")},
           {QStringLiteral("id"), id},
           {QStringLiteral("op"), aOperation},
           {QStringLiteral("params"), aParams}});
    WaitUntil([this, id] { return fAnswers.count(id) > 0; }, QStringLiteral("the answer to %1").arg(aOperation),
              RequestTimeoutMS, true);
    const QJsonObject answer = fAnswers[id];
    // Removed before the error test, so a refused request leaves nothing behind either. An error
    // answer fails this call only; the connection stays open.
    fAnswers.erase(id);
    if (answer.value(kType).toString() == QLatin1String("error"))
        throw EkvError(answer.value(QStringLiteral("message")).toString());
    return answer.value(QStringLiteral("results")).toObject();
}

void TkvMUServerChannel::SendEvent(const TkvServerEvent& aEvent)
{
    if (!IsOpen())
        throw EkvError(fLostReason.isEmpty() ? QStringLiteral("The multi-user service is not connected.") : fLostReason);
    // Handed to the system at once (what it cannot take yet leaves with the
    // event loop): a station busy after a store still tells the others.
    Write({{kType, QStringLiteral("event")}, {QStringLiteral("event"), aEvent.ToJson()}});
}
