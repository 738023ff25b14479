#include "PackedBins.h"

#include "PackingArithmetic.h"

namespace {

// Compensated sum, so that thousands of equal areas add up to their product.
struct TKahanSum
{
    double Sum = 0;
    double Carry = 0;
    void Add(double aValue)
    {
        const double y = aValue - Carry;
        const double t = Sum + y;
        Carry = (t - Sum) - y;
        Sum = t;
    }
};

} // namespace

int TPackedBins::AddBin(std::shared_ptr<IPackedBin> aPackedBin)
{
    fBins.push_back(std::move(aPackedBin));
    return int(fBins.size()) - 1;
}

double TPackedBins::GetEfficiencyPercent() const
{
    TKahanSum sheetArea;
    TKahanSum printArea;
    for (const auto& bin : fBins) {
        sheetArea.Add(bin->GetLongDim() * bin->GetShortDim());
        for (int i = 0, n = bin->NumPieces(); i < n; ++i) {
            const auto piece = bin->GetPackedPieces(i);
            printArea.Add(piece->GetLongDim() * piece->GetShortDim());
        }
    }
    return PackingArithmetic::EfficiencyPercent(printArea.Sum, sheetArea.Sum);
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
