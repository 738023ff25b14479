#pragma once

#include "Bin.h"
#include "PackedPiece.h"

#include <vector>

// One sheet with the pieces placed on it, in placing order: first those
// placed in its part of the packing's piece store, then those placed in the
// sheet itself (a few, for small packings that need no store), then any
// added from outside.
class TPackedBin : public TBin, public IPackedBin, public std::enable_shared_from_this<TPackedBin>
{
public:
    TPackedBin(double aHeight, double aWidth);

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override;
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override;
    int NumPieces() const override { return fStoreCount + fInlineCount + int(fAdded.size()); }

    // The sheet places up to aCount pieces in aStore from aFirst on.
    void UseStore(const TPackedPieceStore& aStore, int aFirst, int aCount);
    // Places a piece of the store's sample size at (aLeft, aTop); beyond the
    // sheet's part of the store, a copy of aSamplePiece of its own.
    void PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);
    // The bare print area of the pieces on the sheet.
    double PrintArea() const;

    // Pieces a sheet holds without a store.
    static constexpr int cInline = 2;

private:
    TPackedPieceStore fStore;
    TPackedPiece fInline[cInline];
    int fInlineCount = 0;
    int fStoreFirst = 0;
    int fStoreRoom = 0;
    int fStoreCount = 0;
    std::vector<std::shared_ptr<IPackedPiece>> fAdded;
};
