#pragma once

// The program's shared image lists, and the glyph of each business-object
// class.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QIcon;
class QPixmap;

// A list of images of one size, reached by index.
class TkvImageList
{
public:
    TkvImageList(const QString& aName, const QSize& aSize)
        : fName(aName)
        , fSize(aSize)
    {
    }

    const QString& Name() const { return fName; }
    const QSize& Size() const { return fSize; }
    int Count() const { return int(fImages.size()); }
    // Appends the image, scaled to the list's size; its index.
    int Add(const QImage& aImage);
    // A null image for an index outside the list.
    QImage Image(int aIndex) const;
    QIcon Icon(int aIndex) const;

private:
    QString fName;
    QSize fSize;
    QList<QImage> fImages;
};

class TDM_Assets
{
public:
    TDM_Assets();

    // The index in QLboClassImages of exactly that class (no inheritance),
    // -1 for a class without an image.
    int GlyphIndexForClass(const QString& aClassName) const;
    // Copies the class's image into aBitmap; leaves it alone for a class
    // without one.
    void GetGlyphForClass(const QString& aClassName, QPixmap& aBitmap) const;
    // The image of a document class among the class images, as the lists
    // of documents show it: 0 an estimate, 14 a job, 15 a purchase order,
    // -1 anything else.
    static int DocumentGlyphIndex(const QString& aClassName);
    // The program's own icon, for its windows and the child windows of the
    // main window (never the toolkit's).
    QIcon ProgramIcon() const;

    TkvImageList GlyphImages{QStringLiteral("GlyphImages"), QSize(16, 16)};
    // One image per business-object class: 0 an estimate, 14 a job, 15 a
    // purchase order...
    TkvImageList QLboClassImages{QStringLiteral("QLboClassImages"), QSize(16, 16)};
    TkvImageList ActionGlyphs16{QStringLiteral("ActionGlyphs16"), QSize(16, 16)};
    TkvImageList ConfigureQuillaryLargeImages{QStringLiteral("ConfigureQuillaryLargeImages"), QSize(32, 32)};
    TkvImageList ConfigureQuillarySmallImages{QStringLiteral("ConfigureQuillarySmallImages"), QSize(16, 16)};
};

// Created by QuillUiInitialize when it does not exist yet, freed by
// QuillUiFinalize.
extern TDM_Assets* DM_Assets;

void kvuiDM_AssetsInitialize();
void kvuiDM_AssetsFinalize();
