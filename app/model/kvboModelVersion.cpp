#include "kvboModelVersion.h"

#include "PersistentModel.h"
#include "kvCoreModel.h"

TkvboModelVersion::TkvboModelVersion(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

double TkvboModelVersion::ModelVersionNumber() const { return Value(QStringLiteral("ModelVersionNumber")).toDouble(); }
void TkvboModelVersion::SetModelVersionNumber(double aValue) { SetValue(QStringLiteral("ModelVersionNumber"), aValue); }
QString TkvboModelVersion::ModelMD5Checksum() const { return Value(QStringLiteral("ModelMD5Checksum")).toString(); }
void TkvboModelVersion::SetModelMD5Checksum(const QString& aValue)
{
    SetValue(QStringLiteral("ModelMD5Checksum"), aValue);
}

void TkvboModelVersion::AfterCreate()
{
    TPersistentObject::AfterCreate();
    SetId(kvModelVersionObjectID);
    SetModelVersionNumber(kvCurrentModelVersion);
    SetModelMD5Checksum(ModelChecksum());
}

void TkvboModelVersion::BeforeStore()
{
    TPersistentObject::BeforeStore();
    SetModelMD5Checksum(ModelChecksum());
}

void kvboModelVersionRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TkvboModelVersion"), MakeObjectFactory<TkvboModelVersion>());
}
