/*
 * Keeps a printable area's values as attributes that are looked up by name on each call, and hands
 * out its measures as the objects those attributes hold.
 */
#include "qlboGarmentImageArea.h"

#include "Attribute.h"
#include "PersistentModel.h"

TQLboGarmentImageArea::TQLboGarmentImageArea(const TClassMetadata* aClass) : TkvCountedBy(aClass)
{
}

QString TQLboGarmentImageArea::Description() const { return Attribute(QStringLiteral("Description"))->AsString(); }
void TQLboGarmentImageArea::SetDescription(const QString& aValue)
{
    Attribute(QStringLiteral("Description"))->SetAsString(aValue);
}

TQLboDistanceMeasure* TQLboGarmentImageArea::Height() const
{
    // The cast is not checked at run time: it relies on the class metadata declaring Height as a
    // TQLboDistanceMeasure. The same holds for Width.
    return static_cast<TQLboDistanceMeasure*>(Attribute(QStringLiteral("Height"))->ValueObject());
}

TQLboDistanceMeasure* TQLboGarmentImageArea::Width() const
{
    return static_cast<TQLboDistanceMeasure*>(Attribute(QStringLiteral("Width"))->ValueObject());
}

void qlboGarmentImageAreaRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboGarmentImageArea"),
                                      MakeObjectFactory<TQLboGarmentImageArea>());
}
