#pragma once

#include "BinPackingStrategy.h"

// Tries two layouts that mix lying and standing pieces and keeps the better:
// A, columns along the long side with lying pieces first; B, rows across the
// short side with standing pieces first. Ties go to B.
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
        int PerSheet() const { return Groups1 * PerGroup1 + Groups2 * PerGroup2; }
        bool Exists() const { return (Groups1 > 0 || Groups2 > 0) && PerSheet() > 0; }
    };
    // Layouts A and B of a margin box LM x SM on a sheet L x S; perLM and
    // perSM are the reciprocals of the box's sides, which a packing works
    // out once for both layouts.
    static TLayout LayoutA(double L, double S, double LM, double SM, double perLM, double perSM);
    static TLayout LayoutB(double L, double S, double LM, double SM, double perLM, double perSM);
    static TLayout LayoutA(double L, double S, double LM, double SM) { return LayoutA(L, S, LM, SM, 1 / LM, 1 / SM); }
    static TLayout LayoutB(double L, double S, double LM, double SM) { return LayoutB(L, S, LM, SM, 1 / LM, 1 / SM); }

    // Sheets needed for aQuantity pieces (0 for none).
    static int SheetsFor(const TLayout& aLayout, int aQuantity);

    // Packings of at most this many pieces first try a shortcut that reaches
    // the same result with less work.
    static constexpr int cFewPieces = 3;
    // Whether the packing may take that shortcut (on by default); off, every
    // packing takes the full way, so that the two can be compared.
    void SetShortcutForFewPieces(bool aValue) { fShortcutForFewPieces = aValue; }

protected:
    std::shared_ptr<IPackedBins> InternalPack() override;

private:
    // Layout B placed for a few pieces that one sheet of it holds, its
    // counts taken only up to the quantity and decided by comparisons; null
    // when it cannot tell this way and the full packing has to decide.
    std::shared_ptr<IPackedBins> PackFewOnOneSheet();
    // The efficiency the result will report when it needs aSheets sheets.
    double Efficiency(int aSheets) const;
    std::shared_ptr<IPackedBins> Place(const TLayout& aLayout, int aSheets);

    bool fShortcutForFewPieces = true;
};

// Creates the one strategy the plug-in offers and adds it to the global
// registry.
void RegisterMixedOrientationPackingStrategy();
