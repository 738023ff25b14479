#pragma once

// The permission level of a user, which windows and plug-ins consult.

#include "qlboObject.h"

class TQLboUserPermissions : public TQLboObject
{
public:
    explicit TQLboUserPermissions(const TClassMetadata* aClass);
    TkvUserPermissionLevel PermissionLevel() const;
    void SetPermissionLevel(TkvUserPermissionLevel aValue);

protected:
    void InitializeDefaults() override;
};

void qlboUserPermissionsRegister();
