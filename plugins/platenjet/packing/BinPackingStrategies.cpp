/*
 * Keeps the strategies that a packer walks by index, and the one registry shared through the
 * global functions. That registry has to be created before a strategy can be added to it, since
 * the accessor yields null until then.
 */
#include "BinPackingStrategies.h"

#include <algorithm>

namespace {
std::shared_ptr<IBinPackingStrategies> gStrategies;
}

const std::shared_ptr<IBinPackingStrategy>& TBinPackingStrategies::GetBinPackingStrategies(int Index) const
{
    if (Index >= 0 && Index < int(fStrategies.size()))
        return fStrategies[size_t(Index)];
    // The method returns a reference, so the null result needs an object that outlives the call.
    static const std::shared_ptr<IBinPackingStrategy> cNone;
    return cNone;
}

int TBinPackingStrategies::RegisterBinPackingStrategy(std::shared_ptr<IBinPackingStrategy> aBinPackingStrategy)
{
    if (!aBinPackingStrategy
        || std::find(fStrategies.begin(), fStrategies.end(), aBinPackingStrategy) != fStrategies.end())
        return -1;
    fStrategies.push_back(std::move(aBinPackingStrategy));
    return int(fStrategies.size()) - 1;
}

void TBinPackingStrategies::SetBinPackingStrategies(int Index, std::shared_ptr<IBinPackingStrategy> Value)
{
    if (Index >= 0 && Index < int(fStrategies.size()) && Value)
        fStrategies[size_t(Index)] = std::move(Value);
}

const std::shared_ptr<IBinPackingStrategies>& GlobalBinPackingStrategies()
{
    return gStrategies;
}

void CreateGlobalBinPackingStrategies()
{
    // A repeated call keeps the existing registry and the strategies in it.
    if (!gStrategies)
        gStrategies = std::make_shared<TBinPackingStrategies>();
}

void ReleaseGlobalBinPackingStrategies()
{
    gStrategies.reset();
}
