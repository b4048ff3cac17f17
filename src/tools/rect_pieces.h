#pragma once
// Rectangle arithmetic for moving blocks and the records attached to them: overlap, shifting,
// and what is left of a rectangle once a region is cut out of it.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/address.h"

namespace cellora {

inline bool overlaps(const Rect& a, const Rect& b) noexcept {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// Whether `inner` lies wholly inside `outer`.
inline bool within(const Rect& inner, const Rect& outer) noexcept {
    return inner.r1 >= outer.r1 && inner.r2 <= outer.r2 && inner.c1 >= outer.c1 &&
           inner.c2 <= outer.c2;
}

inline std::optional<Rect> intersection(const Rect& a, const Rect& b) noexcept {
    if (!overlaps(a, b)) return std::nullopt;
    return Rect{std::max(a.r1, b.r1), std::max(a.c1, b.c1), std::min(a.r2, b.r2),
                std::min(a.c2, b.c2)};
}

inline Rect shifted(const Rect& r, int32_t dr, int32_t dc) noexcept {
    return Rect{r.r1 + dr, r.c1 + dc, r.r2 + dr, r.c2 + dc};
}

// The parts of `r` outside `region`, in this order: above it (full width), left of it and right
// of it (within the region's rows), below it (full width). `r` itself when they do not meet.
std::vector<Rect> cutOut(const Rect& r, const Rect& region);
// The same for several regions, each cutting what the earlier ones left.
std::vector<Rect> cutOut(const Rect& r, const std::vector<Rect>& regions);

}  // namespace cellora
