#include "PackedPiece.h"

#include <algorithm>

TPackedPieceStore::TPackedPieceStore(int aCapacity, const TPieceSizes& aSamplePiece)
    : fCapacity(std::max(aCapacity, 0))
{
    if (fCapacity == 0)
        return;
    // Every piece is made as a copy of the sample, in one pass.
    fBlock = std::make_shared<TPackedPiece[]>(size_t(fCapacity), TPackedPiece(0, 0, oHorizontal, aSamplePiece));
}

std::shared_ptr<IPackedPiece> TPackedPieceStore::Share(int aIndex) const
{
    return std::shared_ptr<IPackedPiece>(fBlock, &fBlock[size_t(aIndex)]);
}
