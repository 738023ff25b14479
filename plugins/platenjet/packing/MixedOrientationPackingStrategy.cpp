#include "MixedOrientationPackingStrategy.h"

#include "BinPackingStrategies.h"
#include "PackedBin.h"
#include "PackedBins.h"
#include "PackedPiece.h"
#include "PackingArithmetic.h"

using PackingArithmetic::AtLeast;
using PackingArithmetic::CountFits;

const QString TMixedOrientationPackingStrategy::cName = QStringLiteral("Mixed Orientation Packing Strategy");

TMixedOrientationPackingStrategy::TLayout TMixedOrientationPackingStrategy::LayoutA(double L, double S, double LM,
                                                                                    double SM)
{
    TLayout layout;
    layout.ColumnsAlongLong = true;
    layout.Groups1 = AtLeast(L, LM) ? CountFits(L, LM) : 0;
    layout.PerGroup1 = CountFits(S, SM);
    layout.Groups2 = AtLeast(S, SM) ? CountFits(L - layout.Groups1 * LM, SM) : 0;
    layout.PerGroup2 = CountFits(S, LM);
    return layout;
}

TMixedOrientationPackingStrategy::TLayout TMixedOrientationPackingStrategy::LayoutB(double L, double S, double LM,
                                                                                    double SM)
{
    TLayout layout;
    if (AtLeast(L, SM)) {
        layout.PerGroup1 = CountFits(L, SM);
        layout.Groups1 = CountFits(S, LM);
    }
    if (AtLeast(L, LM)) {
        layout.PerGroup2 = CountFits(L, LM);
        layout.Groups2 = CountFits(S - layout.Groups1 * LM, SM);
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
    return aQuantity / perSheet + (aQuantity % perSheet != 0 ? 1 : 0);
}

// The efficiency the placed layout will report: every placed piece is a copy
// of the sample and every sheet has the sample's size, so the sums over the
// result are these products.
double TMixedOrientationPackingStrategy::Efficiency(const TLayout& aLayout) const
{
    const int sheets = SheetsFor(aLayout, FQuantity);
    const double printArea = double(std::max(FQuantity, 0)) * (FSamplePiece->GetLongDim() * FSamplePiece->GetShortDim());
    const double sheetArea = double(sheets) * (FSampleBin->GetLongDim() * FSampleBin->GetShortDim());
    return PackingArithmetic::EfficiencyPercent(printArea, sheetArea);
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::InternalPack()
{
    const double L = FSampleBin->GetLongDim();
    const double S = FSampleBin->GetShortDim();
    const double LM = FSamplePiece->GetLongMargin();
    const double SM = FSamplePiece->GetShortMargin();

    const TLayout b = LayoutB(L, S, LM, SM);
    const TLayout a = LayoutA(L, S, LM, SM);
    if (!a.Exists() && !b.Exists())
        return nullptr;
    if (!a.Exists())
        return Place(b);
    if (!b.Exists())
        return Place(a);
    // Only the kept layout is placed; the other is judged by the efficiency
    // its sheets would report.
    return Efficiency(a) > Efficiency(b) ? Place(a) : Place(b);
}

std::shared_ptr<IPackedBins> TMixedOrientationPackingStrategy::Place(const TLayout& aLayout)
{
    const double L = FSampleBin->GetLongDim();
    const double S = FSampleBin->GetShortDim();
    const double LM = FSamplePiece->GetLongMargin();
    const double SM = FSamplePiece->GetShortMargin();
    const int perSheet = aLayout.PerSheet();
    const int sheets = SheetsFor(aLayout, FQuantity);

    auto result = std::make_shared<TPackedBins>();
    result->Reserve(sheets);
    int left = std::max(FQuantity, 0);
    const auto store = left >= TPackedPieceStore::cWorthwhile ? std::make_shared<TPackedPieceStore>(left) : nullptr;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        auto bin = std::make_shared<TPackedBin>(L, S);
        bin->UseStore(store);
        bin->Reserve(std::min(left, perSheet));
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
        result->AddBin(std::move(bin));
    }
    return result;
}

void RegisterMixedOrientationPackingStrategy()
{
    if (auto registry = GlobalBinPackingStrategies())
        registry->RegisterBinPackingStrategy(std::make_shared<TMixedOrientationPackingStrategy>());
}
