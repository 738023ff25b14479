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
    MUServerEventTimer.setInterval(EventDelayMS);
    MUServerEventTimer.callOnTimeout([this] { MUServerEventTimerTimer(); });
    fReconnectTimer.setSingleShot(true);
    fReconnectTimer.callOnTimeout([this] { Reconnect(); });
}

TDMMuServerService::~TDMMuServerService()
{
    Disconnect();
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
    return channel;
}

void TDMMuServerService::Connect(const QString& aServerIP)
{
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
    fBoundSession.clear();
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
}

void TDMMuServerService::Reconnect()
{
    if (fState != TMUServerLinkState::Reconnecting || !fChannel)
        return;
    try {
        // The attempt holds this thread: it gives up soon and tries later.
        fChannel->ConnectTimeoutMS = ReconnectAttemptTimeoutMS;
        fChannel->Open(fHost, quint16(fPort + 1), AccessSecret());
    } catch (const EkvError& e) {
        CSErrors.SendError(QStringLiteral("The multi-user server cannot be reached yet: %1").arg(e.Message()));
        fReconnectDelayMS = qMin(fReconnectDelayMS * 2, ReconnectMaxDelayMS);
        fReconnectTimer.start(fReconnectDelayMS);
        return;
    }
    fSessionID = fChannel->SessionID();
    CSMisc.Send(QStringLiteral("The connection to the multi-user server is back"));
    SetState(TMUServerLinkState::Connected);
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
}

void TDMMuServerService::BindSession(const QByteArray& aSessionID)
{
    fBoundSession = aSessionID;
    SendBinding();
}

void TDMMuServerService::SendBinding()
{
    if (fBoundSession.isEmpty() || !fService || !fChannel || !fChannel->IsOpen())
        return;
    try {
        fService->BindUserSession(fBoundSession);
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
