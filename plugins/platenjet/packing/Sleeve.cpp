#include "Sleeve.h"

#include <climits>

TSleeve::TSleeve(std::shared_ptr<IPiece> aSamplePiece, int aQuantity, TbpOrientation aOrientation)
    : FOrientation(aOrientation), FSamplePiece(std::move(aSamplePiece))
{
    SetQuantity(aQuantity);
}

double TSleeve::GetHeight() const
{
    return FOrientation == oVertical ? FSamplePiece->GetLongMargin() : FSamplePiece->GetShortMargin();
}

double TSleeve::UnitWidth() const
{
    return FOrientation == oVertical ? FSamplePiece->GetShortMargin() : FSamplePiece->GetLongMargin();
}

double TSleeve::PieceWidth() const
{
    return FOrientation == oVertical ? FSamplePiece->GetShortDim() : FSamplePiece->GetLongDim();
}

int TSleeve::Decrement(int aCount)
{
    SetQuantity(aCount > FQuantity ? 0 : FQuantity - aCount);
    return FQuantity;
}

int TSleeve::Increment(int aCount)
{
    SetQuantity(aCount > INT_MAX - FQuantity ? INT_MAX : FQuantity + aCount);
    return FQuantity;
}
