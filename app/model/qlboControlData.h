#pragma once

// The version text embedded in the system-settings record.

#include "qlboObject.h"

class TQLboControlData : public TQLboObject
{
public:
    explicit TQLboControlData(const TClassMetadata* aClass);
    QString VersionString() const;
    void SetVersionString(const QString& aValue);

protected:
    void AfterCreate() override;
};

void qlboControlDataRegister();
