/*
 * Holds the permission level as an integer attribute, cast to and from the enumeration, and gives
 * a new object the general user's level.
 */
#include "qlboUserPermissions.h"

#include "PersistentModel.h"

TQLboUserPermissions::TQLboUserPermissions(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

TkvUserPermissionLevel TQLboUserPermissions::PermissionLevel() const
{
    return TkvUserPermissionLevel(IntValue(QStringLiteral("PermissionLevel")));
}

void TQLboUserPermissions::SetPermissionLevel(TkvUserPermissionLevel aValue)
{
    SetIntValue(QStringLiteral("PermissionLevel"), aValue);
}

void TQLboUserPermissions::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    // Set after the base class's defaults, so that this level stands whatever they set.
    SetPermissionLevel(plGeneralUser);
}

void qlboUserPermissionsRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboUserPermissions"),
                                      MakeObjectFactory<TQLboUserPermissions>());
}
