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

#include <vector>

// Room for the pieces of one packing in one block, so that laying out
// thousands of prints does not cost one allocation each. Placed pieces keep
// their address; the sheets and rolls that list them share the store.
class TPackedPieceStore
{
public:
    explicit TPackedPieceStore(int aCapacity);
    // The new piece, or null when the store is full.
    TPackedPiece* Emplace(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);

    // Below this many pieces single allocations are cheaper than a store.
    static constexpr int cWorthwhile = 8;

private:
    std::vector<TPackedPiece> fPieces;
};
