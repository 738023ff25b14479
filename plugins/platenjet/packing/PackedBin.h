#pragma once

#include "Bin.h"
#include "PackedPiece.h"

class TPackedBins;

// One sheet with the pieces placed on it, in placing order: first those
// placed in its part of the packing's piece store, then those placed in the
// sheet itself (a few, for small packings that need no store), then any
// added from outside.
class TPackedBin final : public TBin, public IPackedBin, public std::enable_shared_from_this<TPackedBin>
{
public:
    TPackedBin(double aHeight, double aWidth);

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override { fPieces.Add(std::move(aPackedPiece)); }
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override;
    int NumPieces() const override { return fPieces.Count(); }

    // The sheet places up to aCount pieces in aStore from aFirst on.
    void UseStore(const TPackedPieceStore& aStore, int aFirst, int aCount) { fPieces.UseStore(aStore, aFirst, aCount); }
    // Places a piece of the store's sample size at (aLeft, aTop); beyond the
    // sheet's part of the store, a copy of aSamplePiece of its own.
    void PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const TPieceSizes& aSamplePiece)
    {
        fPieces.Place(aTop, aLeft, aOrientation, aSamplePiece);
    }
    // The bare print area of the pieces on the sheet.
    double PrintArea() const { return fPieces.PrintArea(); }

    // Pieces a sheet holds without a store: as many as a packing of a few
    // pieces places, so that such a packing needs no store.
    static constexpr int cInline = 3;

private:
    friend class TPackedBins;

    TPlacedPieces<cInline> fPieces;
    // The result that holds this sheet (inside itself or in its block),
    // whose ownership the sheet's pieces then share; null for a sheet of its
    // own.
    const TPackedBins* fOwner = nullptr;
};
