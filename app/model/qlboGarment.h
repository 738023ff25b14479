#pragma once

// A garment: a material with a size and the areas of it that can be
// printed. A garment needs at least one such area to be stored.

#include "qlboGarmentImageArea.h"
#include "qlboMaterialItem.h"

class TQLboGarment : public TQLboMaterialItemIntf<TQLboMaterialItem, IkvGarment>
{
public:
    explicit TQLboGarment(const TClassMetadata* aClass);

    QString Size() const;
    void SetSize(const QString& aValue);
    qint32 CXGarmentSizeID() const;
    void SetCXGarmentSizeID(qint32 aValue);

    // The image areas.
    int AddImageArea(TQLboGarmentImageArea* aImageArea);
    void InsertImageArea(int aIndex, TQLboGarmentImageArea* aImageArea);
    void DeleteImageArea(int aIndex);
    int RemoveImageArea(TQLboGarmentImageArea* aImageArea);
    int IndexOfImageArea(TQLboGarmentImageArea* aImageArea) const;
    void ClearImageAreas();
    TQLboGarmentImageArea* GetImageAreas(int aIndex) const;
    void SetImageAreas(int aIndex, TQLboGarmentImageArea* aImageArea);
    int ImageAreaCount() const;

    // IkvGarment
    qint32 GetImageAreaCount() override { return ImageAreaCount(); }
    TkvIntfPtr<IkvGarmentImageArea> _GetImageAreas(qint32 aIndex) override { return GetImageAreas(aIndex); }
    QString GetSize() override { return Size(); }

protected:
    void InitializeDefaults() override;
    void Validate() override;

private:
    TAttribute* ImageAreas() const;
};

void qlboGarmentRegister();
