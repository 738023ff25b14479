#include "kvEvents.h"

#include "PersistentObject.h"
#include "kvuiDMCodeSite.h"

#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>

#include <algorithm>

TkvEventDispatcher* kvEventDispatcher = nullptr;

void kvEventsInitialize()
{
    if (!kvEventDispatcher)
        kvEventDispatcher = new TkvEventDispatcher;
}

void kvEventsFinalize()
{
    delete kvEventDispatcher;
    kvEventDispatcher = nullptr;
}

// ---------------------------------------------------------------- TkvEvent

TkvEvent::TkvEvent(quint16 aCode)
    : FCode(aCode)
{
}

TkvEvent::TkvEvent(quint16 aCode, qint32 aIntegerData)
    : FCode(aCode)
    , FIntegerData(aIntegerData)
{
}

TkvEvent::TkvEvent(quint16 aCode, const QString& aStringData)
    : FCode(aCode)
    , FStringData(aStringData)
{
}

TkvEvent::TkvEvent(quint16 aCode, const QObject* aObject)
    : FCode(aCode)
{
    SetObject(aObject);
}

TkvEvent::TkvEvent(const QByteArray& aSenderID, quint16 aCode, const QString& aStringData, qint32 aIntegerData,
                   qint32 aInstantUpdateCount, const QString& aInstantClassName, const QString& aInstantID)
    : fSenderID(aSenderID)
    , FCode(aCode)
    , FIntegerData(aIntegerData)
    , FStringData(aStringData)
{
    FInstantObjectInfo.InstantUpdateCount = aInstantUpdateCount;
    FInstantObjectInfo.InstantClassName = aInstantClassName;
    FInstantObjectInfo.InstantID = aInstantID;
}

TkvEvent::TkvEvent(quint16 aCode, NoDefaults)
    : FCode(aCode)
    , FIntegerData(0)
{
}

TkvEvent::~TkvEvent() = default;

void TkvEvent::SetObject(const QObject* aObject)
{
    if (aObject)
        FInstantObjectInfo.InstantClassName = QString::fromLatin1(aObject->metaObject()->className());
}

void TkvEvent::Send()
{
    std::shared_ptr<TkvEvent> self(this);
    if (kvEventDispatcher)
        kvEventDispatcher->DispatchEvent(std::move(self));
}

// ------------------------------------------------------------ TkvFormEvent

quintptr kvFormHandle(const QObject* aForm)
{
    return reinterpret_cast<quintptr>(aForm);
}

TkvFormEvent::TkvFormEvent(quint16 aCode, const QObject* aForm)
    : TkvFormEvent(aCode, aForm, aForm ? QString::fromLatin1(aForm->metaObject()->className()) : QString())
{
}

TkvFormEvent::TkvFormEvent(quint16 aCode, const QObject* aForm, const QString& aFormClassName)
    : TkvEvent(aCode, NoDefaults{})
    , fFormHandle(kvFormHandle(aForm))
    , fFormClassName(aFormClassName)
{
}

// -------------------------------------------------------- TkvEventObserver

TkvEventObserver::TkvEventObserver(TObserveEventEvent aEventHandlingMethod)
    : FOnObserveEvent(std::move(aEventHandlingMethod))
{
    if (kvEventDispatcher)
        kvEventDispatcher->Attach(this);
}

TkvEventObserver::~TkvEventObserver()
{
    if (kvEventDispatcher)
        kvEventDispatcher->Detach(this);
}

void TkvEventObserver::ObserveOnly(std::vector<quint16> aCodes)
{
    fCodes = std::move(aCodes);
    if (kvEventDispatcher)
        kvEventDispatcher->ObservedCodesChanged();
}

void TkvEventObserver::ObserveEvent(const TkvEvent& aEvent)
{
    if (FOnObserveEvent)
        FOnObserveEvent(aEvent);
}

// ------------------------------------------------------ TkvEventDispatcher

TkvEventDispatcher::TkvEventDispatcher() = default;

// Events still in the history go with the dispatcher.
TkvEventDispatcher::~TkvEventDispatcher() = default;

void TkvEventDispatcher::Attach(TkvEventObserver* aObserver)
{
    if (!aObserver)
        return;
    FEventObservers.push_back(aObserver);
    ++fObserverCount;
    fObservedCodesKnown = false;
}

void TkvEventDispatcher::Detach(TkvEventObserver* aObserver)
{
    if (!aObserver)
        return;
    const auto it = std::find(FEventObservers.begin(), FEventObservers.end(), aObserver);
    if (it == FEventObservers.end())
        return;
    --fObserverCount;
    fObservedCodesKnown = false;
    if (fDispatchDepth > 0)
        *it = nullptr;
    else
        FEventObservers.erase(it);
}

bool TkvEventDispatcher::IsObserved(quint16 aCode) const
{
    if (fObserverCount == 0)
        return false;
    if (!fObservedCodesKnown) {
        fEverythingObserved = false;
        fObservedCodes.clear();
        for (const TkvEventObserver* o : FEventObservers) {
            if (!o)
                continue;
            if (o->ObservesEverything()) {
                fEverythingObserved = true;
                break;
            }
            fObservedCodes.insert(fObservedCodes.end(), o->ObservedCodes().cbegin(), o->ObservedCodes().cend());
        }
        std::sort(fObservedCodes.begin(), fObservedCodes.end());
        fObservedCodes.erase(std::unique(fObservedCodes.begin(), fObservedCodes.end()), fObservedCodes.end());
        fObservedCodesKnown = true;
    }
    return fEverythingObserved || std::binary_search(fObservedCodes.cbegin(), fObservedCodes.cend(), aCode);
}

void TkvEventDispatcher::CompactObservers()
{
    std::erase(FEventObservers, nullptr);
    if (FEventObservers.empty())
        FEventObservers.shrink_to_fit();
}

void TkvEventDispatcher::SendEvent(TkvEvent* aEvent)
{
    DispatchEvent(aEvent);
}

void TkvEventDispatcher::SendEvent(std::unique_ptr<TkvEvent> aEvent)
{
    DispatchEvent(std::shared_ptr<TkvEvent>(std::move(aEvent)));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode)
{
    DispatchEvent(std::make_shared<TkvEvent>(aEventCode));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, const QString& aStringData)
{
    DispatchEvent(std::make_shared<TkvEvent>(aEventCode, aStringData));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, qint32 aIntegerData)
{
    DispatchEvent(std::make_shared<TkvEvent>(aEventCode, aIntegerData));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, const QObject* aObject)
{
    DispatchEvent(std::make_shared<TkvEvent>(aEventCode, aObject));
}

template <class TObject>
void TkvEventDispatcher::SendEventWithData(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                                           const TObject* aObject)
{
    auto event = aObject ? std::make_shared<TkvEvent>(aEventCode, aObject) : std::make_shared<TkvEvent>(aEventCode);
    event->FIntegerData = aIntegerData;
    event->FStringData = aStringData;
    DispatchEvent(std::move(event));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                                   const QObject* aObject)
{
    SendEventWithData(aEventCode, aStringData, aIntegerData, aObject);
}

void TkvEventDispatcher::SendEvent(const QByteArray& aSenderID, quint16 aEventCode, const QString& aStringData,
                                   qint32 aIntegerData, qint32 aInstantUpdateCount,
                                   const QString& aInstantClassName, const QString& aInstantID)
{
    DispatchEvent(std::make_shared<TkvEvent>(aSenderID, aEventCode, aStringData, aIntegerData, aInstantUpdateCount,
                                             aInstantClassName, aInstantID));
}

void TkvEventDispatcher::DispatchEvent(TkvEvent* aEvent)
{
    DispatchEvent(std::shared_ptr<TkvEvent>(aEvent));
}

void TkvEventDispatcher::DispatchEvent(std::shared_ptr<TkvEvent> aEvent)
{
    if (!aEvent)
        return;
    // Nobody listens: the event is dropped, not recorded.
    if (!IsObserved(aEvent->Code()))
        return;

    FEvents.push_back(aEvent);

    // Positions stay put while any dispatch runs (a detached observer leaves
    // an empty place), so the count taken here covers exactly the observers
    // attached now; those attached during the dispatch lie beyond it. aEvent
    // keeps the event alive even when nested sends trim it off the history.
    ++fDispatchDepth;
    const auto done = qScopeGuard([this, &aEvent] {
        // The object is the sender's: the history keeps its class and Id only.
        aEvent->FInstantObjectInfo.InstantObject = nullptr;
        if (--fDispatchDepth == 0 && fObserverCount != int(FEventObservers.size()))
            CompactObservers();
    });
    const size_t count = FEventObservers.size();
    const TkvEvent& event = *aEvent;
    for (size_t i = 0; i < count; ++i) {
        TkvEventObserver* observer = FEventObservers[i];
        if (!observer || !observer->Enabled() || !observer->Observes(event.Code()))
            continue;
        try {
            // The handler may destroy its own observer: nothing here touches
            // the observer after the call.
            observer->ObserveEvent(event);
        } catch (...) {
            // A failing observer neither stops the others nor reaches the sender.
        }
    }

    while (FEvents.size() > size_t(MaxEvents))
        FEvents.pop_front();
}

void TkvEventDispatcher::LogEventToCodeSite(const TkvEvent& aEvent) const
{
    CSMisc.Send(QStringLiteral("Dispatching Event ID #") + QString::number(aEvent.Code()));
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    if (!info.InstantClassName.isEmpty()) {
        CSMisc.Send(QStringLiteral("Object Class Name"), info.InstantClassName);
        CSMisc.Send(QStringLiteral("Object Id"), info.InstantID);
    }
}

// ------------------------------------------- events about persistent objects

TkvEvent::TkvEvent(quint16 aCode, const TPersistentObject* aObject)
    : FCode(aCode)
{
    SetObject(aObject);
}

void TkvEvent::SetObject(const TPersistentObject* aObject)
{
    if (!aObject)
        return;
    TkvInstantObjectInfo& info = FInstantObjectInfo;
    info.InstantObject = aObject;
    info.InstantClassName = aObject->ClassName();
    info.InstantID = aObject->Id();
    info.InstantUpdateCount = aObject->UpdateCount();
    if (const TPersistentObject* owner = aObject->Owner()) {
        info.OwnerClassName = owner->ClassName();
        info.OwnerID = owner->Id();
        info.OwnerAttributeName = aObject->OwnerAttributeName();
    }
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, const TPersistentObject* aObject)
{
    // Nothing to build for an event nobody would receive.
    if (!IsObserved(aEventCode))
        return;
    DispatchEvent(std::make_shared<TkvEvent>(aEventCode, aObject));
}

void TkvEventDispatcher::SendEvent(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                                   const TPersistentObject* aObject)
{
    SendEventWithData(aEventCode, aStringData, aIntegerData, aObject);
}
