/*
 * Reads and writes a garment's size values by attribute name, looks up its image-area attribute
 * once at construction, and extends the material's defaults and validation after the base class
 * has run its own.
 */
#include "qlboGarment.h"

#include "Attribute.h"
#include "PersistentModel.h"

#include <QCoreApplication>

TQLboGarment::TQLboGarment(const TClassMetadata* aClass)
    : TQLboMaterialItemIntf(aClass), fImageAreas(Attribute(QStringLiteral("ImageAreas")))
{
}

QString TQLboGarment::Size() const { return StringValue(QStringLiteral("Size")); }
void TQLboGarment::SetSize(const QString& aValue) { SetStringValue(QStringLiteral("Size"), aValue); }
qint32 TQLboGarment::CXGarmentSizeID() const { return IntValue(QStringLiteral("CXGarmentSizeID")); }
void TQLboGarment::SetCXGarmentSizeID(qint32 aValue) { SetIntValue(QStringLiteral("CXGarmentSizeID"), aValue); }

void TQLboGarment::InitializeDefaults()
{
    TQLboMaterialItem::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("Size"));
}

void TQLboGarment::Validate()
{
    TQLboMaterialItem::Validate();
    // The first argument is the condition that must hold: with no image areas it is false and the
    // message is recorded, with one or more nothing is added.
    AddValidationError(ImageAreaCount() > 0,
                       QCoreApplication::translate("qlboGarment", "There must be at least one image area defined"));
}

void qlboGarmentRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboGarment"), MakeObjectFactory<TQLboGarment>());
}
