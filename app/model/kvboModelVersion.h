#pragma once

// The one record that tells which model version a database holds, with the
// checksum of the program's model.

#include "PersistentObject.h"

inline constexpr double kvCurrentModelVersion = 3.03;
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
