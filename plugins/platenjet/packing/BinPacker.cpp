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
    SetPackedBins(nullptr);
    if (aStrategy) {
        FNameOfStrategyUsed = aStrategy->GetName();
        SetPackedBins(aStrategy->Pack(aSampleBin, aSamplePiece, aQuantity));
        return FPackedBins;
    }

    const auto& strategies = FStrategies ? FStrategies : GlobalBinPackingStrategies();
    if (!strategies)
        return nullptr;
    for (int i = 0, n = strategies->GetCount(); i < n; ++i) {
        const auto strategy = strategies->GetBinPackingStrategies(i);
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
            SetPackedBins(std::move(result));
            FNameOfStrategyUsed = strategy->GetName();
        }
    }
    return FPackedBins;
}
