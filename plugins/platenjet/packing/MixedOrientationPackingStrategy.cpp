#include "MixedOrientationPackingStrategy.h"

#include "BinPackingStrategies.h"
#include "PackedBin.h"
#include "PackedBins.h"
#include "PackingArithmetic.h"

using PackingArithmetic::AtLeast;
using PackingArithmetic::CountFitsUpTo;

const QString TMixedOrientationPackingStrategy::cName = QStringLiteral("Mixed Orientation Packing Strategy");

// One piece goes where layout B places its first: standing in the first
// row when a standing piece fits, otherwise lying in the first lying row,
// which then starts at the top edge (no standing row takes a piece). Each
// count is needed only up to 1. When B holds no piece, the full packing
// decides.
std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::PackOne()
{
    const double L = FBinLongDim;
    const double S = FBinShortDim;
    const double LM = FSampleSizes.LongMargin;
    const double SM = FSampleSizes.ShortMargin;
    // Counted the exact way, a count agrees with LayoutB's, which multiplies
    // by the reciprocal.
    const auto fits = [](double aNumerator, double aDenominator) {
        return CountFitsUpTo(aNumerator, aDenominator, 1, PackingArithmetic::TExactCount::ByReciprocal) > 0;
    };
    const bool standingRows = AtLeast(L, SM);
    const bool standingFitAlong = standingRows && fits(L, SM);
    if (standingRows != standingFitAlong) // at the very edge of the slack: the full way decides
        return nullptr;
    const bool standing = standingFitAlong && fits(S, LM);
    // Without a standing row, the lying rows start at the top edge.
    const bool lying = !standing && AtLeast(L, LM) && fits(L, LM) && fits(S, SM);
    if (!standing && !lying)
        return nullptr;
    auto result = std::make_shared<TPackedBins>();
    result->MakeSheets(1, L, S);
    TPackedBin& sheet = result->Sheet(0);
    sheet.Pieces().Make(1, FSampleSizes);
    if (standing)
        AddPiece(oVertical, sheet, 0, S - LM);
    else
        AddPiece(oHorizontal, sheet, 0, S - SM);
    return result;
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::InternalPack()
{
    if (fShortcutForOnePiece && FQuantity == 1)
        if (auto result = PackOne())
            return result;

    const double L = FBinLongDim;
    const double S = FBinShortDim;
    const double LM = FSampleSizes.LongMargin;
    const double SM = FSampleSizes.ShortMargin;

    const double perLM = 1 / LM, perSM = 1 / SM;
    const TLayout b = LayoutB(L, S, LM, SM, perLM, perSM);
    // When one sheet of layout B holds them all, A cannot need fewer sheets,
    // and a tie goes to B.
    if (b.Exists() && FQuantity <= b.PerSheet())
        return Place(b, SheetsFor(b, FQuantity));
    return PlaceBetter(LayoutA(L, S, LM, SM, perLM, perSM), b);
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::PlaceBetter(const TLayout& a, const TLayout& b)
{
    if (!a.Exists() && !b.Exists())
        return nullptr;
    if (!a.Exists())
        return Place(b, SheetsFor(b, FQuantity));
    if (!b.Exists())
        return Place(a, SheetsFor(a, FQuantity));
    // The layouts are judged by their exact efficiencies, not the ones
    // truncated to two decimals that a result reports, which can call a
    // layout with fewer sheets even. Both place the same pieces on sheets of
    // the same size, so the exact efficiency is the higher exactly when the
    // layout needs fewer sheets. Only the kept layout is placed.
    const int sheetsA = SheetsFor(a, FQuantity);
    const int sheetsB = SheetsFor(b, FQuantity);
    return sheetsA < sheetsB ? Place(a, sheetsA) : Place(b, sheetsB);
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::Place(const TLayout& aLayout, int aSheets)
{
    const int sheets = aSheets;
    const double L = FBinLongDim;
    const double S = FBinShortDim;
    const double LM = FSampleSizes.LongMargin;
    const double SM = FSampleSizes.ShortMargin;
    const int perSheet = aLayout.PerSheet();

    auto result = std::make_shared<TPackedBins>();
    result->MakeSheets(sheets, L, S);
    int left = std::max(FQuantity, 0);
    // The pieces of all sheets in one block.
    const TSharedBlock<TPackedPiece> pieces(left, TPackedPiece(0, 0, oHorizontal, FSampleSizes));
    for (int s = 0; s < sheets; ++s) {
        TPackedBin& bin = result->Sheet(s);
        bin.Pieces().Use(pieces, s * perSheet, std::min(perSheet, left));
        if (aLayout.ColumnsAlongLong) {
            for (int c = 0; c < aLayout.Groups1 && left > 0; ++c)
                for (int k = 1; k <= aLayout.PerGroup1 && left > 0; ++k, --left)
                    AddPiece(oHorizontal, bin, c * LM, S - k * SM);
            const double start = aLayout.Groups1 * LM;
            for (int r = 0; r < aLayout.Groups2 && left > 0; ++r)
                for (int k = 1; k <= aLayout.PerGroup2 && left > 0; ++k, --left)
                    AddPiece(oVertical, bin, start + r * SM, S - k * LM);
        } else {
            for (int j = 1; j <= aLayout.Groups1 && left > 0; ++j)
                for (int k = 0; k < aLayout.PerGroup1 && left > 0; ++k, --left)
                    AddPiece(oVertical, bin, k * SM, S - j * LM);
            const double above = S - aLayout.Groups1 * LM;
            for (int j = 1; j <= aLayout.Groups2 && left > 0; ++j)
                for (int k = 0; k < aLayout.PerGroup2 && left > 0; ++k, --left)
                    AddPiece(oHorizontal, bin, k * LM, above - j * SM);
        }
    }
    return result;
}

void RegisterMixedOrientationPackingStrategy()
{
    if (const auto& registry = GlobalBinPackingStrategies())
        registry->RegisterBinPackingStrategy(std::make_shared<TMixedOrientationPackingStrategy>());
}
