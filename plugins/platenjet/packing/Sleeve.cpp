/*
 * Works out a row's sizes from its sample piece and orientation when that orientation is set, so
 * the getters need not ask the piece again, and clamps the row's count at both ends.
 */
#include "Sleeve.h"

#include <climits>

TSleeve::TSleeve(std::shared_ptr<IPiece> aSamplePiece, int aQuantity, TbpOrientation aOrientation)
    : FSamplePiece(std::move(aSamplePiece))
{
    SetOrientation(aOrientation);
    SetQuantity(aQuantity);
}

void TSleeve::SetOrientation(TbpOrientation aValue)
{
    FOrientation = aValue;
    const bool standing = aValue == oVertical;
    FHeight = standing ? FSamplePiece->GetLongMargin() : FSamplePiece->GetShortMargin();
    FUnitWidth = standing ? FSamplePiece->GetShortMargin() : FSamplePiece->GetLongMargin();
    FPieceWidth = standing ? FSamplePiece->GetShortDim() : FSamplePiece->GetLongDim();
}

int TSleeve::Decrement(int aCount)
{
    SetQuantity(aCount > FQuantity ? 0 : FQuantity - aCount);
    return FQuantity;
}

int TSleeve::Increment(int aCount)
{
    // The room left is compared first because FQuantity + aCount could overflow int.
    SetQuantity(aCount > INT_MAX - FQuantity ? INT_MAX : FQuantity + aCount);
    return FQuantity;
}
