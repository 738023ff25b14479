#include "qlboCompanyLogo.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboErrors.h"
#include "qlboMeasure.h"
#include "qlboProofImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QScopedValueRollback>

namespace {

const QString kLogo = QStringLiteral("Logo");

bool IsDistanceUnit(TQLUnit aUnit)
{
    return aUnit >= euInches && aUnit <= euMeters;
}

// A measure's length in inches; 0 while it has no length unit.
double Inches(TQLboMeasure* aMeasure)
{
    const TQLUnit unit = aMeasure->GetUnitType();
    return IsDistanceUnit(unit) ? QLConvertDistance(aMeasure->GetValue(), unit, euInches) : 0;
}

// Sets a measure to a length given in inches, in the measure's own unit; a
// measure without a length unit takes inches.
void SetInches(TQLboMeasure* aMeasure, double aInches)
{
    const TQLUnit unit = aMeasure->GetUnitType();
    if (IsDistanceUnit(unit))
        aMeasure->SetValue(QLConvertDistance(aInches, euInches, unit));
    else
        aMeasure->SetMeasurement(aInches, euInches);
}

// The pixel size of a picture, from its header where the format tells it;
// invalid for bytes that are no picture.
QSize PictureSizeOf(const QByteArray& aPicture)
{
    QByteArray bytes = aPicture;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return size.isValid() ? size : QImage::fromData(aPicture).size();
}

} // namespace

TQLboCompanyLogo::TQLboCompanyLogo(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

QByteArray TQLboCompanyLogo::Logo() const { return Attribute(kLogo)->AsBlob(); }
bool TQLboCompanyLogo::CenterLogoHorizontally() const { return Value(QStringLiteral("CenterLogoHorizontally")).toBool(); }
void TQLboCompanyLogo::SetCenterLogoHorizontally(bool aValue)
{
    SetValue(QStringLiteral("CenterLogoHorizontally"), aValue);
}

TQLboDistanceMeasure* TQLboCompanyLogo::Height() const
{
    return dynamic_cast<TQLboDistanceMeasure*>(Attribute(QStringLiteral("Height"))->ValueObject());
}

TQLboDistanceMeasure* TQLboCompanyLogo::Width() const
{
    return dynamic_cast<TQLboDistanceMeasure*>(Attribute(QStringLiteral("Width"))->ValueObject());
}

void TQLboCompanyLogo::SetLogo(const QByteArray& aValue)
{
    if (!aValue.isEmpty()) {
        QByteArray bytes = aValue;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.read().isNull())
            throw EQLboError(QStringLiteral("The logo is not a picture that can be read: %1").arg(reader.errorString()));
    }
    // Every write sizes the logo, also one of the picture it has already
    // (which changes no attribute, so AttributeChanged does not size it).
    if (aValue == Logo())
        SizeFromPicture();
    else
        Attribute(kLogo)->SetAsBlob(aValue);
}

void TQLboCompanyLogo::LoadLogoFile(const QString& aFileName)
{
    SetLogo(qlboReadPictureFile(aFileName));
}

const QImage& TQLboCompanyLogo::LogoAsPicture()
{
    fLogoAsPicture = QImage::fromData(Logo());
    return fLogoAsPicture;
}

QSize TQLboCompanyLogo::PictureSize() const
{
    const QSize size = PictureSizeOf(Logo());
    return size.isValid() ? size : QSize(0, 0);
}

bool TQLboCompanyLogo::IsPart(const char* aName, const TPersistentObject* aPart) const
{
    const TAttribute* attribute = Attribute(QString::fromLatin1(aName));
    return attribute->HasValueObject() && attribute->ValueObject() == aPart;
}

// A new picture is printed at 300 pixels per inch: its height sets the
// printed height, and the width follows from there, also when the height
// was already that and so tells no change.
void TQLboCompanyLogo::SizeFromPicture()
{
    const QSize picture = PictureSize();
    SetInches(Height(), picture.height() / PixelsPerInch);
    FollowAspectRatio(Height(), Width(), MaxHeightInches, picture.height(), picture.width());
}

void TQLboCompanyLogo::AttributeChanged(TAttribute* aAttribute)
{
    TPersistentObject::AttributeChanged(aAttribute);
    if (aAttribute->Name() == kLogo)
        SizeFromPicture();
}

// Caps the side that changed, then sets the other from the picture's aspect
// ratio. Both sides are compared and written as lengths in each measure's
// own unit, so the cap and the ratio hold whatever units the two use.
void TQLboCompanyLogo::FollowAspectRatio(TQLboDistanceMeasure* aChanged, TQLboDistanceMeasure* aFollower,
                                         double aMaxInches, int aChangedPixels, int aFollowerPixels)
{
    if (Inches(aChanged) > aMaxInches)
        SetInches(aChanged, aMaxInches);
    if (aChangedPixels == 0)
        return;
    const QScopedValueRollback guard(fAdjustingDimensions, true);
    SetInches(aFollower, aFollowerPixels * Inches(aChanged) / aChangedPixels);
}

void TQLboCompanyLogo::OwnedObjectChanged(TPersistentObject* aPart)
{
    TPersistentObject::OwnedObjectChanged(aPart);
    if (fAdjustingDimensions)
        return;
    const QSize picture = PictureSize();
    if (IsPart("Width", aPart))
        FollowAspectRatio(Width(), Height(), MaxWidthInches, picture.width(), picture.height());
    else if (IsPart("Height", aPart))
        FollowAspectRatio(Height(), Width(), MaxHeightInches, picture.height(), picture.width());
}

void qlboCompanyLogoRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCompanyLogo"), MakeObjectFactory<TQLboCompanyLogo>());
}
