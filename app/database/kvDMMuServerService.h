#pragma once

// The station's side of the multi-user server's remote service. While the
// program works on a server database, every local event that reports an
// object stored (1002) or disposed (1007), a transaction committed (1010) or
// a changed query time-out (4016) goes to the server, which passes it on to
// the other stations; what they send arrives here and is sent on the local
// event bus three quarters of a second after arrival, so that lists and
// caches refresh everywhere. The service also counts the stations' sessions
// and does the server-side file work of an upgrade.
//
// A lost connection (the server restarted, a network fault that the
// keep-alive noticed) is taken up again by itself, after 1 s, then after
// twice as long each time up to 30 s; each attempt connects on a thread of
// its own, so the window never waits for it; the module joins every such
// thread, the attempts it gave up too, at the latest when it ends. Meanwhile State() says
// Reconnecting (OnStateChanged, and the events 4017 and 4018 on the local
// bus, tell the windows), this station's events wait in a bounded outbox.
// Once the connection is back the station's own database connection is
// opened again at once (a server that restarted ended it), the events that
// waited go out, every loaded cached list is reloaded and event 4018 tells
// the open lists to reload too, since what the other stations sent in the
// gap never arrived.

#include "MUServerLibrary_Intf.h"

#include <QByteArray>
#include <QThread>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TkvEvent;
class TkvEventObserver;
class TkvMUServerChannel;

// A received event waiting for its local delivery.
class TQueuedEvent
{
public:
    TQueuedEvent(const TkvServerEvent& aEvent, qint64 aDueMS);

    qint32 FCode;
    qint32 fIntegerData;
    QString fStringData;
    qint32 fIOUC;
    QString fIOCN;
    QString fIOID;
    QByteArray FSenderID;
    // When it is due, on the module's clock (milliseconds).
    qint64 fQueueTimeStamp;
};

enum class TMUServerLinkState { Disconnected, Connected, Reconnecting };

class TDMMuServerService
{
public:
    static constexpr int EventDelayMS = 750;
    // Events kept for the server while the connection is down, at most.
    static constexpr int MaxOutboxEvents = 10000;
    // Relayed to the other stations; never the session rows' own events.
    static bool IsRelayed(const TkvEvent& aEvent);

    TDMMuServerService();
    ~TDMMuServerService();
    TDMMuServerService(const TDMMuServerService&) = delete;
    TDMMuServerService& operator=(const TDMMuServerService&) = delete;

    // aServerIP: the server's address, with ":port" when its database does
    // not listen on 16000 (the service listens on the next port). Proves the
    // station's access secret; raises EkvError when the service cannot be
    // reached or refuses the station.
    void Connect(const QString& aServerIP);
    void Disconnect();
    // Whether a proxy exists (also while the connection is being taken up
    // again).
    bool Connected() const { return bool(fService); }
    TMUServerLinkState State() const { return fState; }
    // Called on every change of State().
    std::function<void(TMUServerLinkState aState)> OnStateChanged;
    // The back-off of the reconnection and the keep-alive of the channel.
    int ReconnectFirstDelayMS = 1000;
    int ReconnectMaxDelayMS = 30000;
    int ReconnectAttemptTimeoutMS = 3000;
    int KeepAliveIntervalMS = 15000;
    int KeepAliveTimeoutMS = 45000;
    // How long a request waits for its answer (and for the server's word
    // that it is still at work on it).
    int RequestTimeoutMS = MUServer::RequestTimeoutMS;
    int OutboxCount() const { return int(fOutbox.size()); }
    // The proxy; null while disconnected.
    IMUServerService* Service() const { return fService.Get(); }

    // Ties the logged-in session (its row of Sessions) to the connection, now
    // and after each reconnection, so that the server's archive operations
    // answer this station for it; empty: none. aSessionSecret, the secret
    // the session's id was made from, shows the server the session is this
    // station's. The session bound before, when another, is ended at the
    // server. A refusal is reported on the error channel, never raised (the
    // archive operations then refuse).
    void BindSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret);

    // Queues an event from another station; this station's own are dropped.
    void OnServerEvent(const TkvServerEvent& aEvent);
    void Heartbeat() {}

    // This station's session id: the server's name for the current
    // connection (a new one after each reconnection); before the first,
    // one of this program run's own.
    const QByteArray& SessionID() const { return fSessionID; }

    // The timer's work: sends every due event on the local bus, in the
    // order they arrived, and removes it from the queue.
    void MUServerEventTimerTimer();
    int QueuedEventCount() const { return int(fEventQueue.size()); }
    bool TimerActive() const { return MUServerEventTimer.isActive(); }
    // The clock of the queue in milliseconds (a steady clock unless a test
    // sets its own).
    void SetClock(std::function<qint64()> aClock);

private:
    void ObserveEvent(const TkvEvent& aEvent);
    qint64 Now() const;
    void SetState(TMUServerLinkState aState);
    void LinkLost(const QString& aReason);
    void Reconnect();
    // The end of attempt aNumber, back on the module's thread.
    struct TAttempt;
    void AttemptEnded(quint64 aNumber, const std::shared_ptr<TAttempt>& aAttempt);
    void Reconnected();
    void RetryLater(const QString& aReason);
    // Gives up the attempt under way: its result goes unused, its thread
    // is kept until it ends and joined then (at the latest by the
    // destructor).
    void AbandonAttempt();
    // Joins the attempts given up that have ended.
    void JoinEndedAttempts();
    void RefreshCachedLists();
    void SendBinding();
    std::unique_ptr<TkvMUServerChannel> NewChannel() const;

    std::unique_ptr<TkvMUServerChannel> fChannel;
    TkvIntfPtr<IMUServerService> fService;
    QTimer MUServerEventTimer;
    QTimer fReconnectTimer;
    // The attempt under way, on its own thread, and its number (the
    // attempts' count); the attempts given up, until their threads end.
    std::unique_ptr<QThread> fAttemptThread;
    quint64 fAttemptNumber = 0;
    std::vector<std::unique_ptr<QThread>> fAbandonedAttempts;
    int fReconnectDelayMS = 0;
    TMUServerLinkState fState = TMUServerLinkState::Disconnected;
    QString fHost;
    int fPort = 0;
    std::deque<TkvServerEvent> fOutbox;
    QByteArray fSessionID;
    QByteArray fBoundSession;
    QByteArray fBoundSessionSecret;
    // The session bound when the station left the server (a reconnect, as
    // after a restore): ended there once the station binds another or
    // logs out, so the server stops counting it as logged in.
    QByteArray fLeftSession;
    QByteArray fLeftSessionSecret;
    QString fLeftServer;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::vector<std::unique_ptr<TQueuedEvent>> fEventQueue;
    std::function<qint64()> fClock;
};

// Created by QuillaryDatabaseInitialize, freed by QuillaryDatabaseFinalize.
extern TDMMuServerService* DMMuServerService;
