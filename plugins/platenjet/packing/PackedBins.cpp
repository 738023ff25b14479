/*
 * Presents the block's sheets and the bins added later as one list indexed from 0, block first,
 * and works out how much of their total sheet area the prints cover.
 */
#include "PackedBins.h"

#include "PackedBin.h"
#include "PackingArithmetic.h"

int TPackedBins::AddBin(std::shared_ptr<IPackedBin> aPackedBin)
{
    fBins.push_back(std::move(aPackedBin));
    // With three sheets in the block, the first bin added gets index 3.
    return GetCount() - 1;
}

double TPackedBins::GetEfficiencyPercent() const
{
    double sheetArea = 0;
    double printArea = 0;
    for (int i = 0; i < fSheets.Count(); ++i) {
        sheetArea += fSheets[i].OwnLongDim() * fSheets[i].OwnShortDim();
        printArea += fSheets[i].PrintArea();
    }
    for (const auto& bin : fBins) {
        sheetArea += bin->GetLongDim() * bin->GetShortDim();
        if (const auto* packed = dynamic_cast<const TPackedBin*>(bin.get())) {
            printArea += packed->PrintArea();
        } else {
            // A bin of another class offers only the interface, so its print area is summed piece
            // by piece from the sides without margin.
            TAreaSum sum;
            for (int i = 0, n = bin->NumPieces(); i < n; ++i) {
                const auto piece = bin->GetPackedPieces(i);
                sum.Add(piece->GetLongDim() * piece->GetShortDim());
            }
            printArea += sum.Sum();
        }
    }
    // Areas are totalled before dividing, so larger sheets weigh more: prints of 3 on sheets of 4
    // give 75.
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

std::shared_ptr<IPackedBin> TPackedBins::GetPackedBins(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    return Index < fSheets.Count() ? fSheets.Share<IPackedBin>(Index) : fBins[size_t(Index - fSheets.Count())];
}
