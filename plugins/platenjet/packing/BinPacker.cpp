/*
 * Picks a packing by running strategies on the same sheet, piece and quantity and comparing what
 * they return. A strategy passed by the caller runs alone, and its result goes back as it is, even
 * when null. Otherwise the registry is walked in index order. The global registry is looked up on
 * each call, so it may be created after the packer.
 */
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
    if (aStrategy) {
        FStrategyUsedName = aStrategy->GetName();
        return aStrategy->Pack(aSampleBin, aSamplePiece, aQuantity);
    }

    // Read through references and plain pointers: neither the registry nor
    // its strategies are shared, so no reference count moves.
    const IBinPackingStrategies* const strategies = FStrategies ? FStrategies.get() : GlobalBinPackingStrategies().get();
    if (!strategies)
        return nullptr;
    std::shared_ptr<IPackedBins> best;
    const IBinPackingStrategy* used = nullptr;
    for (int i = 0, n = strategies->GetCount(); i < n; ++i) {
        IBinPackingStrategy* const strategy = strategies->GetBinPackingStrategies(i).get();
        auto result = strategy->Pack(aSampleBin, aSamplePiece, aQuantity);
        if (!result)
            continue;
        // With results of 3 sheets, then 2 sheets at 70 percent, then 2 at 75, each replaces the
        // one before; a further 2 at 75 would not.
        bool replace;
        if (!best)
            replace = true;
        else if (result->GetBinsRequired() == best->GetBinsRequired())
            replace = result->GetEfficiencyPercent() > best->GetEfficiencyPercent();
        else
            replace = result->GetBinsRequired() < best->GetBinsRequired();
        if (replace) {
            best = std::move(result);
            used = strategy;
        }
    }
    if (used)
        FStrategyUsedName = used->GetName();
    return best;
}
