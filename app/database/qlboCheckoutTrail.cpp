/*
 * Keeps the check-out trail as persistent objects whose fields are read and written by attribute
 * name. Find and AllRows use SQL only to get Ids, then load each row through Retrieve. New, Find
 * and AllRows cast what the persistence layer returns to this class, and New uses the result at
 * once, so qlboCheckoutTrailRegister has to run before them.
 */
#include "qlboCheckoutTrail.h"

#include "Broker.h"
#include "PersistentModel.h"

#include <QSqlQuery>

namespace {
const QString kTrailClass = QStringLiteral("TQLboCheckOutTrail");
const QString kAuditObjectID = QStringLiteral("AuditObjectID");
const QString kAuditObjectClass = QStringLiteral("AuditObjectClass");
// Serves both as an attribute name and as the column AllRows sorts by, so the two must stay the
// same.
const QString kTimestamp = QStringLiteral("Timestamp");
const QString kAuditOperation = QStringLiteral("AuditOperation");
const QString kTrailBaseUpdateCount = QStringLiteral("BaseUpdateCount");

TBroker* TrailBroker(TBroker* aBroker)
{
    return aBroker ? aBroker : TBroker::Default();
}
} // namespace

TQLboCheckOutTrail::TQLboCheckOutTrail(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

TObjectRef<TQLboCheckOutTrail> TQLboCheckOutTrail::New(const QString& aClassName, const QString& aObjectID)
{
    auto created = TPersistentObject::Create(kTrailClass);
    TObjectRef<TQLboCheckOutTrail> row(dynamic_cast<TQLboCheckOutTrail*>(created.Get()));
    row->SetAuditObjectClass(aClassName);
    row->SetAuditObjectID(aObjectID);
    // The row is only in memory at this point. The caller replaces this placeholder with the real
    // operation and stores the row.
    row->SetAuditOperation(atUnknownOp);
    return row;
}

TObjectRef<TQLboCheckOutTrail> TQLboCheckOutTrail::Find(const QString& aClassName, const QString& aObjectID,
                                                        TBroker* aBroker)
{
    TBroker* broker = TrailBroker(aBroker);
    QSqlQuery query = broker->Execute(
        QStringLiteral("SELECT ID FROM AuditTrail WHERE AuditObjectClass = ? AND AuditObjectID = ?"),
        {aClassName, aObjectID});
    // Only the first match is read. The query does not enforce one row per class and Id, so
    // whoever adds rows should call Find first.
    if (!query.next())
        return {};
    auto row = TPersistentObject::Retrieve(kTrailClass, query.value(0).toString(), broker);
    return TObjectRef<TQLboCheckOutTrail>(dynamic_cast<TQLboCheckOutTrail*>(row.Get()));
}

QList<TObjectRef<TQLboCheckOutTrail>> TQLboCheckOutTrail::AllRows(TBroker* aBroker)
{
    TBroker* broker = TrailBroker(aBroker);
    // Timestamp is also a type name in SQL, so the column name goes through the broker's
    // Identifier instead of being written in plainly.
    QSqlQuery query = broker->Execute(QStringLiteral("SELECT ID FROM AuditTrail ORDER BY %1, ID")
                                          .arg(broker->Identifier(kTimestamp)));
    // The Ids are all read before the first Retrieve, so no other query runs on the broker while
    // this result is still being stepped through.
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    QList<TObjectRef<TQLboCheckOutTrail>> rows;
    for (const QString& id : std::as_const(ids)) {
        auto row = TPersistentObject::Retrieve(kTrailClass, id, broker);
        // A null or an object of another class is left out, so the list can be shorter than the
        // Ids read.
        if (auto* trail = dynamic_cast<TQLboCheckOutTrail*>(row.Get()))
            rows.append(TObjectRef<TQLboCheckOutTrail>(trail));
    }
    return rows;
}

void TQLboCheckOutTrail::Clear(TBroker* aBroker)
{
    TrailBroker(aBroker)->Execute(QStringLiteral("DELETE FROM AuditTrail"));
}

QString TQLboCheckOutTrail::AuditObjectID() const { return Value(kAuditObjectID).toString(); }
void TQLboCheckOutTrail::SetAuditObjectID(const QString& aValue) { SetValue(kAuditObjectID, aValue); }
QString TQLboCheckOutTrail::AuditObjectClass() const { return Value(kAuditObjectClass).toString(); }
void TQLboCheckOutTrail::SetAuditObjectClass(const QString& aValue) { SetValue(kAuditObjectClass, aValue); }
QDateTime TQLboCheckOutTrail::Timestamp() const { return Value(kTimestamp).toDateTime(); }
void TQLboCheckOutTrail::SetTimestamp(const QDateTime& aValue) { SetValue(kTimestamp, aValue); }
qint32 TQLboCheckOutTrail::AuditOperation() const { return Value(kAuditOperation).toInt(); }
void TQLboCheckOutTrail::SetAuditOperation(qint32 aValue) { SetValue(kAuditOperation, aValue); }
// An unset value converts to 0, which is the "not known" count.
qint32 TQLboCheckOutTrail::BaseUpdateCount() const { return Value(kTrailBaseUpdateCount).toInt(); }
void TQLboCheckOutTrail::SetBaseUpdateCount(qint32 aValue) { SetValue(kTrailBaseUpdateCount, aValue); }

TObjectRef<TPersistentObject> TQLboCheckOutTrail::AuditObject() const
{
    // The class name is stored as plain text, so it may name a class the live model lacks. That
    // gives null here, before Retrieve is asked for it.
    if (!TPersistentModel::Live()->FindClass(AuditObjectClass()))
        return {};
    return TPersistentObject::Retrieve(AuditObjectClass(), AuditObjectID(), Broker());
}

QString TQLboCheckOutTrail::HumanizedAuditOperation() const
{
    return kvHumanizedCheckoutOperation(AuditOperation());
}

void TQLboCheckOutTrail::BeforeStore()
{
    TPersistentObject::BeforeStore();
    // Later stores keep the first stamp, so a row first stored at 10:00 and changed at 11:00 still
    // sorts as 10:00 in AllRows. A time set by hand before the first store is overwritten.
    if (UpdateCount() == 0)
        SetTimestamp(QDateTime::currentDateTime());
}

void qlboCheckoutTrailRegister()
{
    TPersistentModel::RegisterFactory(kTrailClass, MakeObjectFactory<TQLboCheckOutTrail>());
}
