// Where a pointer position falls: the heading borders that resize, the fill handle, the border
// of the selection that moves it, and the filter buttons.

#include <cmath>

#include "core/sheet.h"
#include "grid/grid.h"

namespace cellora {

namespace {

// Classifies a pointer position as the corner, a column or row heading, or the cell area. Within
// those it finds resize borders, the fill handle, the selection border and filter buttons. The
// reach constants are pixel tolerances on either side of a line. Heading hits return early. Cell
// hits test the handle before the border, so a press on the bottom-right corner grabs the handle.
constexpr double ColBorderReach = 4;
constexpr double RowBorderReach = 3;
constexpr double HandleReach = 5;
constexpr double SelectionBorderReach = 3;

}  // namespace

HitResult Grid::hit(double x, double y) const {
    HitResult out;
    if (x < hw() && y < hh()) {
        out.zone = HitZone::Corner;
        return out;
    }
    if (y < hh()) {
        out.zone = HitZone::ColHeader;
        out.c = colAt(x);
        const double left = colX(out.c), right = left + colW(out.c);
        // Near a column's right edge that column resizes. Near its left edge the previous column
        // resizes instead, stepping back over hidden columns (but stopping at column 0), so the
        // border just after hidden columns widens the visible one before them.
        if (std::abs(x - right) <= ColBorderReach) {
            out.resize = out.c;
        } else if (std::abs(x - left) <= ColBorderReach && out.c > 0) {
            int32_t c = out.c - 1;
            while (c > 0 && sheet_ && sheet_->hiddenCol(c)) --c;
            out.resize = c;
        }
        return out;
    }
    if (x < hw()) {
        out.zone = HitZone::RowHeader;
        out.r = rowAt(y);
        const double top = rowY(out.r), bottom = top + rowH(out.r);
        if (std::abs(y - bottom) <= RowBorderReach) {
            out.resize = out.r;
        } else if (std::abs(y - top) <= RowBorderReach && out.r > 0) {
            int32_t r = out.r - 1;
            while (r > 0 && sheet_ && sheet_->hiddenRow(r)) --r;
            out.resize = r;
        }
        return out;
    }
    out.zone = HitZone::Cell;
    out.r = rowAt(y);
    out.c = colAt(x);
    out.filterCol = filterButtonAt(QPointF(x, y));
    // While an edit is open, only the cell and any filter button are reported; the handle and
    // border are not offered.
    if (editorOpen) return out;
    const Rect& sel = range();
    const QRectF box = rectPx(sel);
    // No handle is offered once the selection touches the last row or column, since there is
    // nothing beyond it to fill.
    if (sel.r2 < MaxRows - 1 && sel.c2 < MaxCols - 1 && std::abs(x - box.right()) <= HandleReach &&
        std::abs(y - box.bottom()) <= HandleReach) {
        out.onHandle = true;
        return out;
    }
    // Moving by the border is offered only with a single selected range. A point counts if it is
    // within the reach of any side and within the reach past that side's ends.
    if (ranges_.size() == 1) {
        const double d = SelectionBorderReach;
        const bool alongSides = y >= box.top() - d && y <= box.bottom() + d;
        const bool alongEnds = x >= box.left() - d && x <= box.right() + d;
        out.onBorder =
            (alongSides && (std::abs(x - box.left()) <= d || std::abs(x - box.right()) <= d)) ||
            (alongEnds && (std::abs(y - box.top()) <= d || std::abs(y - box.bottom()) <= d));
    }
    return out;
}

}  // namespace cellora
