#pragma once

#include "BinPackingStrategy.h"
#include "PackingArithmetic.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// Tries two layouts that mix lying and standing pieces and keeps the more
// efficient: A, columns along the long side with lying pieces first; B, rows
// across the short side with standing pieces first. Ties go to B.
class TMixedOrientationPackingStrategy : public TBinPackingStrategy, public IVerticalPackingStrategy
{
public:
    static const QString cName;

    QString GetName() const override { return cName; }

    // The sizes of one layout: two groups (columns or rows) of pieces.
    struct TLayout
    {
        bool ColumnsAlongLong = false; // layout A; otherwise layout B
        int Groups1 = 0, PerGroup1 = 0; // A: lying columns; B: standing rows
        int Groups2 = 0, PerGroup2 = 0; // A: standing columns; B: lying rows
        // Pieces a sheet holds, at most INT_MAX (each count is at most
        // INT_MAX, so the sum of the two products fits in 64 bits).
        int PerSheet() const
        {
            const std::int64_t all = std::int64_t(Groups1) * PerGroup1 + std::int64_t(Groups2) * PerGroup2;
            return int(std::min<std::int64_t>(all, INT_MAX));
        }
        bool Exists() const { return (Groups1 > 0 || Groups2 > 0) && PerSheet() > 0; }
    };
    // Layouts A and B of a margin box LM x SM on a sheet L x S; perLM and
    // perSM are the reciprocals of the box's sides, which a packing works
    // out once for both layouts. Inline, so that a packing works out both
    // layouts side by side.
    static TLayout LayoutA(double L, double S, double LM, double SM, double perLM, double perSM)
    {
        using namespace PackingArithmetic;
        TLayout layout;
        layout.ColumnsAlongLong = true;
        layout.Groups1 = AtLeast(L, LM) ? CountFitsTimes(L, perLM) : 0;
        layout.PerGroup1 = CountFitsTimes(S, perSM);
        layout.Groups2 = AtLeast(S, SM) ? CountFitsTimes(L - layout.Groups1 * LM, perSM) : 0;
        layout.PerGroup2 = CountFitsTimes(S, perLM);
        return layout;
    }
    static TLayout LayoutB(double L, double S, double LM, double SM, double perLM, double perSM)
    {
        using namespace PackingArithmetic;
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
    static TLayout LayoutA(double L, double S, double LM, double SM) { return LayoutA(L, S, LM, SM, 1 / LM, 1 / SM); }
    static TLayout LayoutB(double L, double S, double LM, double SM) { return LayoutB(L, S, LM, SM, 1 / LM, 1 / SM); }

    // Sheets needed for aQuantity pieces (0 for none).
    static int SheetsFor(const TLayout& aLayout, int aQuantity)
    {
        const int perSheet = aLayout.PerSheet();
        if (perSheet <= 0 || aQuantity <= 0)
            return 0;
        if (aQuantity <= perSheet)
            return 1;
        // A few sheets are counted without an integer division, which takes
        // longer than the rest of a small packing's counting.
        if (aQuantity <= 2 * perSheet)
            return 2;
        if (aQuantity <= 3 * perSheet)
            return 3;
        return aQuantity / perSheet + (aQuantity % perSheet != 0 ? 1 : 0);
    }

    // Whether a packing of one piece may take a shortcut that reaches the
    // same result with less work (on by default); off, it takes the full
    // way, so that the two can be compared.
    void SetShortcutForOnePiece(bool aValue) { fShortcutForOnePiece = aValue; }

protected:
    std::shared_ptr<IPackedBins> InternalPack() override;

private:
    // The packing of one piece that layout B holds; null otherwise, and the
    // full packing decides.
    std::shared_ptr<IPackedBins> PackOne();
    // Places the better of layouts A and B when B's one sheet does not hold
    // the quantity.
    std::shared_ptr<IPackedBins> PlaceBetter(const TLayout& a, const TLayout& b);
    std::shared_ptr<IPackedBins> Place(const TLayout& aLayout, int aSheets);

    bool fShortcutForOnePiece = true;
};

// Creates the one strategy the plug-in offers and adds it to the global
// registry.
void RegisterMixedOrientationPackingStrategy();
