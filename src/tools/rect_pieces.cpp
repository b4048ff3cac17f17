/*
 * Computes the pieces of a rectangle left after cutting out one region, or several in turn; the
 * pieces never overlap.
 */
#include "tools/rect_pieces.h"

namespace cellora {

std::vector<Rect> cutOut(const Rect& r, const Rect& region) {
    if (!overlaps(r, region)) return {r};
    std::vector<Rect> pieces;
    if (r.r1 < region.r1) pieces.push_back(Rect{r.r1, r.c1, region.r1 - 1, r.c2});
    // Side pieces span only the rows shared with the region, so the corners go to the pieces above
    // and below. For example, r rows 0–9 and region rows 3–5 gives side pieces over rows 3–5.
    const int32_t top = std::max(r.r1, region.r1), bottom = std::min(r.r2, region.r2);
    if (r.c1 < region.c1) pieces.push_back(Rect{top, r.c1, bottom, region.c1 - 1});
    if (r.c2 > region.c2) pieces.push_back(Rect{top, region.c2 + 1, bottom, r.c2});
    if (r.r2 > region.r2) pieces.push_back(Rect{region.r2 + 1, r.c1, r.r2, r.c2});
    return pieces;
}

std::vector<Rect> cutOut(const Rect& r, const std::vector<Rect>& regions) {
    std::vector<Rect> pieces{r};
    for (const Rect& region : regions) {
        std::vector<Rect> next;
        for (const Rect& piece : pieces) {
            for (const Rect& part : cutOut(piece, region)) next.push_back(part);
        }
        // Once a region covers every piece, the list is empty and the remaining regions cut
        // nothing.
        pieces = std::move(next);
    }
    return pieces;
}

}  // namespace cellora
