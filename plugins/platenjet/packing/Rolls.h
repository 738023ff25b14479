#pragma once

#include "BinPacking_Intf.h"
#include "PackedPiece.h"
#include "Renderer.h"

#include <QVarLengthArray>

#include <algorithm>

class QImage;

// The rows of one roll layout, in order from the top edge of the roll:
// standing rows first, then lying ones, all of one sample piece. A row is
// its count of pieces; its sizes follow from its orientation, so the rows
// cost one number each.
class TSleeveList
{
public:
    TSleeveList() = default;
    // aStanding standing rows, then aLying lying rows, all empty.
    TSleeveList(const TPieceSizes& aSamplePiece, int aStanding, int aLying) { Reset(aSamplePiece, aStanding, aLying); }
    void Reset(const TPieceSizes& aSamplePiece, int aStanding, int aLying);

    int Count() const { return int(fQuantities.size()); }
    // The standing rows, which come first.
    int Standing() const { return fStanding; }
    TbpOrientation GetOrientation(int Index) const { return Index < fStanding ? oVertical : oHorizontal; }
    int GetQuantity(int Index) const { return fQuantities[Index]; }
    void SetQuantity(int Index, int aValue);
    // Moves one piece from one row to another.
    void MovePiece(int aFrom, int aTo)
    {
        --fQuantities[aFrom];
        ++fQuantities[aTo];
        fLastFilled = std::max(fLastFilled, aTo);
        if (aFrom == fLastFilled && fQuantities[aFrom] == 0)
            FindLastFilled();
    }
    // The margin box across the roll.
    double GetHeight(int Index) const { return Index < fStanding ? fLongMargin : fShortMargin; }
    // The margin box along the roll.
    double UnitWidth(int Index) const { return Index < fStanding ? fShortMargin : fLongMargin; }
    // The bare print along the roll, without margins.
    double PieceWidth(int Index) const { return Index < fStanding ? fShortDim : fLongDim; }
    // Quantity x the margin box along the roll.
    double GetWidth(int Index) const { return GetQuantity(Index) * UnitWidth(Index); }
    // The largest row width; 0 without rows.
    double Width() const;
    // The last row holding pieces; -1 when none does.
    int LastFilled() const { return fLastFilled; }

private:
    void FindLastFilled();

    int fStanding = 0;
    int fLastFilled = -1;
    double fLongMargin = 0, fShortMargin = 0, fLongDim = 0, fShortDim = 0;
    QVarLengthArray<int, 128> fQuantities;
};

// A packed roll: Height is the roll's width across, Width the length used;
// its pieces in placing order.
class TPackedRoll final : public IPackedRoll
{
public:
    explicit TPackedRoll(bool aDidOverflow) : fDidOverflow(aDidOverflow) {}

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override { fPieces.Add(std::move(aPackedPiece)); }
    int Count() const override { return fPieces.Count(); }
    bool DidOverflow() const override { return fDidOverflow; }
    // Placed print area over roll area, truncated to two decimals, with the
    // first piece standing for all; 0 without pieces or area.
    double EfficiencyPercent() const override;
    double GetHeight() const override { return fHeight; }
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override { return fPieces.Get(Index); }
    double GetWidth() const override { return FWidth; }
    void SetHeight(double aValue) override { fHeight = aValue; }
    void SetPackedPieces(int Index, std::shared_ptr<IPackedPiece> Value) override
    {
        fPieces.Set(Index, std::move(Value));
    }
    void SetWidth(double aValue) override { FWidth = aValue; }

    // The pieces, for the packing that places them.
    TPlacedPieces& Pieces() { return fPieces; }

private:
    double fHeight = 0;
    double FWidth = 0;
    bool fDidOverflow = false;
    TPlacedPieces fPieces;
};

// Lays identical prints along a roll: columns of lying prints, or rows with
// standing prints first, whichever uses less roll (a tie goes to the
// columns). Prints too large for the roll either way go on an overflow roll.
class TRollPacker : public IRollPacker
{
public:
    // The three throw EPackingError for a roll width that is no finite
    // number, a missing piece, piece sizes that are no finite numbers, a
    // negative margin, a margin box without size, and more than
    // PackingArithmetic::cMaxQuantity pieces. The overflow roll is made
    // whenever the piece fits neither way, whatever aAllowOverflow says.
    std::shared_ptr<IPackedRoll> Pack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                      bool aAllowOverflow) override;
    std::shared_ptr<IPackedRoll> PackEmHorzStack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                 int aQuantity);
    std::shared_ptr<IPackedRoll> PackEmVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                 int aQuantity);

    // Packings of at most this many pieces first try a shortcut that reaches
    // the same result with less work.
    static constexpr int cFewPieces = 3;
    // Whether Pack may take that shortcut (on by default); off, every packing
    // takes the full way, so that the two can be compared.
    void SetShortcutForFewPieces(bool aValue) { fShortcutForFewPieces = aValue; }

private:
    // Pack's full way, for a piece that fits the roll.
    static std::shared_ptr<IPackedRoll> PackAll(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity);
    struct THorzStackPlan
    {
        int PerCol = 0;
        double Width = 0;
    };
    static THorzStackPlan PlanHorzStack(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity);
    static std::shared_ptr<IPackedRoll> PlaceHorzStack(double aRollHeight, const THorzStackPlan& aPlan,
                                                       const TPieceSizes& aSamplePiece, int aQuantity);
    // The balanced rows, or no rows when a standing piece does not fit; only
    // as many rows as can take a piece.
    static void PlanVertFirst(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity, TSleeveList& aRows);
    // Puts aQuantity pieces in aStanding standing and aLying lying rows,
    // balanced.
    static void BalanceRows(const TPieceSizes& aSamplePiece, int aQuantity, int aStanding, int aLying,
                            TSleeveList& aRows);
    // Pack for a few pieces that fit the roll, with counts taken only up to
    // what the pieces need and decided by comparisons; false (nothing made)
    // for sizes it does not take (a roll of no finite width, a print side
    // within the slack of nothing), which the full packing decides.
    static bool PackFew(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity,
                        std::shared_ptr<IPackedRoll>& aResult);
    static void PackOne(double aRollHeight, const TPieceSizes& aSamplePiece, std::shared_ptr<IPackedRoll>& aResult);
    // A roll to place aQuantity copies of aSamplePiece on.
    static std::shared_ptr<TPackedRoll> NewRoll(bool aDidOverflow, int aQuantity, const TPieceSizes& aSamplePiece)
    {
        auto roll = std::make_shared<TPackedRoll>(aDidOverflow);
        roll->Pieces().Make(aQuantity, aSamplePiece);
        return roll;
    }
    // Places the rows' pieces column by column; aWidth is the rows' width.
    static std::shared_ptr<IPackedRoll> PlaceVertFirst(double aRollHeight, const TSleeveList& aRows, double aWidth,
                                                       const TPieceSizes& aSamplePiece);
    // The first row from aStart on (wrapping to row 1) that takes one more
    // print without passing the row before it; -1 when none.
    static int FindSleeveForPiece(const TSleeveList& aRows, int aStart);

    bool fShortcutForFewPieces = true;
};

// Draws a packed roll: the roll's start with a torn right edge, and the
// prints that fit in the picture.
class TPackedRollRenderer : public TRenderer
{
public:
    void Render(const IPackedRoll* aPackedRoll, QImage& aBitmap, int aWidth, int aHeight);

    int CanvasMaxWidth() const { return fCanvasMaxWidth; }

private:
    int fCanvasMaxWidth = 0;
};
