#include "kvDMMuServerService.h"

#include "PersistentObject.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvMUServerChannel.h"
#include "kvSecretStore.h"
#include "kvuiDMCodeSite.h"

#include <QElapsedTimer>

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

void TDMMuServerService::Connect(const QString& aServerIP)
{
    fEventQueue.clear();
    QString host;
    int port = MUServer::DefaultDatabasePort;
    TDM_DB::SplitServerPath(aServerIP, host, port);
    const QByteArray secret = kvServerAccessSecret();
    if (secret.isEmpty())
        throw EkvError(QStringLiteral("This station holds no access secret for the multi-user server.  Ask the "
                                      "server's administrator for it."));
    fService = nullptr;
    auto channel = std::make_unique<TkvMUServerChannel>();
    channel->Open(host, quint16(port + 1), secret, fSessionID);
    channel->OnServerEvent = [this](const TkvServerEvent& aEvent) { OnServerEvent(aEvent); };
    fChannel = std::move(channel);
    fService = CoMUServerService::Create(fChannel.get());
    MUServerEventTimer.start();
}

void TDMMuServerService::Disconnect()
{
    fEventQueue.clear();
    MUServerEventTimer.stop();
    if (fService) {
        fService = nullptr;
        fChannel.reset();
    }
}

void TDMMuServerService::ObserveEvent(const TkvEvent& aEvent)
{
    if (!fService || !fChannel->IsOpen() || !IsRelayed(aEvent))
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
    for (auto i = fEventQueue.size(); i-- > 0;) {
        if (fEventQueue[i]->fQueueTimeStamp <= now) {
            due.push_back(std::move(fEventQueue[i]));
            fEventQueue.erase(fEventQueue.begin() + qsizetype(i));
        }
    }
    for (const auto& e : due)
        if (kvEventDispatcher)
            kvEventDispatcher->SendEvent(e->FSenderID, quint16(e->FCode), e->fStringData, e->fIntegerData, e->fIOUC,
                                         e->fIOCN, e->fIOID);
}
