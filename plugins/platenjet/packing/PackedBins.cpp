#include "PackedBins.h"

#include "PackingArithmetic.h"

#include <new>

TPackedBins::~TPackedBins()
{
    if (fFirst)
        fFirst->~TPackedBin();
}

int TPackedBins::AddBin(std::shared_ptr<IPackedBin> aPackedBin)
{
    fBins.push_back(std::move(aPackedBin));
    return GetCount() - 1;
}

TPackedBin* TPackedBins::AddFirstBin(double aHeight, double aWidth)
{
    if (GetCount() > 0)
        return nullptr;
    fFirst = new (fFirstSpace) TPackedBin(aHeight, aWidth);
    fFirst->fOwner = this;
    return fFirst;
}

double TPackedBins::GetEfficiencyPercent() const
{
    double sheetArea = 0;
    double printArea = 0;
    auto add = [&sheetArea, &printArea](const IPackedBin& aBin) {
        sheetArea += aBin.GetLongDim() * aBin.GetShortDim();
        if (const auto* packed = dynamic_cast<const TPackedBin*>(&aBin)) {
            printArea += packed->PrintArea();
        } else {
            for (int i = 0, n = aBin.NumPieces(); i < n; ++i) {
                const auto piece = aBin.GetPackedPieces(i);
                printArea += piece->GetLongDim() * piece->GetShortDim();
            }
        }
    };
    if (fFirst)
        add(*fFirst);
    for (const auto& bin : fBins)
        add(*bin);
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

std::shared_ptr<IPackedBin> TPackedBins::GetPackedBins(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    if (fFirst) {
        if (Index == 0) // shares ownership with the result (none when the result is not shared)
            return std::shared_ptr<IPackedBin>(weak_from_this().lock(), fFirst);
        --Index;
    }
    return fBins[Index];
}

void TPackedBins::Reserve(int aCount)
{
    if (aCount > 0)
        fBins.reserve(aCount);
}
