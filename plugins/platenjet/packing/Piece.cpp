/*
 * Orders the two sides so that the larger becomes the long dimension, and raises either one to
 * cMinimumDim if it is smaller.
 */
#include "Piece.h"

#include <algorithm>

TPiece::TPiece(double aHeight, double aWidth, double aMargin)
    : FMargin(aMargin)
{
    if (aHeight > aWidth) {
        SetLongDim(aHeight);
        SetShortDim(aWidth);
    } else {
        SetLongDim(aWidth);
        SetShortDim(aHeight);
    }
}

void TPiece::SetLongDim(double aValue)
{
    FLongDim = std::max(cMinimumDim, aValue);
}

void TPiece::SetShortDim(double aValue)
{
    FShortDim = std::max(cMinimumDim, aValue);
}
