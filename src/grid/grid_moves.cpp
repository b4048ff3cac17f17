// The keyboard's moves over the grid that go beyond one step: data edges, moves inside a
// selected block, Home and its Ctrl forms, the current region; and the selection changes of
// several rectangles and heading drags.

#include <algorithm>

#include "core/sheet.h"
#include "grid/grid.h"
#include "tools/sort.h"

namespace cellora {

namespace {

// True only when the row lies in [0, MaxRows) and the column in [0, MaxCols).
bool inSheet(int32_t r, int32_t c) {
    return r >= 0 && r < MaxRows && c >= 0 && c < MaxCols;
}

}  // namespace

// A cell is filled when its record has a non-blank value or a formula, so a formula showing blank
// still stops a jump; with no sheet nothing is filled.
bool Grid::filled(int32_t r, int32_t c) const {
    if (!sheet_) return false;
    const CellRecord* rec = sheet_->get(r, c);
    return rec && (!rec->v.isBlank() || rec->hasFormula());
}

// Finds a Ctrl+arrow target from (r, c) for one unit step. An off-sheet neighbour keeps the cell
// where it is. When both the cell and its neighbour are filled, the walk runs to the last filled
// cell of that run: with A1:A5 filled, going down from row 0 ends at row 4. Otherwise it looks for
// the next filled cell inside the used rectangle, or ends at the sheet edge.
CellAddress Grid::jump(int32_t r, int32_t c, int32_t dr, int32_t dc) const {
    int32_t nr = r + dr, nc = c + dc;
    if (!inSheet(nr, nc) || !sheet_) return {r, c};
    if (filled(r, c) && filled(nr, nc)) {
        while (inSheet(nr + dr, nc + dc) && filled(nr + dr, nc + dc)) {
            nr += dr;
            nc += dc;
        }
        return {nr, nc};
    }
    // Beyond the used rectangle every cell is empty: the walk starts at its edge and gives up
    // once past the far edge.
    const Rect used = sheet_->usedRect().value_or(Rect{});
    // Starting at the used rectangle's edge skips the empty rows before it: from row 2 with used
    // rows 10 to 20, the search begins at row 10.
    if (dr > 0) {
        for (nr = std::max(nr, used.r1); nr <= used.r2; ++nr) {
            if (filled(nr, nc)) return {nr, nc};
        }
        return {MaxRows - 1, c};
    }
    if (dr < 0) {
        for (nr = std::min(nr, used.r2); nr >= used.r1; --nr) {
            if (filled(nr, nc)) return {nr, nc};
        }
        return {0, c};
    }
    if (dc > 0) {
        for (nc = std::max(nc, used.c1); nc <= used.c2; ++nc) {
            if (filled(nr, nc)) return {nr, nc};
        }
        return {r, MaxCols - 1};
    }
    for (nc = std::min(nc, used.c2); nc >= used.c1; --nc) {
        if (filled(nr, nc)) return {nr, nc};
    }
    return {r, 0};
}

// Extending jumps from focus_, the moving corner, and spans anchor_ to the target; a plain move
// jumps from the active cell and selects only the target.
void Grid::jumpBy(int32_t dr, int32_t dc, bool extend) {
    const CellAddress from = extend ? focus_ : active_;
    const CellAddress to = jump(from.r, from.c, dr, dc);
    if (extend) {
        select(anchor_.r, anchor_.c, to.r, to.c, true);
    } else {
        select(to.r, to.c);
    }
    scrollIntoView(to.r, to.c);
}

// With one rectangle of more than one cell, the active cell cycles inside it and the selection
// stays. Example in rows 1–2 and columns 1–2: down from (2, 1) wraps to (1, 2), and down from (2,
// 2) wraps to (1, 1). Otherwise a single step selects one cell.
void Grid::moveInSelection(MoveDir dir) {
    if (dir == MoveDir::None) return;
    const Rect& range = ranges_.back();
    if (ranges_.size() == 1 && range.cellCount() > 1) {
        int32_t r = active_.r, c = active_.c;
        // Down and up run along the columns, right and left along the rows; past the last cell
        // the walk starts again at the first.
        switch (dir) {
            case MoveDir::Down:
                if (++r > range.r2) {
                    r = range.r1;
                    if (++c > range.c2) c = range.c1;
                }
                break;
            case MoveDir::Up:
                if (--r < range.r1) {
                    r = range.r2;
                    if (--c < range.c1) c = range.c2;
                }
                break;
            case MoveDir::Right:
                if (++c > range.c2) {
                    c = range.c1;
                    if (++r > range.r2) r = range.r1;
                }
                break;
            case MoveDir::Left:
                if (--c < range.c1) {
                    c = range.c2;
                    if (--r < range.r1) r = range.r2;
                }
                break;
            case MoveDir::None:
                break;
        }
        // Only the active cell changes; ranges_, anchor_ and focus_ are kept.
        setActiveInRange({r, c});
        scrollIntoView(r, c);
        return;
    }
    const int32_t dr = dir == MoveDir::Down ? 1 : dir == MoveDir::Up ? -1 : 0;
    const int32_t dc = dir == MoveDir::Right ? 1 : dir == MoveDir::Left ? -1 : 0;
    const CellAddress to = step(active_.r, active_.c, dr, dc);
    select(to.r, to.c);
    scrollIntoView(to.r, to.c);
}

// Extending keeps the focus row; a plain move keeps the active row; both go to column 0.
void Grid::home(bool extend) {
    const CellAddress from = extend ? focus_ : active_;
    if (extend) {
        select(anchor_.r, anchor_.c, from.r, 0, true);
    } else {
        select(from.r, 0);
    }
    scrollIntoView(from.r, 0);
}

void Grid::ctrlHome(bool extend) {
    if (extend) {
        select(anchor_.r, anchor_.c, 0, 0, true);
    } else {
        select(0, 0);
    }
    // scrollTo rather than scrollIntoView puts the view back at its origin.
    scrollTo(0, 0);
}

void Grid::ctrlEnd(bool extend) {
    // The target is the used rectangle's bottom-right cell; with no sheet or no used cells, a
    // default-constructed Rect is used.
    const Rect used = sheet_ ? sheet_->usedRect().value_or(Rect{}) : Rect{};
    if (extend) {
        select(anchor_.r, anchor_.c, used.r2, used.c2, true);
    } else {
        select(used.r2, used.c2);
    }
    scrollIntoView(used.r2, used.c2);
}

void Grid::selectCurrentRegion() {
    if (!sheet_) return;
    const Rect region = currentRegion(*sheet_, active_.r, active_.c);
    // Asking again for the region already selected, or a region of one cell, selects the whole
    // sheet instead; otherwise the region becomes the only range, anchored at its top-left,
    // focused at its bottom-right, with the active cell unchanged.
    if (region == range() || region.cellCount() == 1) {
        selectAll();
        return;
    }
    ranges_.assign(1, region);
    anchor_ = {region.r1, region.c1};
    focus_ = {region.r2, region.c2};
    selectionDone();
}

// ---- Several rectangles and drags ------------------------------------------------------------

void Grid::addRange(const Rect& rect, CellAddress active) {
    // Earlier ranges are kept; the new rectangle becomes the last one and the active cell, anchor
    // and focus all move to the given cell.
    ranges_.push_back(rect);
    active_ = anchor_ = focus_ = active;
    selectionDone();
}

void Grid::setLastRange(const Rect& rect, CellAddress focus) {
    // Replaces only the last rectangle and its focus, leaving the active cell and anchor where
    // they were.
    ranges_.back() = rect;
    focus_ = focus;
    selectionDone();
}

void Grid::selectColSpan(int32_t anchorCol, int32_t c) {
    // Both columns are clamped into the sheet and the range spans every row. Example: anchor
    // column 5 and column 2 select columns 2 to 5, with the active cell moving to column 5 and
    // keeping its row.
    const int32_t a = std::clamp(anchorCol, 0, MaxCols - 1), b = std::clamp(c, 0, MaxCols - 1);
    active_ = {active_.r, a};
    anchor_ = {0, a};
    focus_ = {MaxRows - 1, b};
    ranges_.assign(1, Rect{0, std::min(a, b), MaxRows - 1, std::max(a, b)});
    selectionDone();
}

void Grid::selectRowSpan(int32_t anchorRow, int32_t r) {
    // The row form of selectColSpan: clamped rows, every column, and the active cell moves to the
    // anchor row while keeping its column.
    const int32_t a = std::clamp(anchorRow, 0, MaxRows - 1), b = std::clamp(r, 0, MaxRows - 1);
    active_ = {a, active_.c};
    anchor_ = {a, 0};
    focus_ = {b, MaxCols - 1};
    ranges_.assign(1, Rect{std::min(a, b), 0, std::max(a, b), MaxCols - 1});
    selectionDone();
}

void Grid::setActiveInRange(CellAddress at) {
    active_ = at;
    selectionDone();
}

}  // namespace cellora
