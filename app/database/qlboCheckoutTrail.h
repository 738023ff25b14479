#pragma once

// One row of the check-out trail (table AuditTrail): the net change of one
// object of a checked-out copy since the trail was last cleared. There is at
// most one row per class and Id.

#include "PersistentObject.h"
#include "kvMergeFile.h"

#include <QDateTime>
#include <QList>

class TBroker;

class TQLboCheckOutTrail : public TPersistentObject
{
public:
    explicit TQLboCheckOutTrail(const TClassMetadata* aClass);

    static TObjectRef<TQLboCheckOutTrail> New(const QString& aClassName, const QString& aObjectID);
    // The row of that object, null when there is none.
    static TObjectRef<TQLboCheckOutTrail> Find(const QString& aClassName, const QString& aObjectID,
                                               TBroker* aBroker = nullptr);
    // Every row, oldest first; rows of the same moment by their Id, so that
    // both engines give the same order.
    static QList<TObjectRef<TQLboCheckOutTrail>> AllRows(TBroker* aBroker = nullptr);
    // Empties the trail.
    static void Clear(TBroker* aBroker = nullptr);

    QString AuditObjectID() const;
    void SetAuditObjectID(const QString& aValue);
    QString AuditObjectClass() const;
    void SetAuditObjectClass(const QString& aValue);
    QDateTime Timestamp() const;
    void SetTimestamp(const QDateTime& aValue);
    qint32 AuditOperation() const;
    void SetAuditOperation(qint32 aValue);
    // The update count the object had when the data was checked out, taken
    // when the row is made for a change or a delete of an object the copy
    // started with; 0 when not known (an object added in the copy, or a row
    // of an earlier version).
    qint32 BaseUpdateCount() const;
    void SetBaseUpdateCount(qint32 aValue);

    // The changed object; null when it no longer exists.
    TObjectRef<TPersistentObject> AuditObject() const;
    // "Add", "Modify", "Delete", "UnknownOp"; empty for any other value.
    QString HumanizedAuditOperation() const;

protected:
    // The first store stamps the row with the local time.
    void BeforeStore() override;
};

void qlboCheckoutTrailRegister();
