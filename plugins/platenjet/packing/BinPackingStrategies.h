#pragma once

#include "BinPacking_Intf.h"

#include <vector>

// The registry of sheet-packing strategies, in registration order.
class TBinPackingStrategies : public IBinPackingStrategies
{
public:
    const std::shared_ptr<IBinPackingStrategy>& GetBinPackingStrategies(int Index) const override;
    int GetCount() const override { return int(fStrategies.size()); }
    // The new index, or -1 when this very strategy is registered already.
    int RegisterBinPackingStrategy(std::shared_ptr<IBinPackingStrategy> aBinPackingStrategy) override;
    void SetBinPackingStrategies(int Index, std::shared_ptr<IBinPackingStrategy> Value) override;

private:
    std::vector<std::shared_ptr<IBinPackingStrategy>> fStrategies;
};

// The one registry of the plug-in library: created by
// CreateGlobalBinPackingStrategies, released by ReleaseGlobalBinPackingStrategies
// (null outside that span).
const std::shared_ptr<IBinPackingStrategies>& GlobalBinPackingStrategies();
void CreateGlobalBinPackingStrategies();
void ReleaseGlobalBinPackingStrategies();
