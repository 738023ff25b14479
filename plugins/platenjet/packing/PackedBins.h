#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

#include <memory>
#include <vector>

// The result of one packing: the sheets in filling order, those of the
// packing (in one block) and then any added from outside.
class TPackedBins final : public IPackedBins
{
public:
    int AddBin(std::shared_ptr<IPackedBin> aPackedBin) override;
    int GetBinsRequired() const override { return GetCount(); }
    int GetCount() const override { return fSheets.Count() + int(fBins.size()); }
    // Bare print area over sheet area, truncated to two decimals; recomputed
    // on every read from the sheets and pieces as they are. 0 without sheets.
    double GetEfficiencyPercent() const override;
    std::shared_ptr<IPackedBin> GetPackedBins(int Index) const override;

    // Makes the packing's aCount sheets of aHeight x aWidth, in one block,
    // on a new result; the packing then places their pieces (Sheet).
    void MakeSheets(int aCount, double aHeight, double aWidth)
    {
        fSheets = TSharedBlock<TPackedBin>(aCount, TPackedBin(aHeight, aWidth));
    }
    TPackedBin& Sheet(int aIndex) { return fSheets[aIndex]; }

private:
    TSharedBlock<TPackedBin> fSheets;
    std::vector<std::shared_ptr<IPackedBin>> fBins;
};
