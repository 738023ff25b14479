#include "MixedOrientationPackingStrategy.h"

#include "BinPackingStrategies.h"
#include "PackedBin.h"
#include "PackedBins.h"
#include "PackedPiece.h"
#include "PackingArithmetic.h"

using PackingArithmetic::AtLeast;
using PackingArithmetic::CountFitsTimes;
using PackingArithmetic::CountFitsUpTo;

static_assert(TPackedBin::cInline >= TMixedOrientationPackingStrategy::cFewPieces,
              "a packing of a few pieces keeps them in its sheets, without a store");

const QString TMixedOrientationPackingStrategy::cName = QStringLiteral("Mixed Orientation Packing Strategy");

TMixedOrientationPackingStrategy::TLayout TMixedOrientationPackingStrategy::LayoutA(double L, double S, double LM,
                                                                                    double SM, double perLM,
                                                                                    double perSM)
{
    TLayout layout;
    layout.ColumnsAlongLong = true;
    layout.Groups1 = AtLeast(L, LM) ? CountFitsTimes(L, perLM) : 0;
    layout.PerGroup1 = CountFitsTimes(S, perSM);
    layout.Groups2 = AtLeast(S, SM) ? CountFitsTimes(L - layout.Groups1 * LM, perSM) : 0;
    layout.PerGroup2 = CountFitsTimes(S, perLM);
    return layout;
}

TMixedOrientationPackingStrategy::TLayout TMixedOrientationPackingStrategy::LayoutB(double L, double S, double LM,
                                                                                    double SM, double perLM,
                                                                                    double perSM)
{
    TLayout layout;
    if (AtLeast(L, SM)) {
        layout.PerGroup1 = CountFitsTimes(L, perSM);
        layout.Groups1 = CountFitsTimes(S, perLM);
    }
    if (AtLeast(L, LM)) {
        layout.PerGroup2 = CountFitsTimes(L, perLM);
        layout.Groups2 = CountFitsTimes(S - layout.Groups1 * LM, perSM);
        if (layout.Groups2 == 0)
            layout.PerGroup2 = 0;
    }
    return layout;
}

int TMixedOrientationPackingStrategy::SheetsFor(const TLayout& aLayout, int aQuantity)
{
    const int perSheet = aLayout.PerSheet();
    if (perSheet <= 0 || aQuantity <= 0)
        return 0;
    if (aQuantity <= perSheet)
        return 1;
    return aQuantity / perSheet + (aQuantity % perSheet != 0 ? 1 : 0);
}

// The efficiency the placed layout will report: every placed piece is a copy
// of the sample and every sheet has the sample's size, so the sums over the
// result are these products.
double TMixedOrientationPackingStrategy::Efficiency(int aSheets) const
{
    const double printArea = double(std::max(FQuantity, 0)) * (FSampleSizes.LongDim * FSampleSizes.ShortDim);
    const double sheetArea = double(aSheets) * (FBinLongDim * FBinShortDim);
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

// Layout B wins whenever one sheet of it holds all pieces (see
// InternalPack), and placing at most q pieces needs each count only up to q:
// a count of q or more places the same pieces as the full count. The start
// of B's lying rows, above its standing ones, needs the exact number of
// standing rows; when that is unknown, or B holds fewer than q, the full
// packing decides.
std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::PackFewOnOneSheet()
{
    const int q = FQuantity;
    const double L = FBinLongDim;
    const double S = FBinShortDim;
    const double LM = FSampleSizes.LongMargin;
    const double SM = FSampleSizes.ShortMargin;
    // Below these bounds no full count passes 30,000, so the full counts'
    // products cannot leave the range of int either (nor is a side NaN).
    if (!(L < 3e4 * SM) || !(S < 3e4 * SM))
        return nullptr;

    // Counted the exact way, a count agrees with LayoutB's, which multiplies
    // by the reciprocal.
    const auto upTo = [q](double aNumerator, double aDenominator) {
        return CountFitsUpTo(aNumerator, aDenominator, q, PackingArithmetic::TExactCount::ByReciprocal);
    };
    TLayout b;
    if (AtLeast(L, SM)) {
        b.PerGroup1 = upTo(L, SM);
        b.Groups1 = upTo(S, LM);
    }
    const int standing = std::min(b.Groups1 * b.PerGroup1, q);
    if (standing < q && AtLeast(L, LM)) {
        if (b.Groups1 >= q) // no standing piece, and the rows' count is not exact
            return nullptr;
        b.PerGroup2 = upTo(L, LM);
        b.Groups2 = upTo(S - b.Groups1 * LM, SM);
    }
    if (standing + std::min(b.Groups2 * b.PerGroup2, q) < q)
        return nullptr;
    if (q > 1)
        return Place(b, 1);
    // Place's first piece: it needs no piece store, and its sheet keeps it
    // itself.
    auto result = std::make_shared<TPackedBins>();
    TPackedBin& bin = *result->AddFirstBin(L, S);
    if (standing > 0)
        AddPiece(oVertical, bin, 0 * SM, S - 1 * LM);
    else
        AddPiece(oHorizontal, bin, 0 * LM, (S - b.Groups1 * LM) - 1 * SM);
    return result;
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::InternalPack()
{
    if (fShortcutForFewPieces && FQuantity >= 1 && FQuantity <= cFewPieces)
        if (auto result = PackFewOnOneSheet())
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
    const TLayout a = LayoutA(L, S, LM, SM, perLM, perSM);
    if (!a.Exists() && !b.Exists())
        return nullptr;
    if (!a.Exists())
        return Place(b, SheetsFor(b, FQuantity));
    if (!b.Exists())
        return Place(a, SheetsFor(a, FQuantity));
    // Only the kept layout is placed; the other is judged by the efficiency
    // its sheets would report. Equal sheet counts give equal efficiencies.
    const int sheetsA = SheetsFor(a, FQuantity);
    const int sheetsB = SheetsFor(b, FQuantity);
    if (sheetsA == sheetsB)
        return Place(b, sheetsB);
    return Efficiency(sheetsA) > Efficiency(sheetsB) ? Place(a, sheetsA) : Place(b, sheetsB);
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
    result->Reserve(sheets - 1);
    int left = std::max(FQuantity, 0);
    // Small packings keep their pieces in the sheets themselves.
    const TPackedPieceStore store(std::min(left, perSheet) > TPackedBin::cInline ? left : 0, FSampleSizes);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        // The first sheet lives in the result itself.
        std::shared_ptr<TPackedBin> own = sheet > 0 ? std::make_shared<TPackedBin>(L, S) : nullptr;
        TPackedBin* const bin = own ? own.get() : result->AddFirstBin(L, S);
        bin->UseStore(store, sheet * perSheet, std::min(left, perSheet));
        if (aLayout.ColumnsAlongLong) {
            for (int c = 0; c < aLayout.Groups1 && left > 0; ++c)
                for (int k = 1; k <= aLayout.PerGroup1 && left > 0; ++k, --left)
                    AddPiece(oHorizontal, *bin, c * LM, S - k * SM);
            const double start = aLayout.Groups1 * LM;
            for (int r = 0; r < aLayout.Groups2 && left > 0; ++r)
                for (int k = 1; k <= aLayout.PerGroup2 && left > 0; ++k, --left)
                    AddPiece(oVertical, *bin, start + r * SM, S - k * LM);
        } else {
            for (int j = 1; j <= aLayout.Groups1 && left > 0; ++j)
                for (int k = 0; k < aLayout.PerGroup1 && left > 0; ++k, --left)
                    AddPiece(oVertical, *bin, k * SM, S - j * LM);
            const double above = S - aLayout.Groups1 * LM;
            for (int j = 1; j <= aLayout.Groups2 && left > 0; ++j)
                for (int k = 0; k < aLayout.PerGroup2 && left > 0; ++k, --left)
                    AddPiece(oHorizontal, *bin, k * LM, above - j * SM);
        }
        if (own)
            result->AddBin(std::move(own));
    }
    return result;
}

void RegisterMixedOrientationPackingStrategy()
{
    if (const auto& registry = GlobalBinPackingStrategies())
        registry->RegisterBinPackingStrategy(std::make_shared<TMixedOrientationPackingStrategy>());
}
