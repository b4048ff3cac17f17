/*
 * Resets maxRow and maxCol to the exact extent of cells holding values or formulas, or -1.
 */
#include "core/sheet.h"

namespace cellora {

void Sheet::recomputeBounds() noexcept {
    if (auto b = cells.contentBounds()) {
        maxRow = b->r2;
        maxCol = b->c2;
    } else {
        maxRow = -1;
        maxCol = -1;
    }
}

}  // namespace cellora
