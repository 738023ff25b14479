#include "PackedBin.h"

TPackedBin::TPackedBin(double aHeight, double aWidth)
    : TBin(aHeight, aWidth)
{
}

void TPackedBin::AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece)
{
    fPackedPieces.push_back(std::move(aPackedPiece));
}

std::shared_ptr<IPackedPiece> TPackedBin::GetPackedPieces(int Index) const
{
    if (Index < 0 || Index >= int(fPackedPieces.size()))
        return nullptr;
    return fPackedPieces[size_t(Index)];
}

void TPackedBin::Reserve(int aCount)
{
    if (aCount > 0)
        fPackedPieces.reserve(size_t(aCount));
}
