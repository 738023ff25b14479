#pragma once

#include "Bin.h"
#include "PackedPiece.h"

// One sheet with the pieces placed on it, in placing order.
class TPackedBin final : public TBin, public IPackedBin
{
public:
    TPackedBin(double aHeight, double aWidth) : TBin(aHeight, aWidth) {}
    // A sheet of the minimum size (for TSharedBlock).
    TPackedBin() : TBin(0, 0) {}

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override { fPieces.Add(std::move(aPackedPiece)); }
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override { return fPieces.Get(Index); }
    int NumPieces() const override { return fPieces.Count(); }

    // The pieces, for the packing that places them.
    TPlacedPieces& Pieces() { return fPieces; }
    // The bare print area of the pieces on the sheet.
    double PrintArea() const { return fPieces.PrintArea(); }

private:
    TPlacedPieces fPieces;
};
