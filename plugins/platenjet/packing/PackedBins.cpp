#include "PackedBins.h"

#include "PackingArithmetic.h"

#include <memory>
#include <new>

TPackedBins::~TPackedBins()
{
    if (!fMade)
        return;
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

TPlacement* TPackedBins::PlanSheets(int aSheets, double aHeight, double aWidth, int aPerSheet, int aPieces,
                                    const TPieceSizes& aSamplePiece)
{
    if (GetCount() > 0 || fMade)
        return nullptr;
    fSheetCount = std::max(aSheets, 0);
    fPerSheet = aPerSheet;
    fPieceCount = std::max(aPieces, 0);
    fSheetHeight = aHeight;
    fSheetWidth = aWidth;
    fSample = aSamplePiece;
    return fPlacements.Make(fPieceCount);
}

void TPackedBins::Make() const
{
    // Everything that can fail to allocate comes first, so that the result
    // is left as it was.
    // Small packings keep their pieces in the sheets themselves.
    const bool useStore = std::min(fPieceCount, fPerSheet) > TPackedBin::cInline;
    const TPackedPieceStore store = useStore ? TPackedPieceStore(fPieceCount, fSample) : TPackedPieceStore();
    if (fSheetCount > cInlineSheets)
        fMore = std::allocator<TPackedBin>().allocate(size_t(fSheetCount - cInlineSheets));

    for (int i = 0; i < fSheetCount; ++i) {
        void* const room = i < cInlineSheets ? static_cast<void*>(fInlineSpace + size_t(i) * sizeof(TPackedBin))
                                             : static_cast<void*>(fMore + (i - cInlineSheets));
        (new (room) TPackedBin(fSheetHeight, fSheetWidth))->fOwner = this;
    }
    fMade = true;
    const TPlacement* placement = fPlacements.Data();
    for (int sheet = 0; sheet < fSheetCount; ++sheet) {
        TPackedBin& bin = Sheet(sheet);
        const int count = PlannedOn(sheet);
        if (useStore)
            bin.UseStore(store, sheet * fPerSheet, count);
        for (int i = 0; i < count; ++i, ++placement)
            bin.PlacePiece(placement->Top, placement->Left, placement->Orientation, fSample);
    }
    fPlacements.Release(); // the pieces hold them now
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
    if (fMade) {
        for (int i = 0; i < fSheetCount; ++i)
            add(Sheet(i));
    } else if (fSheetCount > 0) {
        // The sums the sheets would give once made: every sheet has the
        // planned size and every piece is a copy of the sample; the areas
        // of a sheet's pieces are summed as the sheet sums them.
        const TBin sheet(fSheetHeight, fSheetWidth);
        const double area = sheet.OwnLongDim() * sheet.OwnShortDim();
        const double pieceArea = fSample.LongDim * fSample.ShortDim;
        auto piecesArea = [pieceArea](int aCount) {
            TAreaSum sum;
            for (int i = 0; i < aCount; ++i)
                sum.Add(pieceArea);
            return sum.Sum();
        };
        const double fullSheet = piecesArea(fPerSheet);
        for (int i = 0; i < fSheetCount; ++i) {
            sheetArea += area;
            const int count = PlannedOn(i);
            printArea += count == fPerSheet ? fullSheet : piecesArea(count);
        }
    }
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
    if (Index < fSheetCount) {
        MakeSheets();
        return Share(&Sheet(Index));
    }
    return fBins[size_t(Index - fSheetCount)];
}
