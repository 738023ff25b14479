#pragma once

#include "BinPacking_Intf.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QRect>

class QImage;
class QPainter;

class IRenderer
{
public:
    virtual ~IRenderer() = default;
    virtual QColor GetBinBorderColor() const = 0;
    virtual QColor GetBinColor() const = 0;
    virtual QColor GetMarginBorderColor() const = 0;
    virtual Qt::PenStyle GetMarginPenStyle() const = 0;
    virtual QColor GetPieceBorderColor() const = 0;
    virtual Qt::PenStyle GetPieceBorderStyle() const = 0;
    virtual QColor GetPieceColor() const = 0;
    virtual void SetBinBorderColor(const QColor& aValue) = 0;
    virtual void SetBinColor(const QColor& aValue) = 0;
    virtual void SetMarginBorderColor(const QColor& aValue) = 0;
    virtual void SetMarginPenStyle(Qt::PenStyle aValue) = 0;
    virtual void SetPieceBorderColor(const QColor& aValue) = 0;
    virtual void SetPieceBorderStyle(Qt::PenStyle aValue) = 0;
    virtual void SetPieceColor(const QColor& aValue) = 0;
};

// The drawing style of the packing pictures: the material, the prints and
// their margin boxes, and the scale from lengths to pixels.
class TRenderer : public IRenderer
{
public:
    // Sky blue of the prints and of the margin boxes' dotted outline.
    static const QColor cSkyBlue;

    TRenderer();

    QColor GetBinBorderColor() const override { return FBinPen.color(); }
    QColor GetBinColor() const override { return FBinBrush.color(); }
    QColor GetMarginBorderColor() const override { return FMarginPen.color(); }
    Qt::PenStyle GetMarginPenStyle() const override { return FMarginPen.style(); }
    QColor GetPieceBorderColor() const override { return FPiecePen.color(); }
    Qt::PenStyle GetPieceBorderStyle() const override { return FPiecePen.style(); }
    QColor GetPieceColor() const override { return FPieceBrush.color(); }
    void SetBinBorderColor(const QColor& aValue) override { FBinPen.setColor(aValue); }
    void SetBinColor(const QColor& aValue) override { FBinBrush.setColor(aValue); }
    void SetMarginBorderColor(const QColor& aValue) override { FMarginPen.setColor(aValue); }
    void SetMarginPenStyle(Qt::PenStyle aValue) override { FMarginPen.setStyle(aValue); }
    void SetPieceBorderColor(const QColor& aValue) override { FPiecePen.setColor(aValue); }
    void SetPieceBorderStyle(Qt::PenStyle aValue) override { FPiecePen.setStyle(aValue); }
    void SetPieceColor(const QColor& aValue) override { FPieceBrush.setColor(aValue); }

    // Pixels per unit of length along x and y.
    double DimFactorW() const { return FDimFactorW; }
    double DimFactorH() const { return FDimFactorH; }
    void SetDimFactorW(double aValue) { FDimFactorW = aValue; }
    void SetDimFactorH(double aValue) { FDimFactorH = aValue; }

    // trunc(length x factor).
    int PixelsW(double aLength) const;
    int PixelsH(double aLength) const;

protected:
    const QPen& BinPen() const { return FBinPen; }
    const QBrush& BinBrush() const { return FBinBrush; }
    const QPen& PiecePen() const { return FPiecePen; }
    const QBrush& PieceBrush() const { return FPieceBrush; }
    const QPen& MarginPen() const { return FMarginPen; }
    const QBrush& MarginBrush() const { return FMarginBrush; }

    // The print of a placed piece and its margin box in pixels, from the
    // corner of the margin box; QRect's width is x2 - x1.
    QRect PrintRect(const IPackedPiece& aPiece) const;
    QRect MarginRect(const IPackedPiece& aPiece) const;

    // Fills aRect with the brush and outlines it with the pen, both inside
    // the pixels x1 .. x2 - 1 and y1 .. y2 - 1.
    static void DrawRectangle(QPainter& aPainter, const QRect& aRect, const QPen& aPen, const QBrush& aBrush);

private:
    QPen FBinPen;
    QBrush FBinBrush;
    QPen FPiecePen;
    QBrush FPieceBrush;
    QPen FMarginPen;
    QBrush FMarginBrush;
    double FDimFactorW = 1;
    double FDimFactorH = 1;
};

// Replaces the colour at aSeed, and every pixel of that colour reachable from
// it through edge neighbours, with aColor (scan-line fill with an explicit
// stack, so large areas cannot overflow the call stack).
void ScanLineFloodFill(QImage& aImage, const QPoint& aSeed, const QColor& aColor);
