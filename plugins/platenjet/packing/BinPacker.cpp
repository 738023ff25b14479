#include "BinPacker.h"

#include "BinPackingStrategies.h"

TBinPacker::TBinPacker(std::shared_ptr<IBinPackingStrategies> aStrategies)
    : FStrategies(std::move(aStrategies))
{
}

std::shared_ptr<IPackedBins> TBinPacker::Pack(const std::shared_ptr<IBin>& aSampleBin,
                                              const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                              const std::shared_ptr<IBinPackingStrategy>& aStrategy)
{
    FPackedBins.reset();
    if (aStrategy) {
        FStrategyUsed = aStrategy;
        FPackedBins = aStrategy->Pack(aSampleBin, aSamplePiece, aQuantity);
        return FPackedBins;
    }

    // Read through references: neither the registry nor its strategies are
    // copied.
    const IBinPackingStrategies* const strategies = FStrategies ? FStrategies.get() : GlobalBinPackingStrategies().get();
    if (!strategies)
        return nullptr;
    for (int i = 0, n = strategies->GetCount(); i < n; ++i) {
        const std::shared_ptr<IBinPackingStrategy>& strategy = strategies->GetBinPackingStrategies(i);
        auto result = strategy->Pack(aSampleBin, aSamplePiece, aQuantity);
        if (!result)
            continue;
        bool replace;
        if (!FPackedBins)
            replace = true;
        else if (result->GetBinsRequired() == FPackedBins->GetBinsRequired())
            replace = result->GetEfficiencyPercent() > FPackedBins->GetEfficiencyPercent();
        else
            replace = result->GetBinsRequired() < FPackedBins->GetBinsRequired();
        if (replace) {
            FPackedBins = std::move(result);
            FStrategyUsed = strategy;
        }
    }
    return FPackedBins;
}
