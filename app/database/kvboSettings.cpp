#include "kvboSettings.h"

#include "PersistentModel.h"
#include "kvEvents.h"

TkvboSetting::TkvboSetting(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

QString TkvboSetting::Value() const
{
    return TPersistentObject::Value(QStringLiteral("Value")).toString();
}

void TkvboSetting::SetValue(const QString& aValue)
{
    TPersistentObject::SetValue(QStringLiteral("Value"), aValue);
}

void TkvboSetting::AfterStore()
{
    TPersistentObject::AfterStore();
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecObjectStored, this);
}

void kvboSettingsRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TkvboSetting"), MakeObjectFactory<TkvboSetting>());
}
