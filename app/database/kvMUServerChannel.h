#pragma once

// A station's connection to the multi-user server's remote service: one TCP
// connection that carries the station's requests and their answers, its
// events to the server, and the events the server relays from the other
// stations (the framing and the handshake are described in
// MUServerLibrary_Intf.h). Requests wait for their answer; events that
// arrive meanwhile are handed on as they come. Both sides say "ping" when
// they have been quiet, so a connection that died without a word (a server
// that hangs, a cable pulled) is noticed: after KeepAliveTimeoutMS without a
// word from the server the channel counts as lost. Lives in the thread that
// opened it.

#include "MUServerLibrary_Intf.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QTcpSocket;
class QThread;

class TkvMUServerChannel : public TkvMUServerTransport
{
public:
    TkvMUServerChannel();
    ~TkvMUServerChannel() override;
    TkvMUServerChannel(const TkvMUServerChannel&) = delete;
    TkvMUServerChannel& operator=(const TkvMUServerChannel&) = delete;

    // Connects to the service over TLS, checks that the server presents the
    // pinned certificate (PinnedFingerprint, else the one in the station's
    // secret store) before anything is sent, and proves the shop's access
    // secret; raises EkvError when the server cannot be reached within
    // ConnectTimeoutMS, presents another certificate, refuses the secret or
    // does not prove it holds the same secret.
    void Open(const QString& aHost, quint16 aPort, const QByteArray& aSecret);
    // For a channel opened on a thread of its own (so that connecting never
    // holds the window): called there after Open, hands the connection to
    // aThread, where it lives from then on; its keep-alive waits for
    // ResumeKeepAlive, called on aThread.
    void MoveToThread(QThread* aThread);
    void ResumeKeepAlive();
    void Close();
    // Connected and accepted by the server.
    bool IsOpen() const;
    // The session id the server gave this connection at sign-in: the sender
    // of every event this station sends through it.
    const QByteArray& SessionID() const { return fSessionID; }

    // One request: the operation's results by name, or EkvError with the
    // server's message (or the channel's, when the connection is lost or the
    // answer does not come within RequestTimeoutMS of the request or of the
    // server's last word that it is still at work on it).
    QJsonObject Call(const QString& aOperation, const QJsonObject& aParams) override;
    // Sends an event for the server to relay; does not wait for an answer.
    void SendEvent(const TkvServerEvent& aEvent) override;
    // Waits until everything sent has left this process.
    void Flush();
    // Reads what has arrived without waiting (also done by the event loop).
    void ReadAvailable();
    // Waits up to aTimeoutMS for more to arrive; false when nothing came.
    bool WaitForData(int aTimeoutMS);

    int RequestTimeoutMS = MUServer::RequestTimeoutMS;
    int ConnectTimeoutMS = 15000;
    // Read when the channel opens.
    int KeepAliveIntervalMS = 15000;
    int KeepAliveTimeoutMS = 45000;
    // The SHA-256 fingerprint of the server's certificate; empty: the one the
    // station keeps (kvServerFingerprint).
    QString PinnedFingerprint;
    // Each event relayed from another station, as it arrives. An event
    // whose fields cannot be read is logged and dropped.
    std::function<void(const TkvServerEvent& aEvent)> OnServerEvent;
    // The server closed the connection or it was lost.
    std::function<void(const QString& aReason)> OnClosed;

private:
    void Handle(const QJsonObject& aMessage);
    void Lose(const QString& aReason);
    void Write(const QJsonObject& aMessage);
    // Waits until aReady holds; raises when the connection ends or time runs
    // out. aWhileWorking: the time starts again whenever the server says it
    // is still at work.
    void WaitUntil(const std::function<bool()>& aReady, const QString& aWhat, int aTimeoutMS,
                   bool aWhileWorking = false);
    QJsonObject TakeControl(const QString& aWhat);
    void KeepAlive();

    std::unique_ptr<QTcpSocket> fSocket;
    std::unique_ptr<QTimer> fKeepAliveTimer;
    QElapsedTimer fHeard;
    QByteArray fSessionID;
    TkvFrameReader fReader;
    bool fAuthenticated = false;
    QString fLostReason;
    qint64 fNextId = 1;
    // The server's pings that said it is at work on this station's requests.
    quint64 fWorkingPings = 0;
    std::map<qint64, QJsonObject> fAnswers;
    std::deque<QJsonObject> fControl; // handshake messages
};
