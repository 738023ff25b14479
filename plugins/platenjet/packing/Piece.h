#pragma once

#include "PackingSides.h"

// The sizes of a piece, read once through its interface, for layouts that
// use them again and again.
struct TPieceSizes
{
    double LongDim = 0, ShortDim = 0, Margin = 0, LongMargin = 0, ShortMargin = 0;

    TPieceSizes() = default;
    explicit TPieceSizes(const IPiece& aPiece)
        : LongDim(aPiece.GetLongDim()), ShortDim(aPiece.GetShortDim()), Margin(aPiece.GetMargin()),
          LongMargin(aPiece.GetLongMargin()), ShortMargin(aPiece.GetShortMargin())
    {
    }
};

// One print. The margin surrounds it on all four sides; margin boxes are
// tiled edge to edge.
class TPiece : public TPackingSides<IPiece>
{
public:
    TPiece(double aHeight, double aWidth, double aMargin)
        : TPackingSides(aHeight, aWidth), FMargin(aMargin)
    {
    }

    // The sizes of a piece whose class is TPiece itself (no subclass), as
    // its virtual reads give them, read straight from its fields.
    TPieceSizes OwnSizes() const
    {
        TPieceSizes sizes;
        sizes.LongDim = FLongDim;
        sizes.ShortDim = FShortDim;
        sizes.Margin = FMargin;
        sizes.LongMargin = FLongDim + 2 * FMargin;
        sizes.ShortMargin = FShortDim + 2 * FMargin;
        return sizes;
    }

    double GetLongMargin() const override { return FLongDim + 2 * FMargin; }
    double GetMargin() const override { return FMargin; }
    double GetShortMargin() const override { return FShortDim + 2 * FMargin; }
    void SetMargin(double aValue) override { FMargin = aValue; }

protected:
    TPiece() = default;
    // Takes the sizes of another piece as they are.
    explicit TPiece(const TPieceSizes& aSizes)
        : TPackingSides(TAsTheyAre{}, aSizes.LongDim, aSizes.ShortDim), FMargin(aSizes.Margin)
    {
    }

private:
    double FMargin = 0;
};
