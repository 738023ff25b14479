#pragma once

#include "Bin.h"

#include <vector>

class TPackedPieceStore;

// One sheet with the pieces placed on it, in placing order. Pieces handed
// out share the sheet's lifetime.
class TPackedBin : public TBin, public IPackedBin, public std::enable_shared_from_this<TPackedBin>
{
public:
    TPackedBin(double aHeight, double aWidth);
    ~TPackedBin() override;

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override;
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override;
    int NumPieces() const override { return int(fPieces.size()); }

    // Places a copy of aSamplePiece, in the shared store when it has room.
    void PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);
    void UseStore(std::shared_ptr<TPackedPieceStore> aStore) { fStore = std::move(aStore); }
    // Room for aCount pieces, to fill a sheet without regrowing its list.
    void Reserve(int aCount);
    // The bare print area of the pieces on the sheet.
    double PrintArea() const;

private:
    std::shared_ptr<TPackedPieceStore> fStore;
    std::vector<IPackedPiece*> fPieces;                   // placing order
    std::vector<std::shared_ptr<IPackedPiece>> fAdded;    // pieces added from outside, kept alive here
};
