/*
 * Scales lengths to integers and runs stb_rect_pack bin after bin, each pass offering it the
 * pieces the previous bins left over, then scales the placements back.
 */
#include "StbPacking.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <cmath>

namespace StbPacking {

TResult Pack(double aBinWidth, double aBinHeight, double aWidth, double aHeight, int aQuantity,
             TOrientations aOrientations, double aScale)
{
    TResult result;
    if (aQuantity <= 0)
        return result;
    // The 1e-9 absorbs floating-point error, so a product just under a whole number does not lose
    // a unit. At scale 16 a 0.1 side becomes 2 units and is reported as 0.125.
    const int binW = int(std::floor(aBinWidth * aScale + 1e-9));
    const int binH = int(std::floor(aBinHeight * aScale + 1e-9));
    const int w = int(std::ceil(aWidth * aScale - 1e-9));
    const int h = int(std::ceil(aHeight * aScale - 1e-9));

    std::vector<stbrp_rect> waiting(static_cast<size_t>(aQuantity));
    for (int i = 0; i < aQuantity; ++i) {
        const bool turn = aOrientations == AllStanding || (aOrientations == Mixed && i % 2 == 1);
        waiting[size_t(i)] = stbrp_rect{i, turn ? h : w, turn ? w : h, 0, 0, 0};
    }
    // One node per unit of width lets stb work without coarsening widths.
    std::vector<stbrp_node> nodes(static_cast<size_t>(std::max(binW, 1)));
    result.Boxes.reserve(size_t(aQuantity));
    while (!waiting.empty()) {
        stbrp_context context;
        stbrp_init_target(&context, binW, binH, nodes.data(), int(nodes.size()));
        stbrp_pack_rects(&context, waiting.data(), int(waiting.size()));
        size_t kept = 0;
        bool any = false;
        for (const stbrp_rect& r : waiting) {
            if (r.was_packed) {
                any = true;
                result.Boxes.push_back({result.Bins, r.x / aScale, r.y / aScale, r.w / aScale, r.h / aScale});
            } else {
                // Compacts in place: kept never passes the element being read.
                waiting[kept++] = r;
            }
        }
        // An empty bin took nothing, so further bins would not either; earlier placements are
        // dropped too.
        if (!any) {
            result.Fits = false;
            result.Bins = 0;
            result.Boxes.clear();
            return result;
        }
        waiting.resize(kept);
        ++result.Bins;
    }
    return result;
}

} // namespace StbPacking
