#pragma once

#include "Piece.h"
#include "SharedBlock.h"

#include <memory>
#include <vector>

// A print placed on a sheet or roll; Left and Top are the top-left corner of
// its margin box.
class TPackedPiece final : public TPiece, public IPackedPiece
{
public:
    TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const TPieceSizes& aSizes)
        : TPiece(aSizes), FTop(aTop), FLeft(aLeft), FOrientation(aOrientation)
    {
    }
    TPackedPiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
        : TPackedPiece(aTop, aLeft, aOrientation, TPieceSizes(aSamplePiece))
    {
    }
    // A piece of the minimum size at (0, 0) (for TSharedBlock).
    TPackedPiece() = default;

    // Puts the piece at (aLeft, aTop) with aOrientation.
    void PlaceAt(double aTop, double aLeft, TbpOrientation aOrientation)
    {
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

// A sum of areas with compensation, so that thousands of equal areas add up
// to their product.
class TAreaSum
{
public:
    void Add(double aArea)
    {
        const double y = aArea - fCarry;
        const double t = fSum + y;
        fCarry = (t - fSum) - y;
        fSum = t;
    }
    double Sum() const { return fSum; }

private:
    double fSum = 0, fCarry = 0;
};

// The pieces of one sheet or roll, in placing order: those its packing
// placed, in its part of a block of pieces that the packing made from the
// sample piece (so that thousands of pieces cost one allocation), then any
// placed past that part or added from outside, each of its own.
class TPlacedPieces
{
public:
    // The next aCount pieces placed go to aBlock from aFirst on.
    void Use(TSharedBlock<TPackedPiece> aBlock, int aFirst, int aCount);
    // The next aCount pieces placed go to a block of their own, made from
    // aSamplePiece.
    void Make(int aCount, const TPieceSizes& aSamplePiece);

    int Count() const { return fPlaced + int(fAdded.size()); }

    // Places a piece at (aLeft, aTop): the next of the block's, or past
    // them a copy of aSamplePiece of its own.
    void Place(double aTop, double aLeft, TbpOrientation aOrientation, const TPieceSizes& aSamplePiece)
    {
        if (fPlaced < fRoom && fAdded.empty())
            fBlock[fFirst + fPlaced++].PlaceAt(aTop, aLeft, aOrientation);
        else
            fAdded.push_back(std::make_shared<TPackedPiece>(aTop, aLeft, aOrientation, aSamplePiece));
    }
    // Nothing for a null piece.
    void Add(std::shared_ptr<IPackedPiece> aPackedPiece);

    // The piece at Index; null out of range.
    std::shared_ptr<IPackedPiece> Get(int Index) const
    {
        if (Index < 0 || Index >= Count())
            return nullptr;
        return Index < fPlaced ? fBlock.Share<IPackedPiece>(fFirst + Index) : fAdded[size_t(Index - fPlaced)];
    }
    // Puts another piece at Index; nothing out of range or for a null piece.
    void Set(int Index, std::shared_ptr<IPackedPiece> Value);

    // The bare print area of the pieces, as they are now (TAreaSum).
    double PrintArea() const;

private:
    TSharedBlock<TPackedPiece> fBlock;
    int fFirst = 0;
    int fRoom = 0;   // pieces this holder may place in the block
    int fPlaced = 0; // pieces it has placed there
    std::vector<std::shared_ptr<IPackedPiece>> fAdded;
};
