/*
 * Turns the lengths of a packing into pixel rectangles and paints them. A placed piece goes
 * through PrintRect or MarginRect, which scale by the horizontal and vertical factors, and the
 * result goes to DrawRectangle. A lying piece has its long side along x, any other its short side.
 * The flood fill works on the image's pixels directly, without a painter.
 */
#include "Renderer.h"

#include "PackingArithmetic.h"

#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>
#include <vector>

const QColor TRenderer::cSkyBlue(166, 202, 240);

namespace {

QPen CosmeticPen(const QColor& aColor, Qt::PenStyle aStyle)
{
    QPen pen(aColor);
    pen.setStyle(aStyle);
    pen.setWidth(1);
    // A cosmetic pen keeps its one-pixel width under any painter transform.
    pen.setCosmetic(true);
    return pen;
}

int Pixels(double aLength, double aFactor)
{
    const double pixels = PackingArithmetic::TruncTolerant(aLength * aFactor);
    // NaN would pass through the clamp, and its conversion to int is undefined.
    if (!std::isfinite(pixels))
        return 0;
    // A quarter of the int range leaves room to add position, margin and size without overflow.
    return int(std::clamp(pixels, double(INT_MIN / 4), double(INT_MAX / 4)));
}

} // namespace

TRenderer::TRenderer()
    : FBinPen(CosmeticPen(Qt::black, Qt::SolidLine))
    , FBinBrush(Qt::white)
    , FPiecePen(CosmeticPen(Qt::black, Qt::SolidLine))
    , FPieceBrush(cSkyBlue)
    , FMarginPen(CosmeticPen(cSkyBlue, Qt::DotLine))
    , FMarginBrush(Qt::NoBrush)
{
}

int TRenderer::PixelsW(double aLength) const
{
    return Pixels(aLength, FDimFactorW);
}

int TRenderer::PixelsH(double aLength) const
{
    return Pixels(aLength, FDimFactorH);
}

QRect TRenderer::PrintRect(const IPackedPiece& aPiece) const
{
    // Position and margin are truncated separately, so the print sits equally far inside every
    // margin box: at factor 0.5, left 3 and margin 3 give 1 + 1 = 2, not 3.
    const int x1 = PixelsW(aPiece.GetLeft()) + PixelsW(aPiece.GetMargin());
    const int y1 = PixelsH(aPiece.GetTop()) + PixelsH(aPiece.GetMargin());
    const bool lying = aPiece.GetOrientation() == oHorizontal;
    const int w = PixelsW(lying ? aPiece.GetLongDim() : aPiece.GetShortDim());
    const int h = PixelsH(lying ? aPiece.GetShortDim() : aPiece.GetLongDim());
    return QRect(x1, y1, w, h);
}

QRect TRenderer::MarginRect(const IPackedPiece& aPiece) const
{
    const int x1 = PixelsW(aPiece.GetLeft());
    const int y1 = PixelsH(aPiece.GetTop());
    const bool lying = aPiece.GetOrientation() == oHorizontal;
    const int w = PixelsW(lying ? aPiece.GetLongMargin() : aPiece.GetShortMargin());
    const int h = PixelsH(lying ? aPiece.GetShortMargin() : aPiece.GetLongMargin());
    return QRect(x1, y1, w, h);
}

void TRenderer::DrawRectangle(QPainter& aPainter, const QRect& aRect, const QPen& aPen, const QBrush& aBrush)
{
    if (aRect.width() <= 0 || aRect.height() <= 0)
        return;
    if (aBrush.style() != Qt::NoBrush)
        aPainter.fillRect(aRect, aBrush);
    if (aPen.style() != Qt::NoPen) {
        aPainter.setPen(aPen);
        aPainter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, hence
        // the -1.
        aPainter.drawRect(aRect.adjusted(0, 0, -1, -1));
    }
}

void ScanLineFloodFill(QImage& aImage, const QPoint& aSeed, const QColor& aColor)
{
    if (!aImage.rect().contains(aSeed))
        return;
    // The fill reads rows as 32-bit QRgb values, so an image in another format is converted in
    // place.
    if (aImage.format() != QImage::Format_RGB32 && aImage.format() != QImage::Format_ARGB32)
        aImage = aImage.convertToFormat(QImage::Format_ARGB32);
    const QRgb target = aImage.pixel(aSeed);
    const QRgb fill = aColor.rgba() | (aImage.format() == QImage::Format_RGB32 ? 0xff000000u : 0u);
    // Filled pixels would still match the target, and the loop would never end.
    if (target == fill)
        return;
    const int width = aImage.width();
    const int height = aImage.height();
    auto line = [&aImage](int y) { return reinterpret_cast<QRgb*>(aImage.scanLine(y)); };

    std::vector<QPoint> stack{aSeed};
    while (!stack.empty()) {
        const QPoint seed = stack.back();
        stack.pop_back();
        QRgb* row = line(seed.y());
        // Another run may have filled this seed after it was pushed.
        if (row[seed.x()] != target)
            continue;
        int x1 = seed.x();
        while (x1 > 0 && row[x1 - 1] == target)
            --x1;
        int x2 = seed.x();
        while (x2 + 1 < width && row[x2 + 1] == target)
            ++x2;
        for (int x = x1; x <= x2; ++x)
            row[x] = fill;
        // One seed per run of target pixels on the lines above and below.
        for (const int y : {seed.y() - 1, seed.y() + 1}) {
            if (y < 0 || y >= height)
                continue;
            const QRgb* next = line(y);
            bool inRun = false;
            for (int x = x1; x <= x2; ++x) {
                const bool match = next[x] == target;
                if (match && !inRun)
                    stack.emplace_back(x, y);
                inRun = match;
            }
        }
    }
}
