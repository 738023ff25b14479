#pragma once

#include "BinPacking_Intf.h"

// A row of pieces of one orientation laid side by side along a roll.
class TSleeve : public ISleeve
{
public:
    TSleeve(std::shared_ptr<IPiece> aSamplePiece, int aQuantity, TbpOrientation aOrientation);

    // The margin box across the roll.
    double GetHeight() const override;
    TbpOrientation GetOrientation() const override { return FOrientation; }
    int GetQuantity() const override { return FQuantity; }
    std::shared_ptr<IPiece> GetSamplePiece() const override { return FSamplePiece; }
    // Quantity x the margin box along the roll.
    double GetWidth() const override { return FQuantity * UnitWidth(); }
    // The bare print along the roll, without margins.
    double PieceWidth() const override;
    void SetOrientation(TbpOrientation aValue) override { FOrientation = aValue; }
    void SetQuantity(int aValue) override { FQuantity = aValue < 0 ? 0 : aValue; }
    int Decrement(int aCount) override;
    int Increment(int aCount) override;

    // The margin box along the roll.
    double UnitWidth() const;

private:
    TbpOrientation FOrientation;
    int FQuantity = 0;
    std::shared_ptr<IPiece> FSamplePiece;
};
