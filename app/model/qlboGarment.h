/*
 * Offers a garment's size and image areas both as typed accessors and through the IkvGarment
 * interface. The image-area calls go through a list view over a single attribute, so the garment
 * keeps no second copy that could get out of step. The interface overrides forward to the same
 * accessors.
 */
#pragma once

// A garment: a material with a size and the areas of it that can be
// printed. A garment needs at least one such area to be stored.

#include "qlboGarmentImageArea.h"
#include "qlboMaterialItem.h"
#include "qlboObjectList.h"

class TQLboGarment : public TQLboMaterialItemIntf<TQLboMaterialItem, IkvGarment>
{
public:
    explicit TQLboGarment(const TClassMetadata* aClass);

    QString Size() const;
    void SetSize(const QString& aValue);
    qint32 CXGarmentSizeID() const;
    void SetCXGarmentSizeID(qint32 aValue);

    // The image areas.
    int AddImageArea(TQLboGarmentImageArea* aImageArea) { return ImageAreas().Add(aImageArea); }
    void InsertImageArea(int aIndex, TQLboGarmentImageArea* aImageArea) { ImageAreas().Insert(aIndex, aImageArea); }
    void DeleteImageArea(int aIndex) { ImageAreas().Delete(aIndex); }
    int RemoveImageArea(TQLboGarmentImageArea* aImageArea) { return ImageAreas().Remove(aImageArea); }
    int IndexOfImageArea(TQLboGarmentImageArea* aImageArea) const { return ImageAreas().IndexOf(aImageArea); }
    void ClearImageAreas() { ImageAreas().Clear(); }
    TQLboGarmentImageArea* GetImageAreas(int aIndex) const { return ImageAreas().Get(aIndex); }
    void SetImageAreas(int aIndex, TQLboGarmentImageArea* aImageArea) { ImageAreas().Set(aIndex, aImageArea); }
    int ImageAreaCount() const { return ImageAreas().Count(); }

    // IkvGarment
    qint32 GetImageAreaCount() override { return ImageAreaCount(); }
    // The plain pointer from GetImageAreas is wrapped in a counted interface pointer on return.
    TkvIntfPtr<IkvGarmentImageArea> _GetImageAreas(qint32 aIndex) override { return GetImageAreas(aIndex); }
    QString GetSize() override { return Size(); }

protected:
    void InitializeDefaults() override;
    void Validate() override;

private:
    // The view is built anew for each call and holds only the attribute, so it must not be used
    // after the garment is gone.
    TqlObjectList<TQLboGarmentImageArea> ImageAreas() const { return TqlObjectList<TQLboGarmentImageArea>(fImageAreas); }

    // Set by the constructor and not changed afterwards. Only the pointer is const, which lets the
    // const ImageAreas() return a view that can still change the list.
    TAttribute* const fImageAreas;
};

void qlboGarmentRegister();
