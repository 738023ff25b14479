#pragma once

// The server's side of the remote service: it accepts the stations'
// connections, lets only those that prove the shop's access secret call
// anything, answers their requests through TkvServerOperations and relays
// every event a station sends to every other authenticated station, in the
// order the server received them. A connection that breaks the protocol (a
// frame over the size limit, a body that is not one JSON object, another
// protocol version, a message out of turn) is closed; the others go on.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class TkvServerOperations;
class TkvServerStation;

class TMUServerService
{
public:
    // A station whose unsent relayed events exceed this is too slow to keep
    // and is dropped, so that it cannot make the server hold everything.
    static constexpr qint64 MaxPendingBytes = 64 * 1024 * 1024;
    // A connection that has not proved the secret in this time is closed.
    static constexpr int AuthenticationTimeoutMS = 30000;

    // aOperations may be null (every request is then answered with an error).
    TMUServerService(const QByteArray& aSecret, TkvServerOperations* aOperations);
    ~TMUServerService();
    TMUServerService(const TMUServerService&) = delete;
    TMUServerService& operator=(const TMUServerService&) = delete;

    // Raises EkvError when the port cannot be taken.
    void Listen(const QHostAddress& aAddress, quint16 aPort);
    quint16 Port() const;
    void Close();

    int AuthenticatedCount() const;
    int ConnectionCount() const { return int(fStations.size()); }

private:
    friend class TkvServerStation;
    void Accept();
    void Relay(TkvServerStation* aSender, const QByteArray& aFrame);
    void Drop(TkvServerStation* aStation, const QString& aReason);

    QByteArray fSecret;
    TkvServerOperations* fOperations;
    std::unique_ptr<QTcpServer> fServer;
    std::map<qint64, std::unique_ptr<TkvServerStation>> fStations;
    qint64 fNextStation = 1;
};
