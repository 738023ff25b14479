#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

#include <algorithm>
#include <memory>
#include <vector>

// The result of one packing: the sheets in filling order. A packing plans
// its sheets (PlanSheets): their size and where each piece goes, in placing
// order. The sheets and their pieces are made objects of their own when a
// sheet is first read, so that a packing costs one allocation for a few
// pieces and no more than its placements for many. The sheets made live
// inside the result (the first cInlineSheets) and in one block (the rest);
// sheets added from outside follow them. Reading a sheet makes them, so a
// result is read from one thread at a time.
class TPackedBins final : public IPackedBins, public std::enable_shared_from_this<TPackedBins>
{
public:
    // User-provided, so that making a result does not first clear the room
    // of its sheets.
    TPackedBins() {}
    TPackedBins(const TPackedBins&) = delete;
    TPackedBins& operator=(const TPackedBins&) = delete;
    ~TPackedBins() override;

    int AddBin(std::shared_ptr<IPackedBin> aPackedBin) override;
    int GetBinsRequired() const override { return GetCount(); }
    int GetCount() const override { return fSheetCount + int(fBins.size()); }
    // Bare print area over sheet area, truncated to two decimals; recomputed
    // on every read. 0 without sheets.
    double GetEfficiencyPercent() const override;
    std::shared_ptr<IPackedBin> GetPackedBins(int Index) const override;

    // Plans the packing's aSheets sheets of aHeight x aWidth holding
    // aPieces copies of aSamplePiece, aPerSheet to a sheet and the rest on
    // the last; returns the room for the aPieces placements, in placing
    // order, which the packing then fills. Once only, on a new result: null
    // (nothing planned) once the result has a sheet.
    TPlacement* PlanSheets(int aSheets, double aHeight, double aWidth, int aPerSheet, int aPieces,
                           const TPieceSizes& aSamplePiece);

    static constexpr int cInlineSheets = 2;
    // Placements a result holds without a block of its own: as many as a
    // sheet holds pieces without a store.
    static constexpr int cInlinePlacements = TPackedBin::cInline;

private:
    // Pieces the planned sheet aIndex holds.
    int PlannedOn(int aIndex) const { return std::min(fPerSheet, fPieceCount - aIndex * fPerSheet); }
    // Makes the planned sheets and their pieces, once.
    void MakeSheets() const
    {
        if (!fMade)
            Make();
    }
    void Make() const;
    TPackedBin& Sheet(int aIndex) const
    {
        return *std::launder(aIndex < cInlineSheets
                                 ? reinterpret_cast<TPackedBin*>(fInlineSpace + size_t(aIndex) * sizeof(TPackedBin))
                                 : fMore + (aIndex - cInlineSheets));
    }
    // The sheets share the result's ownership.
    std::shared_ptr<IPackedBin> Share(const TPackedBin* aBin) const;

    // The plan.
    int fSheetCount = 0;
    int fPerSheet = 0;
    int fPieceCount = 0;
    double fSheetHeight = 0, fSheetWidth = 0;
    TPieceSizes fSample;
    mutable TPlacementRoom<cInlinePlacements> fPlacements; // let go once the sheets are made

    // The sheets made from it.
    mutable bool fMade = false;
    alignas(TPackedBin) mutable unsigned char fInlineSpace[cInlineSheets * sizeof(TPackedBin)];
    mutable TPackedBin* fMore = nullptr; // the sheets past the inline ones
    std::vector<std::shared_ptr<IPackedBin>> fBins; // the sheets added from outside
};
