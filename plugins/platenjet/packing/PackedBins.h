#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

#include <QVarLengthArray>

// The result of one packing: the sheets in filling order. The first sheet
// may live inside the result itself, so that a packing of one sheet costs
// one allocation.
class TPackedBins final : public IPackedBins, public std::enable_shared_from_this<TPackedBins>
{
public:
    // User-provided, so that making a result does not first clear the room
    // of its first sheet.
    TPackedBins() {}
    TPackedBins(const TPackedBins&) = delete;
    TPackedBins& operator=(const TPackedBins&) = delete;
    ~TPackedBins() override;

    int AddBin(std::shared_ptr<IPackedBin> aPackedBin) override;
    int GetBinsRequired() const override { return GetCount(); }
    int GetCount() const override { return (fFirst ? 1 : 0) + int(fBins.size()); }
    // Bare print area over sheet area, truncated to two decimals; recomputed
    // on every read. 0 without sheets.
    double GetEfficiencyPercent() const override;
    std::shared_ptr<IPackedBin> GetPackedBins(int Index) const override;

    // Makes the first sheet inside the result and returns it; null once the
    // result has a sheet.
    TPackedBin* AddFirstBin(double aHeight, double aWidth);
    void Reserve(int aCount);

private:
    alignas(TPackedBin) unsigned char fFirstSpace[sizeof(TPackedBin)];
    TPackedBin* fFirst = nullptr;
    QVarLengthArray<std::shared_ptr<IPackedBin>, 2> fBins; // the sheets after fFirst
};
