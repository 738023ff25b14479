/*
 * Holds a version text as a stored attribute and fills it with 3.030 when a record is created.
 */
#include "qlboControlData.h"

#include "PersistentModel.h"

TQLboControlData::TQLboControlData(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QString TQLboControlData::VersionString() const { return StringValue(QStringLiteral("VersionString")); }
void TQLboControlData::SetVersionString(const QString& aValue) { SetStringValue(QStringLiteral("VersionString"), aValue); }

void TQLboControlData::AfterCreate()
{
    TQLboObject::AfterCreate();
    // Set after the inherited step, so this value stands over one set there.
    SetVersionString(QStringLiteral("3.030"));
}

void qlboControlDataRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboControlData"), MakeObjectFactory<TQLboControlData>());
}
