#include "qlboGarment.h"

#include "Attribute.h"
#include "PersistentModel.h"

#include <QCoreApplication>

TQLboGarment::TQLboGarment(const TClassMetadata* aClass) : TQLboMaterialItemIntf(aClass)
{
}

QString TQLboGarment::Size() const { return StringValue(QStringLiteral("Size")); }
void TQLboGarment::SetSize(const QString& aValue) { SetStringValue(QStringLiteral("Size"), aValue); }
qint32 TQLboGarment::CXGarmentSizeID() const { return IntValue(QStringLiteral("CXGarmentSizeID")); }
void TQLboGarment::SetCXGarmentSizeID(qint32 aValue) { SetIntValue(QStringLiteral("CXGarmentSizeID"), aValue); }

TAttribute* TQLboGarment::ImageAreas() const
{
    return Attribute(QStringLiteral("ImageAreas"));
}

int TQLboGarment::AddImageArea(TQLboGarmentImageArea* aImageArea) { return ImageAreas()->Add(aImageArea); }
void TQLboGarment::InsertImageArea(int aIndex, TQLboGarmentImageArea* aImageArea)
{
    ImageAreas()->Insert(aIndex, aImageArea);
}
void TQLboGarment::DeleteImageArea(int aIndex) { ImageAreas()->RemoveAt(aIndex); }
int TQLboGarment::IndexOfImageArea(TQLboGarmentImageArea* aImageArea) const { return ImageAreas()->IndexOf(aImageArea); }
void TQLboGarment::ClearImageAreas() { ImageAreas()->Clear(); }
int TQLboGarment::ImageAreaCount() const { return ImageAreas()->Count(); }

int TQLboGarment::RemoveImageArea(TQLboGarmentImageArea* aImageArea)
{
    const int index = IndexOfImageArea(aImageArea);
    if (index >= 0)
        DeleteImageArea(index);
    return index;
}

TQLboGarmentImageArea* TQLboGarment::GetImageAreas(int aIndex) const
{
    return dynamic_cast<TQLboGarmentImageArea*>(ImageAreas()->Item(aIndex));
}

void TQLboGarment::SetImageAreas(int aIndex, TQLboGarmentImageArea* aImageArea)
{
    TAttribute* areas = ImageAreas();
    areas->RemoveAt(aIndex);
    areas->Insert(aIndex, aImageArea);
}

void TQLboGarment::InitializeDefaults()
{
    TQLboMaterialItem::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("Size"));
}

void TQLboGarment::Validate()
{
    TQLboMaterialItem::Validate();
    AddValidationError(ImageAreaCount() > 0,
                       QCoreApplication::translate("qlboGarment", "There must be at least one image area defined"));
}

void qlboGarmentRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboGarment"), MakeObjectFactory<TQLboGarment>());
}
