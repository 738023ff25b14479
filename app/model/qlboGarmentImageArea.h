/*
 * Gives an area's values as typed accessors and again through IkvGarmentImageArea, whose overrides
 * only forward to them.
 */
#pragma once

// A printable area of a garment: its name and its extent.

#include "PersistentObject.h"
#include "kvIntf.h"
#include "qlboMeasure.h"

class TQLboGarmentImageArea : public TkvCountedBy<TPersistentObject, IkvGarmentImageArea>
{
public:
    explicit TQLboGarmentImageArea(const TClassMetadata* aClass);

    QString Description() const;
    void SetDescription(const QString& aValue);
    // Height and Width have no setters here; a caller works on the measure that is returned.
    TQLboDistanceMeasure* Height() const;
    TQLboDistanceMeasure* Width() const;

    // IkvGarmentImageArea
    QString GetDescription() override { return Description(); }
    TkvIntfPtr<IkvMeasure> _GetHeight() override { return Height(); }
    TkvIntfPtr<IkvMeasure> _GetWidth() override { return Width(); }
};

void qlboGarmentImageAreaRegister();
