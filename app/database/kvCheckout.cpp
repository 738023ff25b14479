#include "kvCheckout.h"

#include "kvEvents.h"
#include "kvIntf.h"
#include "kvuiDMCodeSite.h"
#include "qlboCheckoutTrail.h"
#include "qlboMeasure.h"

TkvCheckoutObserver* kvgCheckoutObserver = nullptr;

namespace {

bool IsCheckedOut()
{
    const TkvIntfPtr<IkvSystemSettings> settings = qlLoadedSystemSettings();
    return settings && settings->GetCheckedOut();
}

QString OperationInCapitals(TkvCheckoutOperation aOperation)
{
    return kvHumanizedCheckoutOperation(aOperation).toUpper();
}

} // namespace

void TkvCheckoutObserver::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (Event.Code() != kvecObjectStored && Event.Code() != kvecObjectDisposed)
        return;
    const TkvInstantObjectInfo& info = Event.InstantObjectInfo();
    if (!info.OwnerClassName.isEmpty() || info.InstantClassName.isEmpty() || info.InstantID.isEmpty())
        return;
    if (info.InstantClassName.compare(QStringLiteral("TQLboUserSession"), Qt::CaseInsensitive) == 0
        || info.InstantClassName.compare(QStringLiteral("TQLboSystemSettings"), Qt::CaseInsensitive) == 0)
        return;
    // Events from other stations carry no object: they are not this copy's
    // changes.
    if (!info.InstantObject)
        return;
    if (!IsCheckedOut())
        return;

    const TkvCheckoutOperation operation = Event.Code() == kvecObjectDisposed ? atDelete
        : info.InstantUpdateCount == 1                                        ? atAdd
                                                                              : atModify;
    TBroker* broker = info.InstantObject->Broker();
    TObjectRef<TQLboCheckOutTrail> row = TQLboCheckOutTrail::Find(info.InstantClassName, info.InstantID, broker);
    if (!row)
        row = TQLboCheckOutTrail::New(info.InstantClassName, info.InstantID);
    if (broker)
        row->SetBroker(broker);

    switch (row->AuditOperation()) {
    case atUnknownOp:
        qCDebug(lcCSMisc).noquote() << QStringLiteral("UNKNOWN to %1: %2 with ID %3")
                                           .arg(OperationInCapitals(operation), info.InstantClassName, info.InstantID);
        row->SetAuditOperation(operation);
        row->Store();
        break;
    case atAdd:
        if (operation == atDelete) {
            qCDebug(lcCSMisc).noquote()
                << QStringLiteral("ADD to DISPOSE: Disposing audit trail for %1, added and deleted this session.")
                       .arg(info.InstantClassName);
            row->Dispose();
        }
        break;
    case atModify:
        if (operation == atAdd)
            throw EkvCheckoutTrailError(QStringLiteral("Attempt to switch checkout trail atModify to atAdd"));
        if (operation == atDelete) {
            qCDebug(lcCSMisc).noquote()
                << QStringLiteral("MODIFY to DELETE: %1 with ID %2").arg(info.InstantClassName, info.InstantID);
            row->SetAuditOperation(atDelete);
            row->Store();
        }
        break;
    default:
        throw EkvCheckoutTrailError(
            QStringLiteral("Attempt to modify a checkout trail already marked for deletion -- should be impossible!"));
    }
}
