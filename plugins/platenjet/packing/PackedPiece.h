#pragma once

#include "Piece.h"

// A print placed on a sheet or roll; Left and Top are the top-left corner of
// its margin box.
class TPackedPiece : public TPiece, public IPackedPiece
{
public:
    TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);
    // A piece of the minimum size at (0, 0), to be overwritten: the blocks of
    // TPackedPieceStore are made of these.
    TPackedPiece() = default;

    // Puts the piece, with the sizes of aSamplePiece, at (aLeft, aTop).
    void Place(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
    {
        CopySizes(aSamplePiece);
        FTop = aTop;
        FLeft = aLeft;
        FOrientation = aOrientation;
    }

    TbpOrientation GetOrientation() const override { return FOrientation; }
    double GetTop() const override { return FTop; }
    double GetLeft() const override { return FLeft; }
    void SetOrientation(TbpOrientation aValue) override { FOrientation = aValue; }
    void SetTop(double aValue) override { FTop = aValue; }
    void SetLeft(double aValue) override { FLeft = aValue; }

private:
    double FTop = 0;
    double FLeft = 0;
    TbpOrientation FOrientation = oHorizontal;
};

// One block holding the pieces of one packing, each made from the sample
// piece, so that laying out thousands of prints costs one allocation. The
// sheets or the roll of the packing place their pieces in consecutive parts
// of the block and share its lifetime.
class TPackedPieceStore
{
public:
    TPackedPieceStore() = default;
    TPackedPieceStore(int aCapacity, const IPiece& aSamplePiece);

    int Capacity() const { return fCapacity; }
    TPackedPiece& operator[](int aIndex) const { return fBlock[size_t(aIndex)]; }
    // A handle on the piece at aIndex that keeps the block alive.
    std::shared_ptr<IPackedPiece> Share(int aIndex) const;

private:
    std::shared_ptr<TPackedPiece[]> fBlock;
    int fCapacity = 0;
};
