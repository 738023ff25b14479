/*
 * Scales a sheet to the picture's pixel size and paints it with QPainter on a new image that
 * replaces the caller's. Both scale factors are set before any length is turned into pixels.
 */
#include "PackedBinRenderer.h"

#include <QImage>
#include <QPainter>

void TPackedBinRenderer::Render(const IPackedBin* aPackedBin, QImage& aBitmap, int aWidth, int aHeight)
{
    if (!aPackedBin || aWidth <= 0 || aHeight <= 0)
        return;
    // The sheet's long side always runs along x.
    SetDimFactorW(aWidth / aPackedBin->GetLongDim());
    // Each axis has its own factor: 800 pixels for a long side of 4 give 200 per unit, whatever
    // the height gives.
    SetDimFactorH(aHeight / aPackedBin->GetShortDim());

    aBitmap = QImage(aWidth, aHeight, QImage::Format_RGB32);
    aBitmap.fill(Qt::white);
    QPainter painter(&aBitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect sheet(0, 0, PixelsW(aPackedBin->GetLongDim()), PixelsH(aPackedBin->GetShortDim()));
    DrawRectangle(painter, sheet, BinPen(), BinBrush());
    for (int i = 0, n = aPackedBin->NumPieces(); i < n; ++i) {
        const auto piece = aPackedBin->GetPackedPieces(i);
        DrawRectangle(painter, PrintRect(*piece), PiecePen(), PieceBrush());
        DrawRectangle(painter, MarginRect(*piece), MarginPen(), MarginBrush());
    }
    // No brush here, as a filled rectangle would cover the pieces just drawn.
    DrawRectangle(painter, sheet, BinPen(), QBrush(Qt::NoBrush));
}
