#pragma once

// The one notification channel of the system. Code builds an event with a
// numeric code and some data and hands it to the global dispatcher
// kvEventDispatcher, which calls every attached observer synchronously, in
// attach order, before the send returns.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TPersistentObject;

// Event codes. 1xxx objects, 2xxx forms, 4xxx database and session,
// 5xxx recalculation, 7xxx plug-in loading, 8xxx system start, 16xxx
// contact import.
enum : quint16 {
    kvecObjectStored = 1002,
    kvecPluginObjectChanged = 1004,
    kvecObjectDisposed = 1007,
    kvecTransactionCommitted = 1010,
    kvecFormCreated = 2001,
    kvecFormDestroyed = 2002,
    kvecFormShown = 2006,
    kvecFormDefaultsInitialized = 2008,
    kvecFormClosed = 2010,
    kvecRecentDocumentsChanged = 2011,
    kvecLoggedIn = 4001,
    kvecLoginFailed = 4002,
    kvecLoggedOut = 4003,
    kvecExclusiveLockTaken = 4004,
    kvecExclusiveLockReleased = 4005,
    kvecDatabaseConnected = 4006,
    kvecDatabaseDisconnected = 4007,
    kvecSchemaBuildStart = 4012,
    kvecSchemaBuildDone = 4013,
    kvecSchemaBuildCommandDone = 4014,
    kvecSchemaBuildCommandFailed = 4015,
    kvecQueryTimeoutChanged = 4016,
    // The multi-user server's connection was lost and is being taken up
    // again; it is back (IntegerData 1 when the database connection had to
    // be opened anew, else 0).
    kvecServerLinkLost = 4017,
    kvecServerLinkRestored = 4018,
    kvecObjectRecalculated = 5001,
    kvecPluginLoadingStart = 7001,
    kvecPluginLoadingDone = 7002,
    kvecPluginLibraryLoading = 7003,
    kvecSystemInitialized = 8001,
    kvecContactImportTableRebuilt = 16001,
    kvecContactImportTableRebuilding = 16002,
};

// The business object an event is about.
struct TkvInstantObjectInfo
{
    // Not owned; null for events without an object and for events received
    // from another workstation. Valid only while the event is delivered: the
    // dispatcher clears it once delivery is over, so the history keeps the
    // class name and Id only.
    const TPersistentObject* InstantObject = nullptr;
    qint32 InstantUpdateCount = -1;
    QString InstantClassName;
    QString InstantID;
    QString OwnerClassName;
    QString OwnerID;
    QString OwnerAttributeName;
};

class TkvEvent
{
public:
    explicit TkvEvent(quint16 aCode);
    TkvEvent(quint16 aCode, qint32 aIntegerData);
    TkvEvent(quint16 aCode, const QString& aStringData);
    // Class name, object, Id, update count and, for a part of another
    // object, the owner's class name, Id and attribute name.
    TkvEvent(quint16 aCode, const TPersistentObject* aObject);
    // A non-persistent object: only its class name (from its meta-object).
    TkvEvent(quint16 aCode, const QObject* aObject);
    // An event received from another workstation; no object reference.
    TkvEvent(const QByteArray& aSenderID, quint16 aCode, const QString& aStringData, qint32 aIntegerData,
             qint32 aInstantUpdateCount, const QString& aInstantClassName, const QString& aInstantID);
    virtual ~TkvEvent();

    const QByteArray& SenderID() const { return fSenderID; }
    quint16 Code() const { return FCode; }
    qint32 IntegerData() const { return FIntegerData; }
    const QString& StringData() const { return FStringData; }
    const TkvInstantObjectInfo& InstantObjectInfo() const { return FInstantObjectInfo; }

    // Hands this event, which must have been created with new, to the
    // dispatcher; the dispatcher owns it from then on.
    void Send();

protected:
    // Form events start from nothing but the code.
    struct NoDefaults {};
    TkvEvent(quint16 aCode, NoDefaults);

private:
    friend class TkvEventDispatcher;
    void SetObject(const TPersistentObject* aObject);
    void SetObject(const QObject* aObject);

    QByteArray fSenderID;
    quint16 FCode = 0;
    qint32 FIntegerData = -1;
    QString FStringData;
    TkvInstantObjectInfo FInstantObjectInfo;
};

// The life-cycle events of a window: its handle and class name, IntegerData 0.
class TkvFormEvent : public TkvEvent
{
public:
    // The class name from the window's meta-object.
    TkvFormEvent(quint16 aCode, const QObject* aForm);
    // A window that names its class itself (while it is being built or
    // destroyed its meta-object is that of a base class).
    TkvFormEvent(quint16 aCode, const QObject* aForm, const QString& aFormClassName);

    quintptr FormHandle() const { return fFormHandle; }
    void SetFormHandle(quintptr aHandle) { fFormHandle = aHandle; }
    const QString& FormClassName() const { return fFormClassName; }

private:
    quintptr fFormHandle = 0;
    QString fFormClassName;
};

// A window's handle as form events carry it.
quintptr kvFormHandle(const QObject* aForm);

// Observers receive the event for the length of the call only.
using TObserveEventEvent = std::function<void(const TkvEvent& aEvent)>;

class TkvEventObserver
{
public:
    // Attaches itself to kvEventDispatcher when the dispatcher exists; one
    // created while it does not stays detached for its whole life.
    explicit TkvEventObserver(TObserveEventEvent aEventHandlingMethod);
    virtual ~TkvEventObserver();
    TkvEventObserver(const TkvEventObserver&) = delete;
    TkvEventObserver& operator=(const TkvEventObserver&) = delete;

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aEnabled) { fEnabled = aEnabled; }
    const TObserveEventEvent& OnObserveEvent() const { return FOnObserveEvent; }

    // From now on only events with these codes reach the observer; every
    // event again when the list is empty (as at the start).
    void ObserveOnly(std::vector<quint16> aCodes);
    bool Observes(quint16 aCode) const
    {
        return fCodes.empty() || std::find(fCodes.cbegin(), fCodes.cend(), aCode) != fCodes.cend();
    }
    bool ObservesEverything() const { return fCodes.empty(); }
    const std::vector<quint16>& ObservedCodes() const { return fCodes; }

    void ObserveEvent(const TkvEvent& aEvent);

private:
    bool fEnabled = true;
    std::vector<quint16> fCodes;
    TObserveEventEvent FOnObserveEvent;
};

class TkvEventDispatcher
{
public:
    // The history keeps at most this many events.
    static constexpr int MaxEvents = 1000;

    TkvEventDispatcher();
    ~TkvEventDispatcher();
    TkvEventDispatcher(const TkvEventDispatcher&) = delete;
    TkvEventDispatcher& operator=(const TkvEventDispatcher&) = delete;

    // The same observer attached twice is called twice.
    void Attach(TkvEventObserver* aObserver);
    // Removes the first occurrence. An observer detached (or destroyed)
    // during a dispatch is not called for that event unless it was already.
    void Detach(TkvEventObserver* aObserver);

    // Takes ownership of the event (created with new).
    void SendEvent(TkvEvent* aEvent);
    void SendEvent(std::unique_ptr<TkvEvent> aEvent);
    void SendEvent(quint16 aEventCode);
    void SendEvent(quint16 aEventCode, const QString& aStringData);
    void SendEvent(quint16 aEventCode, const char* aStringData) { SendEvent(aEventCode, QString::fromUtf8(aStringData)); }
    void SendEvent(quint16 aEventCode, qint32 aIntegerData);
    void SendEvent(quint16 aEventCode, const TPersistentObject* aObject);
    void SendEvent(quint16 aEventCode, const QObject* aObject);
    // Built from the object when one is given, else from the code; then the
    // integer and string data are set from the arguments.
    void SendEvent(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                   const TPersistentObject* aObject);
    void SendEvent(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                   const QObject* aObject);
    void SendEvent(const QByteArray& aSenderID, quint16 aEventCode, const QString& aStringData,
                   qint32 aIntegerData, qint32 aInstantUpdateCount, const QString& aInstantClassName,
                   const QString& aInstantID);

    // Drops the event when nobody listens for its code; else records it and
    // delivers it to every observer of its code attached when the dispatch
    // began that is still attached when its turn comes, whatever the
    // handlers attach, detach or destroy meanwhile; swallows what they throw
    // and trims the history.
    void DispatchEvent(TkvEvent* aEvent);
    void DispatchEvent(std::shared_ptr<TkvEvent> aEvent);

    // Whether an attached observer listens for events of aCode (enabled or
    // not): a sender may skip building an event nobody would receive.
    bool IsObserved(quint16 aCode) const;
    // An attached observer changed the codes it listens for.
    void ObservedCodesChanged() { fObservedCodesKnown = false; }

    // Writes the event's code (and object class and Id) to the
    // miscellaneous log channel.
    void LogEventToCodeSite(const TkvEvent& aEvent) const;

    int ObserverCount() const { return fObserverCount; }
    // Oldest first.
    const std::deque<std::shared_ptr<TkvEvent>>& Events() const { return FEvents; }

private:
    // Sends an event carrying aStringData and aIntegerData and, when given,
    // aObject (a QObject or a persistent object).
    template <class TObject>
    void SendEventWithData(quint16 aEventCode, const QString& aStringData, qint32 aIntegerData,
                           const TObject* aObject);

    // Drops the places that observers left during the dispatches now over.
    void CompactObservers();

    // Attach order. While a dispatch runs, a detached observer's place is
    // emptied, not removed, so that every position the dispatch has still to
    // visit keeps its observer; the empty places go when the outermost
    // dispatch ends.
    std::vector<TkvEventObserver*> FEventObservers;
    int fObserverCount = 0;
    // The codes the attached observers listen for, gathered again after an
    // attach, a detach or a change of an observer's codes.
    mutable bool fObservedCodesKnown = false;
    mutable bool fEverythingObserved = false;
    mutable std::vector<quint16> fObservedCodes;
    int fDispatchDepth = 0;
    std::deque<std::shared_ptr<TkvEvent>> FEvents;
};

// The global dispatcher: created by QuillbaseInitialize before anything
// else, freed by QuillbaseFinalize.
extern TkvEventDispatcher* kvEventDispatcher;

void kvEventsInitialize();
void kvEventsFinalize();
