/*
 * Looks up a sheet's pieces by index, giving fPieces the owner when one is set and the sheet
 * itself otherwise.
 */
#include "PackedBin.h"

#include "PackedBins.h"

TPackedBin::TPackedBin(double aHeight, double aWidth)
    : TBin(aHeight, aWidth)
{
}

std::shared_ptr<IPackedPiece> TPackedBin::GetPackedPieces(int Index) const
{
    return fOwner ? fPieces.Get(Index, *fOwner) : fPieces.Get(Index, *this);
}
