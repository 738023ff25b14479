#pragma once

#include "BinPacking_Intf.h"

// Runs one strategy, or every registered one keeping the best result: fewer
// sheets first, then strictly higher efficiency; the earlier-registered
// strategy wins a full tie.
class TBinPacker : public IBinPacker
{
public:
    // aStrategies: the registry to try when Pack is given no strategy; the
    // global registry when null.
    explicit TBinPacker(std::shared_ptr<IBinPackingStrategies> aStrategies = nullptr);

    // The name of the strategy whose result the last Pack returned (of the
    // strategy given, even when it found no layout); empty before any.
    // Asked of the strategy only here, so a packing makes no name.
    QString GetNameOfStrategyUsed() const override { return FStrategyUsed ? FStrategyUsed->GetName() : QString(); }
    std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                      const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                      const std::shared_ptr<IBinPackingStrategy>& aStrategy = nullptr) override;

    const std::shared_ptr<IPackedBins>& PackedBins() const { return FPackedBins; }
    void SetPackedBins(std::shared_ptr<IPackedBins> aValue) { FPackedBins = std::move(aValue); }

private:
    std::shared_ptr<IBinPackingStrategies> FStrategies;
    std::shared_ptr<IBinPackingStrategy> FStrategyUsed;
    std::shared_ptr<IPackedBins> FPackedBins;
};
