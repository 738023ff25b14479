#pragma once

// The maximal-rectangles packer as described in J. Jylänki's survey "A
// Thousand Ways to Pack the Bin": the free space of a bin is kept as a list
// of maximal free rectangles (which may overlap); each rectangle goes where
// its shorter leftover side is smallest (best short side fit, ties on the
// longer leftover side), turned when that fits better; a new bin opens when
// an insert fails. Written for this benchmark as the reference to compare
// against. For rolls, the survey's bottom-left rule is offered beside it,
// with the roll's start as the bottom: each rectangle goes where its far edge
// along the roll is nearest the start (ties to the smaller y), which keeps
// the length used short.

#include "PackingValidity.h"

#include <vector>

namespace MaxRects {

struct TRect
{
    double X = 0, Y = 0, W = 0, H = 0;
};

// Where a rectangle goes among the free rectangles that take it.
enum class TRule {
    BestShortSideFit, // the smallest shorter leftover side, ties on the longer one
    BottomLeft        // the smallest far edge along x (X + W), ties on the smaller Y
};

class TBin
{
public:
    TBin(double aWidth, double aHeight, TRule aRule = TRule::BestShortSideFit);
    // Places a aWidth x aHeight rectangle (or turned, aHeight x aWidth);
    // false when it fits nowhere.
    bool Insert(double aWidth, double aHeight, TRect& aPlaced);

private:
    void SplitFreeRects(const TRect& aUsed);
    void PruneFreeRects();

    TRule FRule;
    std::vector<TRect> FFree;
    std::vector<TRect> FNew;
};

struct TResult
{
    int Bins = 0;             // bins opened; 0 when a rectangle fits no bin
    bool Fits = true;
    std::vector<TPlacedBox> Boxes;
};

// aQuantity copies of a aWidth x aHeight rectangle in bins of
// aBinWidth x aBinHeight.
TResult Pack(double aBinWidth, double aBinHeight, double aWidth, double aHeight, int aQuantity,
             TRule aRule = TRule::BestShortSideFit);

} // namespace MaxRects
