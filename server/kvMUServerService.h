#pragma once

// The server's side of the remote service: it accepts the stations'
// connections, lets only those that prove the shop's access secret call
// anything, answers their requests through TkvServerOperations and relays
// every event a station sends to every other signed-in station, in the
// order the server received them. A connection that breaks the protocol (a
// frame over the size limit, a body that is not one JSON object, another
// protocol version, a message out of turn) is closed; the others go on.
//
// The service never waits: the database work of the requests runs on a
// thread of its own, one request after the other, and its answers come back
// to the service's thread. A large frame is read (its JSON parsed, an
// event's relayed frame made) on a pool of threads too, so that one station
// streaming large frames does not hold up another's sign-in; the station's
// next frames wait, unread, until it is done, so each station's messages
// are still handled in the order it sent them. So a station that holds a lock in the database
// slows its own requests and those queued behind it, never the relay, a
// sign-in or discovery. Every buffer of a station is bounded: what it sends
// by the frame limit and the socket's read buffer, its requests waiting for
// the database thread by Limits().QueuedRequestBytes, what waits to go to it
// (answers and relayed events) by Limits().OutgoingBytes; a station past its
// bound is dropped with a line in the log. The requests of all stations
// together wait up to Limits().QueuedRequestBytesTotal; past it a request is
// refused (the server is busy) and the station stays. Connections that have not signed
// in are bounded in number (the oldest goes when a new one would exceed the
// bound) and in time.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QObject;
class QTcpSocket;
class QThreadPool;
class QTimer;
struct TkvTlsIdentity;
class TkvServerOperations;
class TkvTlsServer;
class TkvServerStation;
class TkvServerWorker;

struct TkvServiceLimits
{
    // Bytes that may wait to be sent to one station.
    qint64 OutgoingBytes = 64 * 1024 * 1024;
    // Bytes of one station's requests (their frames) that may wait for the
    // database thread, and of every station's together.
    qint64 QueuedRequestBytes = 48 * 1024 * 1024;
    qint64 QueuedRequestBytesTotal = 256 * 1024 * 1024;
    // Bytes the socket of one station reads ahead of the frame being cut.
    qint64 ReadBufferBytes = 1024 * 1024;
    // Connections that have not signed in yet, at most.
    int PendingConnections = 128;
    // A connection that has not proved the secret in this time is closed.
    int SignInTimeoutMS = 10000;
    // The service says "ping" to every signed-in station this often and
    // drops a station it has not heard from for KeepAliveTimeoutMS, counted
    // from its last answer while the station waits for one (the ping then
    // says that the work goes on).
    int KeepAliveIntervalMS = 15000;
    int KeepAliveTimeoutMS = 60000;
};

class TMUServerService
{
public:
    // The longest operation name a station may send.
    static constexpr int MaxOperationLength = 64;
    // Frames up to this size are read on the service's thread; larger ones
    // on the pool.
    static constexpr qint64 InlineFrameBytes = 64 * 1024;

    // aOperations may be null (every request is then answered with an error);
    // it is used from the service's database thread only and must outlive
    // the service.
    TMUServerService(const QByteArray& aSecret, TkvServerOperations* aOperations,
                     const TkvServiceLimits& aLimits = TkvServiceLimits());
    // Waits for the database work under way.
    ~TMUServerService();
    TMUServerService(const TMUServerService&) = delete;
    TMUServerService& operator=(const TMUServerService&) = delete;

    // Listens for TLS connections with the server's certificate; nothing is
    // said on a connection before its handshake has ended. Raises EkvError
    // when the port cannot be taken.
    void Listen(const QHostAddress& aAddress, quint16 aPort, const TkvTlsIdentity& aIdentity);
    quint16 Port() const;
    void Close();

    const TkvServiceLimits& Limits() const { return fLimits; }
    int AuthenticatedCount() const;
    int PendingCount() const;
    int ConnectionCount() const { return int(fStations.size()); }

private:
    friend class TkvServerStation;
    void Accept();
    void Relay(TkvServerStation* aSender, const QByteArray& aFrame);
    // Reads a frame of aStation on the pool; the station hears of it back
    // on the service's thread.
    void ReadAside(qint64 aStation, const QByteArray& aBody, const QByteArray& aSessionID);
    void Drop(TkvServerStation* aStation, const QString& aReason);
    // The request of a station, answered later on the service's thread.
    void Request(TkvServerStation* aStation, qint64 aId, const QString& aOperation, const QJsonObject& aParams,
                 qint64 aBytes);
    void Answer(qint64 aStation, const QJsonObject& aMessage, qint64 aBytes = 0);
    bool SessionInUse(const QByteArray& aSessionID) const;
    void KeepAlive();

    QByteArray fSecret;
    TkvServerOperations* fOperations;
    TkvServiceLimits fLimits;
    std::unique_ptr<QObject> fContext;
    std::unique_ptr<TkvServerWorker> fWorker;
    std::unique_ptr<QThreadPool> fReaders;
    std::unique_ptr<TkvTlsServer> fServer;
    std::unique_ptr<QTimer> fKeepAliveTimer;
    std::map<qint64, std::unique_ptr<TkvServerStation>> fStations;
    qint64 fNextStation = 1;
    qint64 fPendingDropped = 0;
    // Bytes of requests waiting for (or in) the database thread.
    qint64 fQueuedRequestBytes = 0;
};
