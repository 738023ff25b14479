#pragma once

// The station's side of the multi-user server's remote service. While the
// program works on a server database, every local event that reports an
// object stored (1002) or disposed (1007), a transaction committed (1010) or
// a changed query time-out (4016) goes to the server, which passes it on to
// the other stations; what they send arrives here and is sent on the local
// event bus three quarters of a second after arrival, so that lists and
// caches refresh everywhere. The service also counts the stations' sessions
// and does the server-side file work of an upgrade.

#include "MUServerLibrary_Intf.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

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

class TDMMuServerService
{
public:
    static constexpr int EventDelayMS = 750;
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
    // Whether a proxy exists.
    bool Connected() const { return bool(fService); }
    // The proxy; null while disconnected.
    IMUServerService* Service() const { return fService.Get(); }

    // Queues an event from another station; this station's own are dropped.
    void OnServerEvent(const TkvServerEvent& aEvent);
    void Heartbeat() {}

    // This program run's session id.
    const QByteArray& SessionID() const { return fSessionID; }

    // The timer's work: sends every due event on the local bus, newest
    // first, and removes it from the queue.
    void MUServerEventTimerTimer();
    int QueuedEventCount() const { return int(fEventQueue.size()); }
    bool TimerActive() const { return MUServerEventTimer.isActive(); }
    // The clock of the queue in milliseconds (a steady clock unless a test
    // sets its own).
    void SetClock(std::function<qint64()> aClock);

private:
    void ObserveEvent(const TkvEvent& aEvent);
    qint64 Now() const;

    std::unique_ptr<TkvMUServerChannel> fChannel;
    TkvIntfPtr<IMUServerService> fService;
    QTimer MUServerEventTimer;
    QByteArray fSessionID;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::vector<std::unique_ptr<TQueuedEvent>> fEventQueue;
    std::function<qint64()> fClock;
};

// Created by QuillaryDatabaseInitialize, freed by QuillaryDatabaseFinalize.
extern TDMMuServerService* DMMuServerService;
