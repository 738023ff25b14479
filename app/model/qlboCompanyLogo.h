#pragma once

// The shop's logo as printed on documents: the picture, whether it is
// centred, and its printed height and width. The printed size stays within
// 7.75 inches of width and 3 inches of height, and when one side changes
// the other follows the picture's aspect ratio; a new picture is taken at
// 300 pixels per inch.

#include "PersistentObject.h"

#include <QByteArray>
#include <QImage>

class TQLboDistanceMeasure;

class TQLboCompanyLogo : public TPersistentObject
{
public:
    explicit TQLboCompanyLogo(const TClassMetadata* aClass);

    static constexpr double MaxWidthInches = 7.75;
    static constexpr double MaxHeightInches = 3;
    static constexpr double PixelsPerInch = 300;

    // The picture file's bytes, in the file's own format.
    QByteArray Logo() const;
    // Stores the picture and sizes the logo from it, on every write (the
    // same picture again included); an empty picture removes the logo.
    // Bytes that are no picture Qt can read raise EQLboError and change
    // nothing.
    void SetLogo(const QByteArray& aValue);
    // The same from a picture file.
    void LoadLogoFile(const QString& aFileName);
    bool CenterLogoHorizontally() const;
    void SetCenterLogoHorizontally(bool aValue);
    TQLboDistanceMeasure* Height() const;
    TQLboDistanceMeasure* Width() const;

    // The logo decoded; a null image when there is none. The logo keeps it.
    const QImage& LogoAsPicture();

protected:
    void AttributeChanged(TAttribute* aAttribute) override;
    void OwnedObjectChanged(TPersistentObject* aPart) override;

private:
    QSize PictureSize() const;
    bool IsPart(const char* aName, const TPersistentObject* aPart) const;
    void SizeFromPicture();
    void FollowAspectRatio(TQLboDistanceMeasure* aChanged, TQLboDistanceMeasure* aFollower, double aMaxInches,
                           int aChangedPixels, int aFollowerPixels);

    QImage fLogoAsPicture;
    bool fAdjustingDimensions = false;
};

void qlboCompanyLogoRegister();
