/*
 * Keeps a sheet's or roll's pieces in two stores read as one list: a stretch of a shared block,
 * then separately owned pieces. Indexes below fPlaced fall in the block, the rest in fAdded, so a
 * change to fPlaced shifts how every index is resolved.
 */
#include "PackedPiece.h"

void TPlacedPieces::Use(TSharedBlock<TPackedPiece> aBlock, int aFirst, int aCount)
{
    fBlock = std::move(aBlock);
    fFirst = aFirst;
    // Room never runs past the block: asking for 5 from index 8 of a block of 10 leaves 2.
    fRoom = std::max(0, std::min(aCount, fBlock.Count() - aFirst));
    fPlaced = 0;
}

void TPlacedPieces::Make(int aCount, const TPieceSizes& aSamplePiece)
{
    Use(TSharedBlock<TPackedPiece>(aCount, TPackedPiece(0, 0, oHorizontal, aSamplePiece)), 0, aCount);
}

void TPlacedPieces::Add(std::shared_ptr<IPackedPiece> aPackedPiece)
{
    if (aPackedPiece)
        fAdded.push_back(std::move(aPackedPiece));
}

void TPlacedPieces::Set(int Index, std::shared_ptr<IPackedPiece> Value)
{
    if (Index < 0 || Index >= Count() || !Value)
        return;
    if (Index < fPlaced) {
        // The block's pieces become pieces of the list, each still sharing
        // the block, so that one of them can be put in another's place.
        std::vector<std::shared_ptr<IPackedPiece>> all;
        all.reserve(size_t(Count()));
        for (int i = 0; i < fPlaced; ++i)
            all.push_back(fBlock.Share<IPackedPiece>(fFirst + i));
        all.insert(all.end(), fAdded.begin(), fAdded.end());
        fAdded = std::move(all);
        // Resets fPlaced to 0 only after the shares are taken from the block, so the subtraction
        // below then yields Index itself.
        Use({}, 0, 0);
    }
    fAdded[size_t(Index - fPlaced)] = std::move(Value);
}

double TPlacedPieces::PrintArea() const
{
    TAreaSum sum;
    for (int i = 0; i < fPlaced; ++i) {
        // Block pieces have a known final class, so their sides are read without virtual calls.
        const TPackedPiece& piece = fBlock[fFirst + i];
        sum.Add(piece.OwnLongDim() * piece.OwnShortDim());
    }
    for (const auto& piece : fAdded)
        sum.Add(piece->GetLongDim() * piece->GetShortDim());
    return sum.Sum();
}
