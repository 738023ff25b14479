#pragma once

#include "Piece.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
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
    // A piece of the minimum size at (0, 0), to be overwritten: the blocks of
    // TPackedPieceStore are made of these.
    TPackedPiece() = default;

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

// Where a packing places one piece, before the piece is made an object of
// its own.
struct TPlacement
{
    double Top, Left;
    TbpOrientation Orientation;
};

// Room for the placements a packing plans: up to N inside the holder, more
// in a block of their own, which can be let go once they have been made
// pieces.
template <int N>
class TPlacementRoom
{
public:
    // Room for aCount placements, in placing order.
    TPlacement* Make(int aCount)
    {
        if (aCount <= N)
            return fInline;
        fMore = std::make_unique_for_overwrite<TPlacement[]>(size_t(aCount));
        return fMore.get();
    }
    TPlacement* Data() { return fMore ? fMore.get() : fInline; }
    const TPlacement* Data() const { return fMore ? fMore.get() : fInline; }
    void Release() { fMore.reset(); }

private:
    TPlacement fInline[N];
    std::unique_ptr<TPlacement[]> fMore;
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

// One block holding the pieces of one packing, each made from the sample
// piece, so that laying out thousands of prints costs one allocation. The
// sheets or the roll of the packing place their pieces in consecutive parts
// of the block and share its lifetime.
class TPackedPieceStore
{
public:
    TPackedPieceStore() = default;
    TPackedPieceStore(int aCapacity, const TPieceSizes& aSamplePiece);

    int Capacity() const { return fCapacity; }
    TPackedPiece& operator[](int aIndex) const { return fBlock[size_t(aIndex)]; }
    // A handle on the piece at aIndex that keeps the block alive.
    std::shared_ptr<IPackedPiece> Share(int aIndex) const;

private:
    std::shared_ptr<TPackedPiece[]> fBlock;
    int fCapacity = 0;
};

// The pieces of one sheet or roll, in placing order: first those placed in
// its part of the packing's piece store, then up to N placed in the holder
// itself (for small packings that need no store), then any added from
// outside, each a piece of its own. The pieces held inline are made as they
// are placed; with N = 0 none is held inline.
template <int N>
class TPlacedPieces
{
public:
    TPlacedPieces() = default;
    TPlacedPieces(const TPlacedPieces&) = delete;
    TPlacedPieces& operator=(const TPlacedPieces&) = delete;
    ~TPlacedPieces() { DestroyInline(); }

    int Count() const { return fStoreCount + fInlineCount + int(fAdded.size()); }

    // Places up to aCount pieces in aStore from aFirst on.
    void UseStore(const TPackedPieceStore& aStore, int aFirst, int aCount)
    {
        fStore = aStore;
        fStoreFirst = aFirst;
        fStoreRoom = std::max(0, std::min(aCount, aStore.Capacity() - aFirst));
        fStoreCount = 0;
    }

    // Places a piece of the store's sample size at (aLeft, aTop); beyond the
    // store's room, one with the sizes of aSamplePiece.
    void Place(double aTop, double aLeft, TbpOrientation aOrientation, const TPieceSizes& aSamplePiece)
    {
        if (fAdded.empty()) {
            if (fStoreCount < fStoreRoom && fInlineCount == 0) {
                TPackedPiece& piece = fStore[fStoreFirst + fStoreCount++];
                piece.SetTop(aTop);
                piece.SetLeft(aLeft);
                piece.SetOrientation(aOrientation);
                return;
            }
            if (fInlineCount < N) {
                new (InlineSlot(fInlineCount)) TPackedPiece(aTop, aLeft, aOrientation, aSamplePiece);
                ++fInlineCount;
                return;
            }
        }
        Add(std::make_shared<TPackedPiece>(aTop, aLeft, aOrientation, aSamplePiece));
    }

    void Add(std::shared_ptr<IPackedPiece> aPackedPiece)
    {
        if (aPackedPiece)
            fAdded.push_back(std::move(aPackedPiece));
    }

    // The piece at Index, null out of range. A piece held inline shares the
    // ownership of aOwner, the sheet or roll that holds this (none when that
    // is not shared).
    template <class TOwner>
    std::shared_ptr<IPackedPiece> Get(int Index, const TOwner& aOwner) const
    {
        if (Index < 0 || Index >= Count())
            return nullptr;
        if (Index < fStoreCount)
            return fStore.Share(fStoreFirst + Index);
        Index -= fStoreCount;
        if constexpr (N > 0)
            if (Index < fInlineCount)
                return std::shared_ptr<IPackedPiece>(aOwner.weak_from_this().lock(),
                                                     const_cast<TPackedPiece*>(Inline(Index)));
        return fAdded[size_t(Index - fInlineCount)];
    }

    // Puts another piece at Index; nothing out of range or for a null piece.
    void Set(int Index, std::shared_ptr<IPackedPiece> Value)
    {
        if (Index < 0 || Index >= Count() || !Value)
            return;
        if (Index < fStoreCount + fInlineCount)
            MakeAllAdded();
        fAdded[size_t(Index - fStoreCount - fInlineCount)] = std::move(Value);
    }

    // The bare print area of the pieces (TAreaSum).
    double PrintArea() const
    {
        TAreaSum sum;
        auto add = [&sum](const IPiece& aPiece) { sum.Add(aPiece.GetLongDim() * aPiece.GetShortDim()); };
        for (int i = 0; i < fStoreCount; ++i)
            add(fStore[fStoreFirst + i]);
        for (int i = 0; i < fInlineCount; ++i)
            add(*Inline(i));
        for (const auto& piece : fAdded)
            add(*piece);
        return sum.Sum();
    }

private:
    void* InlineSlot(int aIndex) { return fInline.data() + size_t(aIndex) * sizeof(TPackedPiece); }
    TPackedPiece* Inline(int aIndex) { return std::launder(reinterpret_cast<TPackedPiece*>(InlineSlot(aIndex))); }
    const TPackedPiece* Inline(int aIndex) const
    {
        return std::launder(reinterpret_cast<const TPackedPiece*>(fInline.data() + size_t(aIndex) * sizeof(TPackedPiece)));
    }
    void DestroyInline()
    {
        for (int i = 0; i < fInlineCount; ++i)
            Inline(i)->TPackedPiece::~TPackedPiece(); // the type is known: no virtual call
        fInlineCount = 0;
    }
    // Moves the pieces in the store and those held inline (as copies) to the
    // list of single pieces.
    void MakeAllAdded()
    {
        std::vector<std::shared_ptr<IPackedPiece>> all;
        all.reserve(size_t(Count()));
        for (int i = 0; i < fStoreCount; ++i)
            all.push_back(fStore.Share(fStoreFirst + i));
        for (int i = 0; i < fInlineCount; ++i)
            all.push_back(std::make_shared<TPackedPiece>(*Inline(i)));
        all.insert(all.end(), fAdded.begin(), fAdded.end());
        fAdded = std::move(all);
        DestroyInline();
        fStore = TPackedPieceStore();
        fStoreFirst = fStoreRoom = fStoreCount = 0;
    }

    TPackedPieceStore fStore;
    int fStoreFirst = 0;
    int fStoreRoom = 0;
    int fStoreCount = 0;
    int fInlineCount = 0;
    alignas(TPackedPiece) std::array<unsigned char, N * sizeof(TPackedPiece)> fInline;
    std::vector<std::shared_ptr<IPackedPiece>> fAdded;
};
