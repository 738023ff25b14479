#include "PackedBins.h"

#include "PackingArithmetic.h"

#include <memory>
#include <new>

TPackedBins::~TPackedBins()
{
    // The sheets' types are known: no virtual calls.
    for (int i = 0, n = std::min(fSheetCount, cInlineSheets); i < n; ++i)
        Sheet(i).~TPackedBin();
    if (fMore) {
        const int more = fSheetCount - cInlineSheets;
        std::destroy_n(fMore, more);
        std::allocator<TPackedBin>().deallocate(fMore, size_t(more));
    }
}

int TPackedBins::AddBin(std::shared_ptr<IPackedBin> aPackedBin)
{
    fBins.push_back(std::move(aPackedBin));
    return GetCount() - 1;
}

bool TPackedBins::AddSheets(int aCount, double aHeight, double aWidth)
{
    if (aCount <= 0 || GetCount() > 0)
        return false;
    const int inlineCount = std::min(aCount, cInlineSheets);
    for (int i = 0; i < inlineCount; ++i)
        (new (fInlineSpace + size_t(i) * sizeof(TPackedBin)) TPackedBin(aHeight, aWidth))->fOwner = this;
    if (aCount > cInlineSheets) {
        const int more = aCount - cInlineSheets;
        fMore = std::allocator<TPackedBin>().allocate(size_t(more));
        for (int i = 0; i < more; ++i)
            (new (fMore + i) TPackedBin(aHeight, aWidth))->fOwner = this;
    }
    fSheetCount = aCount;
    return true;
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
    for (int i = 0; i < fSheetCount; ++i)
        add(Sheet(i));
    for (const auto& bin : fBins)
        add(*bin);
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

std::shared_ptr<IPackedBin> TPackedBins::Share(const TPackedBin* aBin) const
{
    // None when the result itself is not shared.
    return std::shared_ptr<IPackedBin>(weak_from_this().lock(), const_cast<TPackedBin*>(aBin));
}

std::shared_ptr<IPackedBin> TPackedBins::GetPackedBins(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    if (Index < fSheetCount)
        return Share(&Sheet(Index));
    return fBins[size_t(Index - fSheetCount)];
}
