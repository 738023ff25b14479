#pragma once

#include "BinPacking_Intf.h"
#include "PackedPiece.h"
#include "Renderer.h"
#include "Sleeve.h"

#include <vector>

class QImage;

// The rows of one roll layout, in order from the top edge of the roll. The
// rows live in the list itself (one block for all of them).
class TSleeveList
{
public:
    void AddSleeve(const TSleeve& aSleeve) { fSleeves.push_back(aSleeve); }
    int Count() const { return int(fSleeves.size()); }
    TSleeve* FirstSleeve() { return fSleeves.empty() ? nullptr : &fSleeves.front(); }
    TSleeve& GetSleeves(int Index) { return fSleeves[size_t(Index)]; }
    const TSleeve& GetSleeves(int Index) const { return fSleeves[size_t(Index)]; }
    void Reserve(int aCount) { fSleeves.reserve(size_t(std::max(aCount, 0))); }
    // The largest row width; 0 without rows.
    double Width() const;

private:
    std::vector<TSleeve> fSleeves;
};

// A packed roll: Height is the roll's width across, Width the length used.
class TPackedRoll : public IPackedRoll, public std::enable_shared_from_this<TPackedRoll>
{
public:
    explicit TPackedRoll(bool aDidOverflow);

    void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) override;
    int Count() const override { return fStoreCount + fInlineCount + int(fAdded.size()); }
    bool DidOverflow() const override { return fDidOverflow; }
    // Placed print area over roll area, truncated to two decimals, with the
    // first piece standing for all; 0 without pieces or area.
    double EfficiencyPercent() const override;
    double GetHeight() const override { return fHeight; }
    std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const override;
    double GetWidth() const override { return FWidth; }
    void SetHeight(double aValue) override { fHeight = aValue; }
    void SetPackedPieces(int Index, std::shared_ptr<IPackedPiece> Value) override;
    void SetWidth(double aValue) override { FWidth = aValue; }

    // The roll places its pieces in aStore first.
    void UseStore(const TPackedPieceStore& aStore) { fStore = aStore; }
    // Places a piece of the store's sample size at (aLeft, aTop); once the
    // store is full, a copy of aSamplePiece of its own.
    void PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece);

    // Pieces a roll holds without a store.
    static constexpr int cInline = 8;

private:
    // Moves the pieces placed in the store or the roll itself to the list of
    // single pieces.
    void Unstore();

    double fHeight = 0;
    TPackedPieceStore fStore;
    TPackedPiece fInline[cInline];
    int fInlineCount = 0;
    int fStoreCount = 0;                                   // the first pieces, in the store
    std::vector<std::shared_ptr<IPackedPiece>> fAdded;     // the pieces after them
    double FWidth = 0;
    bool fDidOverflow = false;
};

// Lays identical prints along a roll: columns of lying prints, or rows with
// standing prints first, whichever uses less roll (a tie goes to the
// columns). Prints too large for the roll either way go on an overflow roll.
class TRollPacker : public IRollPacker
{
public:
    // Throws EPackingError for a piece whose margin box has no size. The
    // overflow roll is made whenever the piece fits neither way, whatever
    // aAllowOverflow says.
    std::shared_ptr<IPackedRoll> Pack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                      bool aAllowOverflow) override;
    std::shared_ptr<IPackedRoll> PackEmHorzStack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                 int aQuantity);
    std::shared_ptr<IPackedRoll> PackEmVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                 int aQuantity);

private:
    struct THorzStackPlan
    {
        int PerCol = 0;
        double Width = 0;
    };
    static THorzStackPlan PlanHorzStack(double aRollHeight, const IPiece& aSamplePiece, int aQuantity);
    static std::shared_ptr<IPackedRoll> PlaceHorzStack(double aRollHeight, const THorzStackPlan& aPlan,
                                                       const IPiece& aSamplePiece, int aQuantity);
    // The balanced rows, or no rows when a standing piece does not fit.
    static TSleeveList PlanVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity);
    static std::shared_ptr<TPackedRoll> NewRoll(bool aDidOverflow, int aQuantity, const IPiece& aSamplePiece);
    // Places the rows' pieces column by column; aWidth is the rows' width.
    static std::shared_ptr<IPackedRoll> PlaceVertFirst(double aRollHeight, const TSleeveList& aRows, double aWidth,
                                                       const IPiece& aSamplePiece);
    // The first row from aStart on (wrapping to row 1) that takes one more
    // print without passing the row before it; -1 when none.
    static int FindSleeveForPiece(const TSleeveList& aRows, int aStart);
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
