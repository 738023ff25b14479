#pragma once

#include "BinPacking_Intf.h"

// A row of pieces of one orientation laid side by side along a roll. The
// sizes come from the sample piece as it is when the row is made (or turned).
class TSleeve final : public ISleeve
{
public:
    TSleeve(std::shared_ptr<IPiece> aSamplePiece, int aQuantity, TbpOrientation aOrientation);

    // The margin box across the roll.
    double GetHeight() const override { return FHeight; }
    TbpOrientation GetOrientation() const override { return FOrientation; }
    int GetQuantity() const override { return FQuantity; }
    std::shared_ptr<IPiece> GetSamplePiece() const override { return FSamplePiece; }
    // Quantity x the margin box along the roll.
    double GetWidth() const override { return FQuantity * FUnitWidth; }
    // The bare print along the roll, without margins.
    double PieceWidth() const override { return FPieceWidth; }
    void SetOrientation(TbpOrientation aValue) override;
    void SetQuantity(int aValue) override { FQuantity = aValue < 0 ? 0 : aValue; }
    int Decrement(int aCount) override;
    int Increment(int aCount) override;

    // The margin box along the roll.
    double UnitWidth() const { return FUnitWidth; }

private:
    TbpOrientation FOrientation;
    int FQuantity = 0;
    std::shared_ptr<IPiece> FSamplePiece;
    double FHeight = 0, FUnitWidth = 0, FPieceWidth = 0;
};
