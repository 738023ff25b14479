#include "kvDMMuServerService.h"

#include "PersistentObject.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvMUServerChannel.h"
#include "kvSecretStore.h"
#include "kvuiDMCodeSite.h"

#include <QElapsedTimer>

#include <algorithm>
#include <iterator>

TDMMuServerService* DMMuServerService = nullptr;

namespace {

const QString kSessionClass = QStringLiteral("TQLboUserSession");

qint64 SteadyClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

TQueuedEvent::TQueuedEvent(const TkvServerEvent& aEvent, qint64 aDueMS)
    : FCode(aEvent.Code)
    , fIntegerData(aEvent.IntegerData)
    , fStringData(QString::fromUtf8(aEvent.StringData))
    , fIOUC(aEvent.InstantObjectInfoOrNull() ? aEvent.InstantObjectInfoOrNull()->InstantUpdateCount : -1)
    , fIOCN(aEvent.InstantObjectInfoOrNull() ? QString::fromUtf8(aEvent.InstantObjectInfoOrNull()->InstantClassName)
                                             : QString())
    , fIOID(aEvent.InstantObjectInfoOrNull() ? QString::fromUtf8(aEvent.InstantObjectInfoOrNull()->InstantID) : QString())
    , FSenderID(aEvent.SenderID)
    , fQueueTimeStamp(aDueMS)
{
}

bool TDMMuServerService::IsRelayed(const TkvEvent& aEvent)
{
    switch (aEvent.Code()) {
    case kvecObjectStored:
    case kvecObjectDisposed:
    case kvecTransactionCommitted:
    case kvecQueryTimeoutChanged:
        break;
    default:
        return false;
    }
    // What came from the server carries its sender and goes no further.
    return aEvent.InstantObjectInfo().InstantClassName != kSessionClass && aEvent.SenderID().isEmpty();
}

TDMMuServerService::TDMMuServerService()
    : fSessionID(TPersistentObject::GenerateId().toLatin1())
    , fEventObserver(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) { ObserveEvent(e); }))
{
    // The codes IsRelayed passes on.
    fEventObserver->ObserveOnly(
        {kvecObjectStored, kvecObjectDisposed, kvecTransactionCommitted, kvecQueryTimeoutChanged});
    MUServerEventTimer.setInterval(EventDelayMS);
    MUServerEventTimer.callOnTimeout([this] { MUServerEventTimerTimer(); });
    fReconnectTimer.setSingleShot(true);
    fReconnectTimer.callOnTimeout([this] { Reconnect(); });
}

TDMMuServerService::~TDMMuServerService()
{
    Disconnect();
    // Every attempt ends within its time-out.
    for (const std::unique_ptr<QThread>& thread : fAbandonedAttempts)
        thread->wait();
    if (DMMuServerService == this)
        DMMuServerService = nullptr;
}

void TDMMuServerService::SetClock(std::function<qint64()> aClock)
{
    fClock = std::move(aClock);
}

qint64 TDMMuServerService::Now() const
{
    return fClock ? fClock() : SteadyClock();
}

namespace {

QByteArray AccessSecret()
{
    const QByteArray secret = kvServerAccessSecret();
    if (secret.isEmpty())
        throw EkvError(QStringLiteral("This station holds no access secret for the multi-user server.  Ask the "
                                      "server's administrator for it."));
    return secret;
}

} // namespace

std::unique_ptr<TkvMUServerChannel> TDMMuServerService::NewChannel() const
{
    auto channel = std::make_unique<TkvMUServerChannel>();
    channel->KeepAliveIntervalMS = KeepAliveIntervalMS;
    channel->KeepAliveTimeoutMS = KeepAliveTimeoutMS;
    channel->RequestTimeoutMS = RequestTimeoutMS;
    return channel;
}

void TDMMuServerService::Connect(const QString& aServerIP)
{
    AbandonAttempt();
    fEventQueue.clear();
    fOutbox.clear();
    fReconnectTimer.stop();
    QString host;
    int port = MUServer::DefaultDatabasePort;
    TDM_DB::SplitServerPath(aServerIP, host, port);
    const QByteArray secret = AccessSecret();
    fService = nullptr;
    auto channel = NewChannel();
    channel->Open(host, quint16(port + 1), secret);
    channel->OnServerEvent = [this](const TkvServerEvent& aEvent) { OnServerEvent(aEvent); };
    channel->OnClosed = [this](const QString& aReason) { LinkLost(aReason); };
    fChannel = std::move(channel);
    fService = CoMUServerService::Create(fChannel.get());
    fHost = host;
    fPort = port;
    fSessionID = fChannel->SessionID();
    MUServerEventTimer.start();
    SetState(TMUServerLinkState::Connected);
}

void TDMMuServerService::Disconnect()
{
    AbandonAttempt();
    if (!fBoundSession.isEmpty()) {
        fLeftSession = fBoundSession;
        fLeftSessionSecret = fBoundSessionSecret;
        fLeftServer = QStringLiteral("%1:%2").arg(fHost).arg(fPort);
    }
    fBoundSession.clear();
    fBoundSessionSecret.clear();
    fEventQueue.clear();
    fOutbox.clear();
    MUServerEventTimer.stop();
    fReconnectTimer.stop();
    if (fService) {
        fService = nullptr;
        fChannel.reset();
    }
    SetState(TMUServerLinkState::Disconnected);
}

void TDMMuServerService::SetState(TMUServerLinkState aState)
{
    if (fState == aState)
        return;
    fState = aState;
    if (OnStateChanged)
        OnStateChanged(aState);
}

void TDMMuServerService::LinkLost(const QString& aReason)
{
    if (fState != TMUServerLinkState::Connected)
        return;
    CSErrors.SendError(QStringLiteral("The connection to the multi-user server was lost (%1); trying again.")
                           .arg(aReason));
    fReconnectDelayMS = ReconnectFirstDelayMS;
    // Not from inside the channel's own signal.
    fReconnectTimer.start(fReconnectDelayMS);
    SetState(TMUServerLinkState::Reconnecting);
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecServerLinkLost);
}

// An attempt to take the connection up again: the channel is opened on a
// thread of its own and handed back to the module's thread once it is in.
struct TDMMuServerService::TAttempt
{
    std::unique_ptr<TkvMUServerChannel> Channel;
    QString Error;
};

void TDMMuServerService::Reconnect()
{
    if (fState != TMUServerLinkState::Reconnecting || !fChannel || fAttemptThread)
        return;
    QByteArray secret;
    try {
        secret = AccessSecret();
    } catch (const EkvError& e) {
        RetryLater(e.Message());
        return;
    }
    // Whatever the station keeps is read here, not on the attempt's thread.
    auto attempt = std::make_shared<TAttempt>();
    attempt->Channel = NewChannel();
    attempt->Channel->ConnectTimeoutMS = ReconnectAttemptTimeoutMS;
    attempt->Channel->PinnedFingerprint = kvServerFingerprint();
    QThread* home = QThread::currentThread();
    const QString host = fHost;
    const quint16 port = quint16(fPort + 1);
    JoinEndedAttempts();
    std::unique_ptr<QThread> thread(QThread::create([attempt, home, host, port, secret] {
        try {
            attempt->Channel->Open(host, port, secret);
            attempt->Channel->MoveToThread(home);
        } catch (const EkvError& e) {
            attempt->Error = e.Message();
        }
    }));
    thread->setObjectName(QStringLiteral("quillary-reconnect"));
    const quint64 number = ++fAttemptNumber;
    QObject::connect(thread.get(), &QThread::finished, &fReconnectTimer,
                     [this, number, attempt] { AttemptEnded(number, attempt); });
    fAttemptThread = std::move(thread);
    fAttemptThread->start();
}

void TDMMuServerService::AbandonAttempt()
{
    if (!fAttemptThread)
        return;
    // Its end, when already on its way here, is not taken for the next
    // attempt's.
    ++fAttemptNumber;
    fAbandonedAttempts.push_back(std::move(fAttemptThread));
    JoinEndedAttempts();
}

void TDMMuServerService::JoinEndedAttempts()
{
    std::erase_if(fAbandonedAttempts, [](const std::unique_ptr<QThread>& aThread) {
        if (!aThread->isFinished())
            return false;
        aThread->wait();
        return true;
    });
}

void TDMMuServerService::RetryLater(const QString& aReason)
{
    CSErrors.SendError(QStringLiteral("The multi-user server cannot be reached yet: %1").arg(aReason));
    fReconnectDelayMS = qMin(fReconnectDelayMS * 2, ReconnectMaxDelayMS);
    fReconnectTimer.start(fReconnectDelayMS);
}

void TDMMuServerService::AttemptEnded(quint64 aNumber, const std::shared_ptr<TAttempt>& aAttempt)
{
    // One given up: its thread is joined with the others.
    if (aNumber != fAttemptNumber || !fAttemptThread) {
        aAttempt->Channel.reset();
        return;
    }
    fAttemptThread->wait();
    fAttemptThread.reset();
    // Disconnected (or connected anew) meanwhile: the attempt is not wanted.
    if (fState != TMUServerLinkState::Reconnecting || !fChannel) {
        aAttempt->Channel.reset();
        return;
    }
    if (!aAttempt->Error.isEmpty() || !aAttempt->Channel->IsOpen()) {
        aAttempt->Channel.reset();
        RetryLater(aAttempt->Error.isEmpty() ? QStringLiteral("the connection ended at once") : aAttempt->Error);
        return;
    }
    fService = nullptr;
    fChannel = std::move(aAttempt->Channel);
    fChannel->OnServerEvent = [this](const TkvServerEvent& aEvent) { OnServerEvent(aEvent); };
    fChannel->OnClosed = [this](const QString& aReason) { LinkLost(aReason); };
    fService = CoMUServerService::Create(fChannel.get());
    fChannel->ResumeKeepAlive();
    if (!fChannel->IsOpen()) {
        // Lost again while it moved.
        RetryLater(QStringLiteral("the connection ended at once"));
        return;
    }
    Reconnected();
}

void TDMMuServerService::Reconnected()
{
    fSessionID = fChannel->SessionID();
    CSMisc.Send(QStringLiteral("The connection to the multi-user server is back"));
    SetState(TMUServerLinkState::Connected);
    // A server that went away took this station's database connection
    // with it: it is opened again now, before anything reads.
    bool reopened = false;
    if (DM_DB) {
        try {
            reopened = DM_DB->ReopenServerConnection();
        } catch (const std::exception& e) {
            CSErrors.SendError(
                QStringLiteral("The database connection could not be opened again: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // What this station did meanwhile goes out now, under its new id.
    while (!fOutbox.empty() && fChannel->IsOpen()) {
        TkvServerEvent event = fOutbox.front();
        event.SenderID = fSessionID;
        try {
            fChannel->SendEvent(event);
        } catch (const EkvError&) {
            break; // lost again: the rest waits for the next connection
        }
        fOutbox.pop_front();
    }
    SendBinding();
    RefreshCachedLists();
    // The session row and lock (on a new database connection), the open
    // lists and the main window follow.
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecServerLinkRestored, reopened ? 1 : 0);
}

void TDMMuServerService::BindSession(const QByteArray& aSessionID, const QByteArray& aSessionSecret)
{
    // The session this station had has ended (a logout, or a new row in its
    // place): the server, which counts it as live until told, forgets it.
    const auto end = [this](const QByteArray& aSession, const QByteArray& aSecret) {
        try {
            fService->RemoveUserSession(aSession, aSecret);
        } catch (const EkvError& e) {
            CSErrors.SendError(QStringLiteral("The multi-user server did not end this station's earlier session: %1")
                                   .arg(e.Message()));
        }
    };
    const bool open = fService && fChannel && fChannel->IsOpen();
    if (!fBoundSession.isEmpty() && fBoundSession != aSessionID && open)
        end(fBoundSession, fBoundSessionSecret);
    // The session bound before the station last left this server, unless
    // it is the one bound again; its secret proves it from any connection.
    if (!fLeftSession.isEmpty() && open && fLeftServer == QStringLiteral("%1:%2").arg(fHost).arg(fPort)
        && fLeftSession != aSessionID && fLeftSession != fBoundSession)
        end(fLeftSession, fLeftSessionSecret);
    if (open) {
        fLeftSession.clear();
        fLeftSessionSecret.clear();
        fLeftServer.clear();
    }
    fBoundSession = aSessionID;
    fBoundSessionSecret = aSessionSecret;
    SendBinding();
}

void TDMMuServerService::SendBinding()
{
    if (fBoundSession.isEmpty() || !fService || !fChannel || !fChannel->IsOpen())
        return;
    try {
        fService->BindUserSession(fBoundSession, fBoundSessionSecret);
    } catch (const EkvError& e) {
        CSErrors.SendError(QStringLiteral("The multi-user server did not take this station's session: %1")
                               .arg(e.Message()));
    }
}

void TDMMuServerService::RefreshCachedLists()
{
    if (!kvgListRegistry)
        return;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        TkvCachedList* list = kvgListRegistry->Lists(i);
        if (!list->IsLoaded())
            continue;
        try {
            list->Refresh(true);
        } catch (const EkvError& e) {
            // Reloaded completely the next time it refreshes.
            list->SetMarkedForRefreshment(true);
            CSErrors.SendError(QStringLiteral("Failed to reload list %1: %2").arg(list->ListName(), e.Message()));
        }
    }
}

void TDMMuServerService::ObserveEvent(const TkvEvent& aEvent)
{
    if (!fService || !IsRelayed(aEvent))
        return;
    TkvServerEvent event;
    event.SenderID = fSessionID;
    event.Code = aEvent.Code();
    event.IntegerData = aEvent.IntegerData();
    event.StringData = aEvent.StringData().toUtf8();
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    event.InstantObjectInfo().InstantUpdateCount = info.InstantUpdateCount;
    event.InstantObjectInfo().InstantClassName = info.InstantClassName.toUtf8();
    event.InstantObjectInfo().InstantID = info.InstantID.toUtf8();
    if (!fChannel->IsOpen()) {
        // Kept for the connection to come; past the bound the oldest goes.
        if (fOutbox.size() >= size_t(MaxOutboxEvents))
            fOutbox.pop_front();
        fOutbox.push_back(event);
        return;
    }
    CSMisc.Send(QStringLiteral("Sending Event To Server"),
                QStringLiteral("%1 %2 %3").arg(aEvent.Code()).arg(info.InstantClassName, info.InstantID));
    fService->SendEvent(event);
}

void TDMMuServerService::OnServerEvent(const TkvServerEvent& aEvent)
{
    if (aEvent.SenderID == fSessionID)
        return;
    fEventQueue.push_back(std::make_unique<TQueuedEvent>(aEvent, Now() + EventDelayMS));
}

void TDMMuServerService::MUServerEventTimerTimer()
{
    // Take the due events out first: a handler may disconnect (and so
    // clear the queue) while they are delivered.
    const qint64 now = Now();
    std::vector<std::unique_ptr<TQueuedEvent>> due;
    // In the order they arrived, which is the order they were sent: a store
    // and the delete right after it must end with the object gone.
    const auto notDue = std::stable_partition(fEventQueue.begin(), fEventQueue.end(),
                                              [now](const auto& e) { return e->fQueueTimeStamp > now; });
    std::move(notDue, fEventQueue.end(), std::back_inserter(due));
    fEventQueue.erase(notDue, fEventQueue.end());
    for (const auto& e : due)
        if (kvEventDispatcher)
            kvEventDispatcher->SendEvent(e->FSenderID, quint16(e->FCode), e->fStringData, e->fIntegerData, e->fIOUC,
                                         e->fIOCN, e->fIOID);
}
