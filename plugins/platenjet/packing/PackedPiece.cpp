#include "PackedPiece.h"

TPackedPiece::TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
    : TPiece(TCopy{}, aSamplePiece), FTop(aTop), FLeft(aLeft), FOrientation(aOrientation)
{
}
