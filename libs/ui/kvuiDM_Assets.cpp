#include "kvuiDM_Assets.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

TDM_Assets* DM_Assets = nullptr;

namespace {

// The images of the class list, in index order: a letter on a coloured tile.
struct TGlyph
{
    char Letter;
    QRgb Colour;
};
constexpr TGlyph kClassGlyphs[] = {
    {'E', 0xff2f6fb3}, // 0 estimate
    {'D', 0xff7a7a7a}, // 1 document
    {'C', 0xff3a8f3a}, // 2 customer
    {'S', 0xffb36b2f}, // 3 salesperson
    {'L', 0xff8f3a8f}, // 4 labour rate
    {'I', 0xff2f8f8f}, // 5 item
    {'T', 0xffb32f2f}, // 6 sales tax
    {'V', 0xff5b7a2f}, // 7 vendor
    {'N', 0xff7a7a7a}, // 8 note
    {'A', 0xff7a7a7a}, // 9 attachment
    {'U', 0xff2f4fb3}, // 10 user
    {'M', 0xff7a7a7a}, // 11 machine
    {'P', 0xff6b4f2f}, // 12 part item
    {'X', 0xff2f6f6f}, // 13 dimensional item
    {'J', 0xffb38f2f}, // 14 job
    {'O', 0xff4f8f5b}, // 15 purchase order
};

const QHash<QString, int>& ClassIndexes()
{
    static const QHash<QString, int> indexes = {
        {QStringLiteral("TQLboEstimate"), 0},  {QStringLiteral("TQLboCustomer"), 2},
        {QStringLiteral("TQLboSalesperson"), 3}, {QStringLiteral("TQLboLaborRate"), 4},
        {QStringLiteral("TQLboItem"), 5},      {QStringLiteral("TQLboSalesTax"), 6},
        {QStringLiteral("TQLboVendor"), 7},    {QStringLiteral("TQLboUser"), 10},
        {QStringLiteral("TQLboPartItem"), 12}, {QStringLiteral("TQLboDimensionalItem"), 13},
        {QStringLiteral("TQLboJob"), 14},
    };
    return indexes;
}

QImage Tile(const TGlyph& aGlyph, const QSize& aSize)
{
    QImage image(aSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(aGlyph.Colour));
    painter.drawRoundedRect(QRectF(0.5, 0.5, aSize.width() - 1, aSize.height() - 1), 3, 3);
    QFont font;
    font.setPixelSize(aSize.height() * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), aSize), Qt::AlignCenter, QString(QLatin1Char(aGlyph.Letter)));
    return image;
}

} // namespace

int TkvImageList::Add(const QImage& aImage)
{
    fImages.append(aImage.size() == fSize ? aImage : aImage.scaled(fSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return int(fImages.size()) - 1;
}

QImage TkvImageList::Image(int aIndex) const
{
    return fImages.value(aIndex);
}

QIcon TkvImageList::Icon(int aIndex) const
{
    const QImage image = Image(aIndex);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

TDM_Assets::TDM_Assets()
{
    for (const TGlyph& glyph : kClassGlyphs)
        QLboClassImages.Add(Tile(glyph, QLboClassImages.Size()));
}

int TDM_Assets::GlyphIndexForClass(const QString& aClassName) const
{
    return ClassIndexes().value(aClassName, -1);
}

int TDM_Assets::DocumentGlyphIndex(const QString& aClassName)
{
    if (aClassName == QLatin1String("TQLboEstimate"))
        return 0;
    if (aClassName == QLatin1String("TQLboJob"))
        return 14;
    if (aClassName == QLatin1String("TQLboPurchaseOrder"))
        return 15;
    return -1;
}

void TDM_Assets::GetGlyphForClass(const QString& aClassName, QPixmap& aBitmap) const
{
    const int index = GlyphIndexForClass(aClassName);
    if (index != -1)
        aBitmap = QPixmap::fromImage(QLboClassImages.Image(index));
}

QIcon TDM_Assets::ProgramIcon() const
{
    // A quill-blue tile with the program's initial, drawn at the sizes a
    // title bar and a task bar ask for.
    static const TGlyph program{'Q', 0xff1f5f9f};
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(Tile(program, QSize(side, side))));
    return icon;
}

void kvuiDM_AssetsInitialize()
{
    // Drawing the glyphs needs the fonts of a graphical application.
    if (!DM_Assets && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        DM_Assets = new TDM_Assets;
}

void kvuiDM_AssetsFinalize()
{
    delete DM_Assets;
    DM_Assets = nullptr;
}
