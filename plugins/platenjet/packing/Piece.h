#pragma once

#include "BinPacking_Intf.h"

// One print. The margin surrounds it on all four sides; margin boxes are
// tiled edge to edge.
class TPiece : public virtual IPiece
{
public:
    static constexpr double cMinimumDim = 0.1;

    TPiece(double aHeight, double aWidth, double aMargin);

    double GetLongDim() const override { return FLongDim; }
    double GetLongMargin() const override { return FLongDim + 2 * FMargin; }
    double GetMargin() const override { return FMargin; }
    double GetShortDim() const override { return FShortDim; }
    double GetShortMargin() const override { return FShortDim + 2 * FMargin; }
    void SetLongDim(double aValue) override;
    void SetMargin(double aValue) override { FMargin = aValue; }
    void SetShortDim(double aValue) override;

protected:
    TPiece() = default;
    // Takes the sizes of another piece as they are.
    void CopySizes(const IPiece& aSamplePiece)
    {
        FLongDim = aSamplePiece.GetLongDim();
        FShortDim = aSamplePiece.GetShortDim();
        FMargin = aSamplePiece.GetMargin();
    }
    struct TCopy {};
    // Copies the sizes of another piece as they are.
    TPiece(TCopy, const IPiece& aSamplePiece);

private:
    double FLongDim = cMinimumDim;
    double FShortDim = cMinimumDim;
    double FMargin = 0;
};
