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
    // strategy given, even when it found no layout); empty before any. Asked
    // once per packing, of the strategy kept, so the packer holds no share of
    // a strategy.
    QString GetNameOfStrategyUsed() const override { return FStrategyUsedName; }
    std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                      const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                      const std::shared_ptr<IBinPackingStrategy>& aStrategy = nullptr) override;

private:
    std::shared_ptr<IBinPackingStrategies> FStrategies;
    // The result goes to the caller alone: the packer keeps no share of it.
    QString FStrategyUsedName;
};
