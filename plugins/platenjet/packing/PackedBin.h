#pragma once

#include "Bin.h"

#include <vector>

// One sheet with the pieces placed on it, in placing order.
class TPackedBin : public TBin, public IPackedBin
{
public:
    TPackedBin(double aHeight, double aWidth);

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override;
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override;
    int NumPieces() const override { return int(fPackedPieces.size()); }

    // Room for aCount pieces, to fill a sheet without regrowing its list.
    void Reserve(int aCount);

private:
    std::vector<std::shared_ptr<IPackedPiece>> fPackedPieces;
};
