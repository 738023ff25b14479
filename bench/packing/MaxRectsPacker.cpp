/*
 * Packs equal rectangles into one bin after another, tracking free space as overlapping
 * rectangles. Pack calls Insert per piece; Insert picks the best-scoring spot, then SplitFreeRects
 * cuts it out of FFree and PruneFreeRects drops redundant leftovers. The next Insert relies on
 * both having run. A bin that refuses a piece is discarded and not revisited.
 */
#include "MaxRectsPacker.h"

#include <algorithm>
#include <limits>

namespace MaxRects {

namespace {

bool Contains(const TRect& aOuter, const TRect& aInner)
{
    return aInner.X >= aOuter.X && aInner.Y >= aOuter.Y && aInner.X + aInner.W <= aOuter.X + aOuter.W
        && aInner.Y + aInner.H <= aOuter.Y + aOuter.H;
}

// Strict comparisons: rectangles that merely share an edge do not intersect, so adjacent free
// space stays whole.
bool Intersects(const TRect& a, const TRect& b)
{
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

} // namespace

TBin::TBin(double aWidth, double aHeight, TRule aRule)
    : FRule(aRule)
{
    FFree.push_back({0, 0, aWidth, aHeight});
}

bool TBin::Insert(double aWidth, double aHeight, TRect& aPlaced)
{
    constexpr double cNone = std::numeric_limits<double>::max();
    double bestFirst = cNone, bestSecond = cNone; // the rule's two scores, smaller is better
    bool found = false;
    // For a 4 x 3 piece in a free 10 x 6, best short side fit scores 3 then 6 as given and 2 then
    // 7 turned, so turned wins. On a full tie the earlier candidate stays.
    auto consider = [&](const TRect& f, double w, double h) {
        if (w > f.W || h > f.H)
            return;
        double first, second;
        if (FRule == TRule::BottomLeft) {
            first = f.X + w;
            second = f.Y;
        } else {
            const double leftW = f.W - w, leftH = f.H - h;
            first = std::min(leftW, leftH);
            second = std::max(leftW, leftH);
        }
        if (first < bestFirst || (first == bestFirst && second < bestSecond)) {
            bestFirst = first;
            bestSecond = second;
            aPlaced = {f.X, f.Y, w, h};
            found = true;
        }
    };
    for (const TRect& f : FFree) {
        consider(f, aWidth, aHeight);
        if (aWidth != aHeight)
            consider(f, aHeight, aWidth);
    }
    if (!found)
        return false;
    SplitFreeRects(aPlaced);
    PruneFreeRects();
    return true;
}

// Every free rectangle the placed one cuts into is replaced by the (up to
// four) maximal rectangles of its remaining space.
void TBin::SplitFreeRects(const TRect& u)
{
    FNew.clear();
    for (size_t i = 0; i < FFree.size();) {
        const TRect f = FFree[i];
        if (!Intersects(f, u)) {
            ++i;
            continue;
        }
        // The last element fills the gap and i stays put, so it is tested next; f is a copy
        // because its slot is overwritten here.
        FFree[i] = FFree.back();
        FFree.pop_back();
        // Using 3 x 4 at the origin of a 10 x 6 leaves 7 x 6 at x = 3 and 10 x 2 at y = 4, which
        // overlap.
        if (u.X > f.X)
            FNew.push_back({f.X, f.Y, u.X - f.X, f.H});
        if (u.X + u.W < f.X + f.W)
            FNew.push_back({u.X + u.W, f.Y, f.X + f.W - (u.X + u.W), f.H});
        if (u.Y > f.Y)
            FNew.push_back({f.X, f.Y, f.W, u.Y - f.Y});
        if (u.Y + u.H < f.Y + f.H)
            FNew.push_back({f.X, u.Y + u.H, f.W, f.Y + f.H - (u.Y + u.H)});
    }
    FFree.insert(FFree.end(), FNew.begin(), FNew.end());
}

// Drops every free rectangle that lies inside another one.
void TBin::PruneFreeRects()
{
    for (size_t i = 0; i < FFree.size(); ++i) {
        for (size_t j = i + 1; j < FFree.size();) {
            // Identical rectangles contain each other; this branch drops the later, so one copy
            // survives.
            if (Contains(FFree[i], FFree[j])) {
                FFree.erase(FFree.begin() + std::ptrdiff_t(j));
            } else if (Contains(FFree[j], FFree[i])) {
                FFree.erase(FFree.begin() + std::ptrdiff_t(i));
                // At i = 0 the unsigned index wraps, and the loop's ++i brings it back to 0.
                --i;
                break;
            } else {
                ++j;
            }
        }
    }
}

TResult Pack(double aBinWidth, double aBinHeight, double aWidth, double aHeight, int aQuantity, TRule aRule)
{
    TResult result;
    result.Boxes.reserve(size_t(std::max(aQuantity, 0)));
    if (aQuantity <= 0)
        return result;
    TBin bin(aBinWidth, aBinHeight, aRule);
    result.Bins = 1;
    bool binIsEmpty = true;
    for (int i = 0; i < aQuantity; ++i) {
        TRect placed;
        if (!bin.Insert(aWidth, aHeight, placed)) {
            // All pieces are equal, so without this exit a piece too large would open new bins
            // forever.
            if (binIsEmpty) { // fits no bin at all
                result.Fits = false;
                result.Bins = 0;
                result.Boxes.clear();
                return result;
            }
            bin = TBin(aBinWidth, aBinHeight, aRule);
            ++result.Bins;
            binIsEmpty = true;
            --i;
            continue;
        }
        binIsEmpty = false;
        result.Boxes.push_back({result.Bins - 1, placed.X, placed.Y, placed.W, placed.H});
    }
    return result;
}

} // namespace MaxRects
