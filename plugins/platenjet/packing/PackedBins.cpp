#include "PackedBins.h"

#include "PackedBin.h"
#include "PackingArithmetic.h"

int TPackedBins::AddBin(std::shared_ptr<IPackedBin> aPackedBin)
{
    fBins.push_back(std::move(aPackedBin));
    return int(fBins.size()) - 1;
}

double TPackedBins::GetEfficiencyPercent() const
{
    double sheetArea = 0;
    double printArea = 0;
    for (const auto& bin : fBins) {
        sheetArea += bin->GetLongDim() * bin->GetShortDim();
        if (const auto* packed = dynamic_cast<const TPackedBin*>(bin.get())) {
            printArea += packed->PrintArea();
        } else {
            for (int i = 0, n = bin->NumPieces(); i < n; ++i) {
                const auto piece = bin->GetPackedPieces(i);
                printArea += piece->GetLongDim() * piece->GetShortDim();
            }
        }
    }
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

std::shared_ptr<IPackedBin> TPackedBins::GetPackedBins(int Index) const
{
    if (Index < 0 || Index >= int(fBins.size()))
        return nullptr;
    return fBins[size_t(Index)];
}

void TPackedBins::Reserve(int aCount)
{
    if (aCount > 0)
        fBins.reserve(size_t(aCount));
}
