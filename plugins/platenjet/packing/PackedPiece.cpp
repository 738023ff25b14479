#include "PackedPiece.h"

#include <algorithm>

TPackedPieceStore::TPackedPieceStore(int aCapacity, const TPieceSizes& aSamplePiece)
    : fCapacity(std::max(aCapacity, 0))
{
    if (fCapacity == 0)
        return;
    fBlock = std::make_shared<TPackedPiece[]>(size_t(fCapacity));
    const TPackedPiece sample(0, 0, oHorizontal, aSamplePiece);
    for (int i = 0; i < fCapacity; ++i)
        fBlock[size_t(i)] = sample;
}

std::shared_ptr<IPackedPiece> TPackedPieceStore::Share(int aIndex) const
{
    return std::shared_ptr<IPackedPiece>(fBlock, &fBlock[size_t(aIndex)]);
}
