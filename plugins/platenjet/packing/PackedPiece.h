#pragma once

#include "Piece.h"

// A print placed on a sheet or roll; Left and Top are the top-left corner of
// its margin box.
class TPackedPiece : public TPiece, public IPackedPiece
{
public:
    TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);

    TbpOrientation GetOrientation() const override { return FOrientation; }
    double GetTop() const override { return FTop; }
    double GetLeft() const override { return FLeft; }
    void SetOrientation(TbpOrientation aValue) override { FOrientation = aValue; }
    void SetTop(double aValue) override { FTop = aValue; }
    void SetLeft(double aValue) override { FLeft = aValue; }

private:
    double FTop;
    double FLeft;
    TbpOrientation FOrientation;
};
