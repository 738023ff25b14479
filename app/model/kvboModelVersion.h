#pragma once

// The one record that tells which model version a database holds, with the
// checksum of the program's model.

#include "PersistentObject.h"

// The rule for every change of the model resources (QuillaryModel*.xml):
// a change bumps this number (and records the model's new checksum in
// ModelVersionTest, which fails until it is), and a change whose existing
// rows must be converted adds a step to the upgrade (loDBEvolver) that runs
// once, for databases stored before the new number, guarded by a settings
// flag of its own, inside the upgrade's transaction. Tables, columns and
// indexes themselves are added from the model at every connect; nothing is
// ever dropped.
//
// 3.03: the converted data of the previous generation.
// 3.04: the check-out trail (class TQLboCheckOutTrail, table AuditTrail).
// 3.05: indexes on the documents' date and customer and on the purchase
//       orders' vendor; the connect makes them, no data changes.
// 3.06: the check-out trail keeps each object's update count at check-out
//       (TQLboCheckOutTrail.BaseUpdateCount); rows of earlier versions read
//       0, which stands for "not known", so no data changes.
// 3.07: an index of the documents' customer, kind, root line item and
//       subtotal (the customer dashboard's figures); the connect makes it,
//       no data changes.
inline constexpr double kvCurrentModelVersion = 3.07;
inline const QString kvModelVersionObjectID = QStringLiteral("qSystem - Model Version Object");

class TkvboModelVersion : public TPersistentObject
{
public:
    explicit TkvboModelVersion(const TClassMetadata* aClass);
    double ModelVersionNumber() const;
    void SetModelVersionNumber(double aValue);
    QString ModelMD5Checksum() const;
    void SetModelMD5Checksum(const QString& aValue);

protected:
    void AfterCreate() override;
    void BeforeStore() override;
};

void kvboModelVersionRegister();
