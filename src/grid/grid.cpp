/*
 * Maps sheet rows and columns to pixels and back, and keeps the selection, scroll offsets and zoom
 * of the shown sheet. Every position comes from AxisSizes offsets: frozen columns and rows sit at
 * fixed places after the headings, and the rest are shifted by the frozen size and the sheet's
 * unzoomed scroll. The selection setters end in selectionDone, which stores the selection in the
 * sheet, asks for a repaint and notifies the host. Two lazy caches sit behind const queries: the
 * row-heading width, keyed on what it depends on, and a cell-to-merge map that is rebuilt when the
 * sheet's merge list differs from the stored copy. Setters that change the pane's size call
 * clampScroll before invalidate, so the scroll never exceeds the new limit.
 */
#include "grid/grid.h"

#include <algorithm>
#include <cmath>

#include "core/sheet.h"
#include "core/workbook.h"
#include "grid/grid_render.h"
#include "grid/grid_text.h"
#include "tools/conditional_format.h"

namespace cellora {

namespace {

// Unscaled pixel sizes of the headings; both are multiplied by headingScale.
constexpr double HeadingMinWidth = 34;
constexpr double HeadingHeight = 20;

int32_t clampRow(int32_t r) {
    return std::clamp(r, 0, MaxRows - 1);
}
int32_t clampCol(int32_t c) {
    return std::clamp(c, 0, MaxCols - 1);
}

// Decimal digits of a non-negative number, at least 1: 0 gives 1, 12345 gives 5.
int digitCount(int64_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Bounds are inclusive, so rectangles sharing even one cell overlap, and side-by-side ones do not.
bool overlaps(const Rect& a, const Rect& b) {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

}  // namespace

// text_ is declared before painter_, so it already exists when the painter is built with a
// reference to this grid.
Grid::Grid()
    : text_(std::make_unique<GridText>()), painter_(std::make_unique<GridPainter>(*this)) {}

Grid::~Grid() = default;

// ---- The host --------------------------------------------------------------------------------

void Grid::setWorkbook(Workbook* wb) {
    // Setting the same workbook again keeps the engine and the text caches and only repaints.
    if (wb != wb_) {
        wb_ = wb;
        // A new workbook also drops any engine the host shared, so cf_ falls back to the grid's
        // own.
        ownCf_ = wb ? std::make_unique<CfEngine>(*wb) : nullptr;
        cf_ = ownCf_.get();
        // Style indices and formatted values belong to the workbook they came from.
        text_->clear();
    }
    // Without a workbook no sheet can be shown, so the view is detached too.
    if (!wb) setSheet(nullptr);
    invalidate();
}

// Passing null restores the grid's own engine, which is itself null when no workbook is set.
void Grid::setCfEngine(CfEngine* cf) {
    cf_ = cf ? cf : ownCf_.get();
    invalidate();
}

// Headings change the pane's size and so the scroll limits, hence the clamp.
void Grid::setHeadings(bool on) {
    if (on == headings_) return;
    headings_ = on;
    clampScroll();
    invalidate();
}

void Grid::setGridlines(bool on) {
    if (on == gridlines_) return;
    gridlines_ = on;
    invalidate();
}

void Grid::setShowFormulas(bool on) {
    if (on == showFormulas_) return;
    showFormulas_ = on;
    invalidate();
}

void Grid::invalidate() const {
    if (onInvalidate) onInvalidate();
}

// ---- Geometry --------------------------------------------------------------------------------

double Grid::headingScale() const noexcept {
    return std::clamp(zoom_, 0.5, 2.0);
}

double Grid::hh() const {
    return headings_ ? HeadingHeight * headingScale() : 0;
}

// The width is recomputed only when the sheet, its vertical scroll, the zoom, the height or the
// frozen rows change. rowAt uses only hh, so there is no recursion. Example at zoom 1: a bottom
// row index of 98 gives n = 100, three digits, 8 × 3 + 14 = 38 pixels; up to n = 99 the 34-pixel
// minimum wins.
double Grid::hw() const {
    if (!headings_) return 0;
    const HwKey key{sheet_ ? sheet_->id : -1, sheet_ ? sheet_->scrollY : 0, zoom_, h_, fr()};
    if (key == hwKey_) return hwValue_;
    // The row just below the bottom edge decides how many digits the numbers in view need.
    const int64_t n = std::min<int64_t>(MaxRows, int64_t{rowAt(h_)} + 2);
    hwValue_ = std::max(HeadingMinWidth, 8.0 * digitCount(n) + 14) * headingScale();
    hwKey_ = key;
    return hwValue_;
}

// Both freeze counts are clamped below the axis length, so at least one column and one row scroll.
int32_t Grid::fc() const noexcept {
    return sheet_ ? std::clamp(sheet_->freezeCols, 0, MaxCols - 1) : 0;
}
int32_t Grid::fr() const noexcept {
    return sheet_ ? std::clamp(sheet_->freezeRows, 0, MaxRows - 1) : 0;
}

// top(fc) is the unzoomed offset of the first unfrozen column, that is the width of all frozen
// ones.
double Grid::fW() const {
    return sheet_ && fc() > 0 ? sheet_->cols.top(fc()) * zoom_ : 0;
}
double Grid::fH() const {
    return sheet_ && fr() > 0 ? sheet_->rows.top(fr()) * zoom_ : 0;
}

// Scrolling columns are measured from the first unfrozen column minus scrollX. Example with
// 64-pixel columns, fc = 2, scrollX = 100, zoom 1 and hw = 34: colX(5) = 34 + 128 + (320 − 128 −
// 100) = 254. Without a sheet columns are 64 unzoomed pixels wide.
double Grid::colX(int32_t c) const {
    if (!sheet_) return hw() + c * 64 * zoom_;
    const AxisSizes& cols = sheet_->cols;
    const int32_t f = fc();
    if (c < f) return hw() + zoom_ * cols.top(c);
    return hw() + fW() + zoom_ * (cols.top(c) - cols.top(f) - sheet_->scrollX);
}

double Grid::rowY(int32_t r) const {
    if (!sheet_) return hh() + r * 20 * zoom_;
    const AxisSizes& rows = sheet_->rows;
    const int32_t f = fr();
    if (r < f) return hh() + zoom_ * rows.top(r);
    return hh() + fH() + zoom_ * (rows.top(r) - rows.top(f) - sheet_->scrollY);
}

double Grid::colW(int32_t c) const {
    return (sheet_ ? sheet_->cols.size(c) : 64) * zoom_;
}
double Grid::rowH(int32_t r) const {
    return (sheet_ ? sheet_->rows.size(r) : 20) * zoom_;
}

// The inverse of colX: a point over the frozen pane yields at most fc − 1, any other point is
// converted back to an unzoomed sheet offset. The result never exceeds MaxCols − 1.
int32_t Grid::colAt(double x) const {
    if (!sheet_) return 0;
    const AxisSizes& cols = sheet_->cols;
    const int32_t f = fc();
    const double left = hw();
    if (f > 0 && x < left + fW()) return std::min(cols.at((x - left) / zoom_, MaxCols), f - 1);
    const double pos = (x - left - fW()) / zoom_ + cols.top(f) + sheet_->scrollX;
    return std::min(cols.at(pos, MaxCols), MaxCols - 1);
}

int32_t Grid::rowAt(double y) const {
    if (!sheet_) return 0;
    const AxisSizes& rows = sheet_->rows;
    const int32_t f = fr();
    const double top = hh();
    if (f > 0 && y < top + fH()) return std::min(rows.at((y - top) / zoom_, MaxRows), f - 1);
    const double pos = (y - top - fH()) / zoom_ + rows.top(f) + sheet_->scrollY;
    return std::min(rows.at(pos, MaxRows), MaxRows - 1);
}

// A cell inside a merge yields the whole merge's rectangle. The last column or row has no
// successor, so its far edge is its own start plus its size.
QRectF Grid::cellRect(int32_t r, int32_t c) const {
    if (const auto m = mergeAt(r, c)) {
        const double x = colX(m->c1), y = rowY(m->r1);
        const double right = m->c2 + 1 < MaxCols ? colX(m->c2 + 1) : colX(m->c2) + colW(m->c2);
        const double bottom = m->r2 + 1 < MaxRows ? rowY(m->r2 + 1) : rowY(m->r2) + rowH(m->r2);
        return {x, y, right - x, bottom - y};
    }
    return {colX(c), rowY(r), colW(c), rowH(r)};
}

// Unlike cellRect this does not widen the rectangle over merges.
QRectF Grid::rectPx(const Rect& rect) const {
    const double x = colX(rect.c1), y = rowY(rect.r1);
    // Whole columns and rows run past the far edge of the view.
    const double right = rect.c2 >= MaxCols - 1 ? w_ + 20 : colX(rect.c2 + 1);
    const double bottom = rect.r2 >= MaxRows - 1 ? h_ + 20 : rowY(rect.r2 + 1);
    return {x, y, right - x, bottom - y};
}

// The stored stamp is compared with the sheet's merge list by value, so any edit to the merges
// triggers a rebuild. At most MergeMapBudget covered cells are entered; cells past that count are
// not in the map, and mergeAt reports them as unmerged.
void Grid::refreshMerges() const {
    if (!sheet_) {
        mergeMap_.clear();
        mergeStamp_.clear();
        mergeStampValid_ = false;
        return;
    }
    if (mergeStampValid_ && mergeSheet_ == sheet_->id && mergeStamp_ == sheet_->merges) return;
    mergeSheet_ = sheet_->id;
    mergeStamp_ = sheet_->merges;
    mergeStampValid_ = true;
    mergeMap_.clear();
    std::size_t budget = MergeMapBudget;
    for (std::size_t i = 0; i < mergeStamp_.size() && budget > 0; ++i) {
        const Rect& m = mergeStamp_[i];
        for (int32_t r = m.r1; r <= m.r2 && budget > 0; ++r) {
            for (int32_t c = m.c1; c <= m.c2 && budget > 0; ++c, --budget) {
                // emplace keeps an existing entry, so a cell in two merges maps to the earlier
                // one.
                mergeMap_.emplace(cellKeyOf(r, c), static_cast<uint32_t>(i));
            }
        }
    }
}

// The pointer refers to mergeStamp_ and stays valid only until the next rebuild.
const Rect* Grid::mergeAtFresh(int32_t r, int32_t c) const {
    if (mergeMap_.empty()) return nullptr;
    const auto it = mergeMap_.find(cellKeyOf(r, c));
    return it == mergeMap_.end() ? nullptr : &mergeStamp_[it->second];
}

// A sheet without merges returns before the map is touched, so any stale entries are never
// consulted.
std::optional<Rect> Grid::mergeAt(int32_t r, int32_t c) const {
    if (!sheet_ || sheet_->merges.empty()) return std::nullopt;
    refreshMerges();
    if (const Rect* m = mergeAtFresh(r, c)) return *m;
    return std::nullopt;
}

// Each merge that overlaps grows the rectangle, and growth can reach further merges, so passes
// repeat until nothing changes or 20 passes have run. Example: B2 with merges B2:C3 and C3:D5
// grows to B2:C3 in the first pass, then to B2:D5.
Rect Grid::expandForMerges(const Rect& rect) const {
    if (!sheet_ || sheet_->merges.empty()) return rect;
    Rect out = rect;
    for (int pass = 0; pass < 20; ++pass) {
        bool changed = false;
        for (const Rect& m : sheet_->merges) {
            if (!overlaps(out, m)) continue;
            const Rect grown{std::min(out.r1, m.r1), std::min(out.c1, m.c1), std::max(out.r2, m.r2),
                             std::max(out.c2, m.c2)};
            if (grown != out) {
                out = grown;
                changed = true;
            }
        }
        if (!changed) break;
    }
    return out;
}

double Grid::viewW() const {
    return std::max(0.0, w_ - hw() - fW());
}
double Grid::viewH() const {
    return std::max(0.0, h_ - hh() - fH());
}

// The unzoomed content past the frozen part minus one pane; zero when everything fits.
double Grid::maxScrollX() const {
    if (!sheet_) return 0;
    return std::max(0.0, sheet_->cols.total(MaxCols) - sheet_->cols.top(fc()) - viewW() / zoom_);
}

double Grid::maxScrollY() const {
    if (!sheet_) return 0;
    return std::max(0.0, sheet_->rows.total(MaxRows) - sheet_->rows.top(fr()) - viewH() / zoom_);
}

namespace {

// Walks one axis from `first`, adding visible items until `limit` is reached. A run of hidden
// items is skipped with one search rather than one step per item.
void listAxis(const AxisSizes& sizes, int32_t first, int32_t count, double pos, double limit,
              double zoom, std::vector<AxisItem>& out) {
    // The std::max makes the walk advance at least one item even when the lookup returns i or an
    // earlier index.
    int32_t i = first;
    while (i < count && pos < limit) {
        const double s = sizes.size(i) * zoom;
        if (s > 0) {
            out.push_back({i, pos, s});
            pos += s;
            ++i;
        } else {
            i = std::max(i + 1, sizes.at(sizes.top(i), count));
        }
    }
}

}  // namespace

// Frozen columns are listed by index, skipping hidden ones. The scrolling list starts at the
// column under the scroll offset and never before fc.
AxisList Grid::listCols() const {
    AxisList out;
    if (!sheet_) return out;
    const AxisSizes& cols = sheet_->cols;
    for (int32_t c = 0; c < fc(); ++c) {
        if (cols.size(c) > 0) out.frozen.push_back({c, colX(c), colW(c)});
    }
    const int32_t first = std::max(fc(), cols.at(cols.top(fc()) + sheet_->scrollX, MaxCols));
    listAxis(cols, first, MaxCols, colX(first), w_, zoom_, out.scroll);
    return out;
}

AxisList Grid::listRows() const {
    AxisList out;
    if (!sheet_) return out;
    const AxisSizes& rows = sheet_->rows;
    for (int32_t r = 0; r < fr(); ++r) {
        if (rows.size(r) > 0) out.frozen.push_back({r, rowY(r), rowH(r)});
    }
    const int32_t first = std::max(fr(), rows.at(rows.top(fr()) + sheet_->scrollY, MaxRows));
    listAxis(rows, first, MaxRows, rowY(first), h_, zoom_, out.scroll);
    return out;
}

// Counted at the default row height, not the actual ones, and at least 1. Example: viewH 400,
// default 20, zoom 1 gives 20.
int32_t Grid::visibleRowCount() const {
    const double def = sheet_ ? sheet_->rows.def() : 20;
    return std::max(1, static_cast<int32_t>(std::floor(viewH() / (def * zoom_))));
}

int32_t Grid::visibleColCount() const {
    const double def = sheet_ ? sheet_->cols.def() : 64;
    return std::max(1, static_cast<int32_t>(std::floor(viewW() / (def * zoom_))));
}

// Example at dpr 2: v = 10.3 gives round(20.6) = 21, then 21.5 / 2 = 10.75.
double Grid::px(double v) const noexcept {
    return (std::round(v * dpr_) + 0.5) / dpr_;
}

// ---- Selection -------------------------------------------------------------------------------

void Grid::selectionDone() {
    saveSel();
    invalidate();
    if (onSelectionChanged) onSelectionChanged();
}

// With extend the active cell and anchor stay and only the focus moves. Any extra rectangles are
// replaced by the one range, which is widened to whole merges.
void Grid::select(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool extend) {
    r1 = clampRow(r1), r2 = clampRow(r2), c1 = clampCol(c1), c2 = clampCol(c2);
    if (!extend) {
        active_ = {r1, c1};
        anchor_ = {r1, c1};
    }
    focus_ = {r2, c2};
    ranges_.assign(1, expandForMerges(makeRect(anchor_.r, anchor_.c, focus_.r, focus_.c)));
    selectionDone();
}

// The rectangle is normalised but not widened over merges.
void Grid::selectRect(const Rect& rect) {
    const Rect n =
        makeRect(clampRow(rect.r1), clampCol(rect.c1), clampRow(rect.r2), clampCol(rect.c2));
    active_ = anchor_ = {n.r1, n.c1};
    focus_ = {n.r2, n.c2};
    ranges_.assign(1, n);
    selectionDone();
}

// The active cell keeps its row and moves to the first selected column.
void Grid::selectCols(int32_t c1, int32_t c2) {
    const int32_t a = clampCol(std::min(c1, c2)), b = clampCol(std::max(c1, c2));
    active_ = {active_.r, a};
    anchor_ = {0, a};
    focus_ = {MaxRows - 1, b};
    ranges_.assign(1, Rect{0, a, MaxRows - 1, b});
    selectionDone();
}

void Grid::selectRows(int32_t r1, int32_t r2) {
    const int32_t a = clampRow(std::min(r1, r2)), b = clampRow(std::max(r1, r2));
    active_ = {a, active_.c};
    anchor_ = {a, 0};
    focus_ = {b, MaxCols - 1};
    ranges_.assign(1, Rect{a, 0, b, MaxCols - 1});
    selectionDone();
}

// The active cell is left where it was.
void Grid::selectAll() {
    anchor_ = {0, 0};
    focus_ = {MaxRows - 1, MaxCols - 1};
    ranges_.assign(1, Rect{0, 0, MaxRows - 1, MaxCols - 1});
    selectionDone();
}

void Grid::saveSel() {
    if (sheet_) sheet_->sel = Selection{active_.r, active_.c, focus_.r, focus_.c};
}

// Switching sheets drops the open editor state and restores the selection stored in the new sheet,
// or a default one without a sheet. The merge cache is marked stale, since the new sheet's merges
// may equal the old stamp while its id differs.
void Grid::setSheet(Sheet* sheet) {
    editedCell.reset();
    editorOpen = false;
    sheet_ = sheet;
    const Selection sel = sheet ? sheet->sel : Selection{};
    active_ = anchor_ = {clampRow(sel.r), clampCol(sel.c)};
    focus_ = {clampRow(sel.r2), clampCol(sel.c2)};
    ranges_.assign(1, makeRect(active_.r, active_.c, focus_.r, focus_.c));
    mergeStampValid_ = false;
    clampScroll();
    invalidate();
    if (onSelectionChanged) onSelectionChanged();
    if (onViewChanged) onViewChanged();
}

// ---- Keyboard moves --------------------------------------------------------------------------

CellAddress Grid::step(int32_t r, int32_t c, int32_t dr, int32_t dc) const {
    if (const auto m = mergeAt(r, c)) {
        if (dr > 0) r = m->r2;
        if (dr < 0) r = m->r1;
        if (dc > 0) c = m->c2;
        if (dc < 0) c = m->c1;
    }
    r += dr;
    c += dc;
    if (sheet_) {
        while (dr != 0 && r >= 0 && r < MaxRows && sheet_->hiddenRow(r)) r += dr;
        while (dc != 0 && c >= 0 && c < MaxCols && sheet_->hiddenCol(c)) c += dc;
    }
    r = clampRow(r);
    c = clampCol(c);
    if (const auto m = mergeAt(r, c)) return {m->r1, m->c1};
    return {r, c};
}

// Extending moves from the focus, so the active cell stays put.
void Grid::moveBy(int32_t dr, int32_t dc, bool extend) {
    const CellAddress from = extend ? focus_ : active_;
    const CellAddress to = step(from.r, from.c, dr, dc);
    if (extend) {
        select(anchor_.r, anchor_.c, to.r, to.c, true);
    } else {
        select(to.r, to.c);
    }
    scrollIntoView(to.r, to.c);
}

// The move is one less than the visible count, so one row or column of the old page stays in view.
// Example: 20 visible rows, from row 5 downwards gives row 24.
void Grid::page(int direction, bool extend, bool sideways) {
    const CellAddress from = extend ? focus_ : active_;
    CellAddress to = from;
    if (sideways) {
        to.c = clampCol(from.c + direction * std::max(1, visibleColCount() - 1));
        scrollBy(direction * viewW(), 0);
    } else {
        to.r = clampRow(from.r + direction * std::max(1, visibleRowCount() - 1));
        scrollBy(0, direction * viewH());
    }
    if (extend) {
        select(anchor_.r, anchor_.c, to.r, to.c, true);
    } else {
        select(to.r, to.c);
    }
    scrollIntoView(to.r, to.c);
}

// ---- View ------------------------------------------------------------------------------------

void Grid::setZoom(double z) {
    // Rounded to hundredths before clamping: 1.234 becomes 1.23, and a value that rounds to the
    // current zoom changes nothing.
    z = std::clamp(std::round(z * 100) / 100, MinZoom, MaxZoom);
    if (z == zoom_) return;
    zoom_ = z;
    clampScroll();
    invalidate();
    if (onViewChanged) onViewChanged();
}

void Grid::setScroll(double x, double y) {
    if (!sheet_) return;
    // Vertical first: the row headings' width, and so the horizontal limit, follow scrollY.
    sheet_->scrollY = std::clamp(y, 0.0, maxScrollY());
    sheet_->scrollX = std::clamp(x, 0.0, maxScrollX());
}

void Grid::clampScroll() {
    if (sheet_) setScroll(sheet_->scrollX, sheet_->scrollY);
}

// dx and dy are screen pixels, converted to unzoomed offsets. A repaint is requested only if the
// clamped scroll actually moved.
void Grid::scrollBy(double dx, double dy) {
    if (!sheet_) return;
    const double x = sheet_->scrollX, y = sheet_->scrollY;
    setScroll(x + dx / zoom_, y + dy / zoom_);
    if (sheet_->scrollX != x || sheet_->scrollY != y) invalidate();
}

void Grid::scrollTo(double x, double y) {
    setScroll(x, y);
    invalidate();
}

// Frozen columns and rows are always visible, so they never scroll. Otherwise the offset moves
// just enough to bring the cell's near or far edge to the pane's edge, measured from the first
// unfrozen item.
void Grid::scrollIntoView(int32_t r, int32_t c) {
    if (!sheet_) return;
    if (const auto m = mergeAt(r, c)) {
        r = m->r1;
        c = m->c1;
    }
    double x = sheet_->scrollX, y = sheet_->scrollY;
    if (c >= fc()) {
        const AxisSizes& cols = sheet_->cols;
        const double base = cols.top(fc());
        const double left = cols.top(c) - base, right = cols.top(c + 1) - base;
        const double w = viewW() / zoom_;
        if (left < x) {
            x = left;
        } else if (right > x + w) {
            x = right - w;
        }
    }
    if (r >= fr()) {
        const AxisSizes& rows = sheet_->rows;
        const double base = rows.top(fr());
        const double top = rows.top(r) - base, bottom = rows.top(r + 1) - base;
        const double h = viewH() / zoom_;
        if (top < y) {
            y = top;
        } else if (bottom > y + h) {
            y = bottom - h;
        }
    }
    setScroll(x, y);
    invalidate();
}

// The extent is at least two panes, or the used area plus a pane, or the scroll plus two panes,
// capped at the axis total. Example: length 400, view 500, extent 2000 gives track 398, thumb
// 99.5, and at scroll 750 pos = 750 / 1500 × 298.5 = 149.25.
ScrollbarState Grid::scrollbar(bool vertical, double length) const {
    ScrollbarState s;
    if (!sheet_) return s;
    const AxisSizes& axis = vertical ? sheet_->rows : sheet_->cols;
    const int32_t frozen = vertical ? fr() : fc();
    const int32_t count = vertical ? MaxRows : MaxCols;
    const double view = (vertical ? viewH() : viewW()) / zoom_;
    const double scroll = vertical ? sheet_->scrollY : sheet_->scrollX;
    double used = 0;
    if (const auto rect = sheet_->usedRect()) {
        const int32_t last = vertical ? rect->r2 : rect->c2;
        used = std::max(0.0, axis.top(last + 1) - axis.top(frozen));
    }
    s.view = view;
    s.extent = std::min(axis.total(count), std::max({used + view, scroll + 2 * view, 2 * view}));
    s.track = std::max(0.0, length - 2);
    s.thumb = s.extent > 0 ? s.track * (view / s.extent) : s.track;
    // The thumb stays at least 24 pixels long unless the track itself is shorter.
    s.thumb = std::min(std::max(s.thumb, 24.0), s.track);
    s.pos = s.extent > view ? scroll / (s.extent - view) * (s.track - s.thumb) : 0;
    s.pos = std::clamp(s.pos, 0.0, std::max(0.0, s.track - s.thumb));
    return s;
}

// A non-positive dpr is taken as 1.
void Grid::resize(double width, double height, double dpr) {
    dpr_ = dpr > 0 ? dpr : 1;
    w_ = std::max(1, static_cast<int>(std::floor(width)));
    h_ = std::max(1, static_cast<int>(std::floor(height)));
    clampScroll();
    invalidate();
    if (onViewChanged) onViewChanged();
}

// ---- Drawing ---------------------------------------------------------------------------------

void Grid::setTheme(const GridTheme& theme) {
    // Cached text widths depend on transparency, so only that change clears them.
    const bool transparencyChanged = theme.transparent != theme_.transparent;
    theme_ = theme;
    if (transparencyChanged) text_->clearWidths();
    invalidate();
}

void Grid::render(QPainter& painter) {
    painter_->render(painter);
}

CellTextLayout Grid::textLayout(int32_t r, int32_t c) {
    return painter_->layoutCell(r, c);
}

// ---- Filter buttons --------------------------------------------------------------------------

QRectF Grid::filterButtonRect(int32_t col) const {
    if (!sheet_ || !sheet_->filter) return {};
    const Rect& area = sheet_->filter->rect;
    if (col < area.c1 || col > area.c2) return {};
    const QRectF cell = cellRect(area.r1, col);
    if (cell.isEmpty() || cell.bottom() <= hh() || cell.right() <= hw()) return {};
    const double i = 16 * std::clamp(zoom_, 0.7, 1.5);
    return QRectF(cell.right() - i - 1, cell.bottom() - i - 1, i, i);
}

// Only the column under the point is tested, so a button spilling into a neighbour is found only
// within its own column.
std::optional<int32_t> Grid::filterButtonAt(QPointF pos) const {
    if (!sheet_ || !sheet_->filter || pos.x() < hw() || pos.y() < hh()) return std::nullopt;
    const int32_t c = colAt(pos.x());
    if (filterButtonRect(c).contains(pos)) return c;
    return std::nullopt;
}

}  // namespace cellora
