#pragma once

#include "BinPacking_Intf.h"

#include <QVarLengthArray>

// The result of one packing: the sheets in filling order.
class TPackedBins : public IPackedBins
{
public:
    int AddBin(std::shared_ptr<IPackedBin> aPackedBin) override;
    int GetBinsRequired() const override { return GetCount(); }
    int GetCount() const override { return int(fBins.size()); }
    // Bare print area over sheet area, truncated to two decimals; recomputed
    // on every read. 0 without sheets.
    double GetEfficiencyPercent() const override;
    std::shared_ptr<IPackedBin> GetPackedBins(int Index) const override;

    void Reserve(int aCount);

private:
    QVarLengthArray<std::shared_ptr<IPackedBin>, 2> fBins;
};
