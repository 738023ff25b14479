#include "PackedPiece.h"

TPackedPiece::TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
    : TPiece(TCopy{}, aSamplePiece), FTop(aTop), FLeft(aLeft), FOrientation(aOrientation)
{
}

TPackedPieceStore::TPackedPieceStore(int aCapacity)
{
    if (aCapacity > 0)
        fPieces.reserve(size_t(aCapacity));
}

TPackedPiece* TPackedPieceStore::Emplace(double aTop, double aLeft, TbpOrientation aOrientation,
                                         const IPiece& aSamplePiece)
{
    if (fPieces.size() == fPieces.capacity())
        return nullptr; // growing would move the pieces already handed out
    fPieces.emplace_back(aTop, aLeft, aOrientation, aSamplePiece);
    return &fPieces.back();
}
