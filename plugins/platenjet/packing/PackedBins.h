#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

#include <vector>

// The result of one packing: the sheets in filling order. The sheets a
// packing lays out live inside the result (the first cInlineSheets) and in
// one block (the rest), so that a packing of one or two sheets costs one
// allocation and one of a thousand sheets two; sheets added from outside
// follow them.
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

    // Makes the packing's aCount empty sheets, reached through Sheet; false
    // (nothing made) once the result has a sheet.
    bool AddSheets(int aCount, double aHeight, double aWidth);
    // The packing's sheet aIndex, 0 <= aIndex < the count made by AddSheets.
    TPackedBin& Sheet(int aIndex) const
    {
        return aIndex < cInlineSheets ? const_cast<TPackedBin&>(Inline(aIndex)) : fMore[aIndex - cInlineSheets];
    }

    static constexpr int cInlineSheets = 2;

private:
    const TPackedBin& Inline(int aIndex) const
    {
        return *std::launder(reinterpret_cast<const TPackedBin*>(fInlineSpace + size_t(aIndex) * sizeof(TPackedBin)));
    }
    // The sheets share the result's ownership.
    std::shared_ptr<IPackedBin> Share(const TPackedBin* aBin) const;

    alignas(TPackedBin) unsigned char fInlineSpace[cInlineSheets * sizeof(TPackedBin)];
    TPackedBin* fMore = nullptr; // the sheets past the inline ones
    int fSheetCount = 0;
    std::vector<std::shared_ptr<IPackedBin>> fBins; // the sheets added from outside
};
