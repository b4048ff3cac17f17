// The pointer over the grid: presses classified by hit zone, one drag at a time (selecting,
// heading spans, border resizes, the fill handle, moving the selection, pointing at cells while a
// formula is typed), automatic scrolling near the edges, double-clicks, the secondary button and
// the pointer's shape. Finished gestures go to the program through GridServices.

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/sheet.h"
#include "grid/grid_services.h"
#include "grid/grid_widget.h"

namespace cellora {

namespace {

// Turns pointer events into grid actions. A left press is sorted by Grid::hit into selecting,
// heading spans, border resizes, the fill handle, moving the selection or pointing during an edit,
// and each stores one Drag in drag_. dragTo updates that drag on every move and every auto-scroll
// tick, and endDrag consumes it once, handing finished fills, moves and resizes to GridServices.
// Release, deactivation and hiding end any drag through endDrag; losing focus ends all but a Point
// drag. The scroll bars see presses, moves and releases before the grid.
constexpr double MaxScrollStep = 80;

bool ctrlHeld(Qt::KeyboardModifiers mods) {
    return mods & (Qt::ControlModifier | Qt::MetaModifier);
}

// The plain pointer over cells: a thick white cross with a dark outline.
const QCursor& cellCursor() {
    // Built once on first use. The dark rectangles are drawn first and the white ones one pixel
    // inside them, leaving a one-pixel outline, with the hot spot at the centre (10,10) of the
    // 21-pixel image.
    static const QCursor cursor = [] {
        QPixmap pixmap(21, 21);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawRect(7, 1, 7, 19);
        p.drawRect(1, 7, 19, 7);
        p.setBrush(Qt::white);
        p.drawRect(8, 2, 5, 17);
        p.drawRect(2, 8, 17, 5);
        p.end();
        return QCursor(pixmap, 10, 10);
    }();
    return cursor;
}

// How far a drag near an edge scrolls in one tick: 14 pixels at the edge, 0.8 more for each
// pixel beyond it, at most 80.
double scrollStep(double beyond) {
    // Example: 40 pixels past the edge scrolls 40 × 0.8 + 14 = 46 pixels per tick; from 82.5
    // pixels on, the step stays at the cap.
    return std::min(MaxScrollStep, beyond * 0.8 + 14);
}

}  // namespace

// ---- Press -----------------------------------------------------------------------------------

void GridWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        // The secondary button takes focus and goes to the menu logic; it never starts a drag.
        return contextPress(event);
    }
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    // The widget's own scroll bars get the press first, and a bar that takes it hides it from the
    // grid. The horizontal bar is consulted only when the widget owns it.
    if (vbar_.press(verticalBar(), pos) ||
        (ownHorizontalBar_ && hbar_.press(horizontalBar(), pos))) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    pressPrimary(event);
}

void GridWidget::pressPrimary(QMouseEvent* event) {
    Grid& g = *grid_;
    const QPointF pos = event->position();
    // Presses with no sheet, or at or past W() or H(), are ignored.
    if (!g.sheet() || pos.x() >= g.W() || pos.y() >= g.H()) return;
    // mouse_ holds the last pointer position, which autoScrollTick reads between move events.
    mouse_ = pos;
    const HitResult hit = g.hit(pos.x(), pos.y());
    const auto mods = event->modifiers();
    const bool ctrl = ctrlHeld(mods), shift = mods & Qt::ShiftModifier;

    if (editing()) {
        // While a formula may take a reference, a press points at the cell and the typing
        // goes on; any other press ends the edit first.
        if (hit.zone == HitZone::Cell && editor_->canPoint()) {
            // The press also starts a Point drag anchored at this cell, so dragging extends the
            // reference from it.
            pointAt(hit.r, hit.c, false);
            Drag drag;
            drag.kind = DragKind::Point;
            drag.anchor = {hit.r, hit.c};
            startDrag(std::move(drag));
            return;
        }
        // If the commit is refused, the press is dropped and the edit stays open.
        if (!commitEdit(MoveDir::None)) return;
    }
    setFocus(Qt::MouseFocusReason);

    switch (hit.zone) {
        case HitZone::Corner:
            g.selectAll();
            return;
        case HitZone::ColHeader:
        case HitZone::RowHeader:
            pressHeading(hit, mods);
            return;
        case HitZone::Cell:
            break;
    }
    if (hit.filterCol) {
        if (services_) {
            // The button's cell lies in the filter's first row; its rectangle, mapped into window
            // coordinates, goes to the program along with the column.
            const QRectF cell = g.cellRect(g.sheet()->filter->rect.r1, *hit.filterCol);
            services_->filterButton(*hit.filterCol, QRect(mapTo(window(), cell.topLeft().toPoint()),
                                                          cell.size().toSize()));
        }
        return;
    }
    Drag drag;
    // src records the selection at press time; fill and move work from it, not from the live
    // selection.
    drag.src = g.range();
    if (hit.onHandle) {
        drag.kind = DragKind::Fill;
        startDrag(std::move(drag));
        return;
    }
    // Shift on the border extends the selection instead of moving it.
    if (hit.onBorder && !shift) {
        drag.kind = DragKind::Move;
        drag.grab = {hit.r, hit.c};
        startDrag(std::move(drag));
        return;
    }
    if (shift) {
        g.select(g.anchor().r, g.anchor().c, hit.r, hit.c, true);
    } else if (ctrl) {
        // Ctrl adds the clicked cell, widened by expandForMerges, as a further range, passing its
        // top-left cell as the second argument.
        const Rect cell = g.expandForMerges(Rect{hit.r, hit.c, hit.r, hit.c});
        g.addRange(cell, {cell.r1, cell.c1});
    } else {
        g.select(hit.r, hit.c);
    }
    drag.kind = DragKind::Select;
    // With Shift the drag keeps extending from the existing anchor; otherwise it extends from the
    // pressed cell.
    drag.anchor = shift ? g.anchor() : CellAddress{hit.r, hit.c};
    drag.ctrl = ctrl;
    startDrag(std::move(drag));
}

// The first selected range that is whole columns (or rows) and contains the line decides. The
// result is then every line of the whole selection from colsOfSelection or rowsOfSelection, not
// just that range's lines; otherwise it is the line alone.
std::vector<int32_t> GridWidget::linesResizingWith(bool columns, int32_t line) const {
    // A border of a column inside a selection of whole columns resizes all of them.
    for (const Rect& r : grid_->selectionRects()) {
        const bool whole = columns ? r.wholeColumns() : r.wholeRows();
        const bool inside = columns ? line >= r.c1 && line <= r.c2 : line >= r.r1 && line <= r.r2;
        if (whole && inside) return columns ? grid_->colsOfSelection() : grid_->rowsOfSelection();
    }
    return {line};
}

void GridWidget::pressHeading(const HitResult& hit, Qt::KeyboardModifiers mods) {
    Grid& g = *grid_;
    const bool columns = hit.zone == HitZone::ColHeader;
    Drag drag;
    if (hit.resize) {
        drag.kind = columns ? DragKind::ColResize : DragKind::RowResize;
        // sizesAtPress keeps each line's old size, in the same order as lines, for the commit at
        // release.
        drag.lines = linesResizingWith(columns, *hit.resize);
        const AxisSizes& sizes = columns ? g.sheet()->cols : g.sheet()->rows;
        for (int32_t line : drag.lines) drag.sizesAtPress.push_back(sizes.size(line));
        drag.pressPos = columns ? mouse_.x() : mouse_.y();
        // Only the line under the border sets sizeAtPress; during the drag every line in lines
        // gets that one new size.
        drag.sizeAtPress = drag.size = sizes.size(*hit.resize);
        startDrag(std::move(drag));
        return;
    }
    const bool ctrl = ctrlHeld(mods), shift = mods & Qt::ShiftModifier;
    const int32_t line = columns ? hit.c : hit.r;
    int32_t anchor = line;
    if (shift) {
        // Shift spans from the anchor's column or row to the pressed one, and the drag keeps that
        // anchor.
        anchor = columns ? g.anchor().c : g.anchor().r;
        columns ? g.selectColSpan(anchor, line) : g.selectRowSpan(anchor, line);
    } else if (ctrl) {
        const CellAddress active = g.active();
        if (columns) {
            // Ctrl adds a whole column (or row) as another range, keeping the active row (or
            // column) in the second argument.
            g.addRange(Rect{0, line, MaxRows - 1, line}, {active.r, line});
        } else {
            g.addRange(Rect{line, 0, line, MaxCols - 1}, {line, active.c});
        }
    } else {
        columns ? g.selectCols(line, line) : g.selectRows(line, line);
    }
    drag.kind = columns ? DragKind::Col : DragKind::Row;
    // Only the relevant coordinate of the anchor is used: dragTo reads d.anchor.c for columns and
    // d.anchor.r for rows.
    drag.anchor = columns ? CellAddress{0, anchor} : CellAddress{anchor, 0};
    drag.ctrl = ctrl;
    startDrag(std::move(drag));
}

void GridWidget::startDrag(Drag drag) {
    const bool resize = drag.kind == DragKind::ColResize || drag.kind == DragKind::RowResize;
    drag_ = std::move(drag);
    // Resizes never auto-scroll; every other drag starts the timer, and endDrag stops it.
    if (!resize) autoScroll_->start();
}

std::optional<GridWidget::DragKind> GridWidget::dragKind() const {
    if (!drag_) return std::nullopt;
    return drag_->kind;
}

// ---- Drag ------------------------------------------------------------------------------------

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // A scroll-bar thumb drag takes moves ahead of any grid drag.
    if (vbar_.drag(pos) || hbar_.drag(pos)) return;
    if (drag_) {
        // The release went elsewhere (the pointer was taken while the button was held).
        if (!(event->buttons() & Qt::LeftButton)) return pointerLost();
        mouse_ = pos;
        dragTo(pos);
        return;
    }
    const bool changed =
        vbar_.hover(verticalBar(), pos) | (ownHorizontalBar_ && hbar_.hover(horizontalBar(), pos));
    if (changed) repaintLayer();
    updateCursor(pos);
}

void GridWidget::dragTo(QPointF pos) {
    if (!drag_) return;
    Grid& g = *grid_;
    Drag& d = *drag_;
    // The pointer is clamped into the cell area, one pixel inside the headings and the far edges,
    // so rowAt and colAt land on a cell even when the pointer leaves the widget. The max keeps the
    // clamp's range valid when W() is no larger than hw() + 1.
    const double x = std::clamp(pos.x(), g.hw() + 1, std::max(g.hw() + 1, double(g.W() - 1)));
    const double y = std::clamp(pos.y(), g.hh() + 1, std::max(g.hh() + 1, double(g.H() - 1)));
    const int32_t r = g.rowAt(y), c = g.colAt(x);
    switch (d.kind) {
        case DragKind::Select:
            // Nothing happens while the focus cell is unchanged, unless a Ctrl drag over several
            // ranges has to reshape its last range.
            if (g.focus() == CellAddress{r, c} && !(d.ctrl && g.selectionRects().size() > 1)) break;
            if (d.ctrl && g.selectionRects().size() > 1) {
                // With Ctrl and several ranges, only the newest range changes and the earlier ones
                // stay.
                g.setLastRange(g.expandForMerges(makeRect(d.anchor.r, d.anchor.c, r, c)), {r, c});
            } else {
                g.select(g.anchor().r, g.anchor().c, r, c, true);
            }
            break;
        case DragKind::Col:
            if (d.ctrl && g.selectionRects().size() > 1) {
                g.setLastRange(
                    Rect{0, std::min(d.anchor.c, c), MaxRows - 1, std::max(d.anchor.c, c)},
                    {MaxRows - 1, c});
            } else if (g.range() !=
                       Rect{0, std::min(d.anchor.c, c), MaxRows - 1, std::max(d.anchor.c, c)}) {
                // The span is reselected only when it differs from the current range, avoiding
                // repeated selection updates on every move.
                g.selectColSpan(d.anchor.c, c);
            }
            break;
        case DragKind::Row:
            if (d.ctrl && g.selectionRects().size() > 1) {
                g.setLastRange(
                    Rect{std::min(d.anchor.r, r), 0, std::max(d.anchor.r, r), MaxCols - 1},
                    {r, MaxCols - 1});
            } else if (g.range() !=
                       Rect{std::min(d.anchor.r, r), 0, std::max(d.anchor.r, r), MaxCols - 1}) {
                g.selectRowSpan(d.anchor.r, r);
            }
            break;
        case DragKind::ColResize:
        case DragKind::RowResize: {
            const bool columns = d.kind == DragKind::ColResize;
            const double moved = (columns ? x : y) - d.pressPos;
            // Pointer travel is divided by zoom to give the unzoomed size, then rounded and kept
            // at 0 or more. Example: a 64-pixel column at zoom 2, dragged 30 pixels right, becomes
            // round(64 + 15) = 79.
            d.size = std::max(0.0, std::round(d.sizeAtPress + moved / g.zoom()));
            if (columns) {
                g.setColWidths(d.lines, d.size);
            } else {
                g.setRowHeights(d.lines, d.size);
            }
            if (services_) {
                // Width is shown as (size − 5) / 7 with two decimals, so 75 pixels reads 10.00;
                // height is shown as size × 0.75, so 20 pixels reads 15.00.
                const QString text = columns ? QStringLiteral("Width: %1 (%2 pixels)")
                                                   .arg(std::max(0.0, d.size - 5) / 7, 0, 'f', 2)
                                                   .arg(d.size)
                                             : QStringLiteral("Height: %1 (%2 pixels)")
                                                   .arg(d.size * 0.75, 0, 'f', 2)
                                                   .arg(d.size);
                services_->message(text);
            }
            break;
        }
        case DragKind::Fill: {
            const Rect& s = d.src;
            const int32_t down = r - s.r2, up = s.r1 - r, right = c - s.c2, left = s.c1 - c;
            // While the pointer is inside the source on every side there is no preview, so
            // releasing there fills nothing.
            if (down <= 0 && up <= 0 && right <= 0 && left <= 0) {
                g.dragPreview.reset();
            } else {
                Rect p = s;
                // The fill runs along one axis only: the one where the pointer is furthest outside
                // the source, with rows winning ties. Example: source A1:B2 with the pointer on D5
                // gives down 3 and right 2, so the preview becomes A1:B5.
                if (std::max(down, up) >= std::max(right, left)) {
                    (down >= up ? p.r2 : p.r1) = r;
                } else {
                    (right >= left ? p.c2 : p.c1) = c;
                }
                g.dragPreview = DragPreview{p, false};
            }
            g.invalidate();
            break;
        }
        case DragKind::Move: {
            const Rect& s = d.src;
            // The moved block keeps its offset from the grabbed cell. Each edge is clamped on its
            // own in 64-bit arithmetic, so adding the offset cannot overflow.
            const int32_t dr = r - d.grab.r, dc = c - d.grab.c;
            const auto row = [](int64_t v) {
                return int32_t(std::clamp<int64_t>(v, 0, MaxRows - 1));
            };
            const auto col = [](int64_t v) {
                return int32_t(std::clamp<int64_t>(v, 0, MaxCols - 1));
            };
            g.dragPreview = DragPreview{Rect{row(int64_t{s.r1} + dr), col(int64_t{s.c1} + dc),
                                             row(int64_t{s.r2} + dr), col(int64_t{s.c2} + dc)},
                                        true};
            g.invalidate();
            break;
        }
        case DragKind::Point:
            // A Point drag points again from the press cell to the current cell.
            pointAt(d.anchor.r, d.anchor.c, true, CellAddress{r, c});
            break;
    }
}

void GridWidget::autoScrollTick() {
    // Resize drags never scroll, and with no drag a tick does nothing.
    if (!drag_ || drag_->kind == DragKind::ColResize || drag_->kind == DragKind::RowResize) return;
    Grid& g = *grid_;
    const double x = mouse_.x(), y = mouse_.y();
    const double paneX = g.hw() + g.fW(), paneY = g.hh() + g.fH();
    double dx = 0, dy = 0;
    // Scrolling right or down starts within 6 pixels of W() or H(). Scrolling left or up starts
    // before hw() + fW() or hh() + fH().
    if (x > g.W() - 6) {
        dx = scrollStep(x - g.W() + 6);
    } else if (x < paneX && drag_->kind != DragKind::Row) {
        dx = -scrollStep(paneX - x);
    }
    if (y > g.H() - 6) {
        dy = scrollStep(y - g.H() + 6);
    } else if (y < paneY && drag_->kind != DragKind::Col) {
        dy = -scrollStep(paneY - y);
    }
    if (dx == 0 && dy == 0) return;
    g.scrollBy(dx, dy);
    // The drag is rerun at the unchanged pointer so the selection or preview follows the cells
    // that scrolled in.
    dragTo(mouse_);
}

bool GridWidget::autoScrolling() const {
    return autoScroll_->isActive();
}

// ---- Release ---------------------------------------------------------------------------------

void GridWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Both bars are released through the bitwise |, and the grid repaints if either bar was held.
    if (vbar_.release() | hbar_.release()) repaintLayer();
    // Only a left release ends a drag; the Ctrl state at release is kept for a move.
    if (drag_ && event->button() == Qt::LeftButton) endDrag(ctrlHeld(event->modifiers()));
}

void GridWidget::endDrag(bool ctrlAtRelease) {
    if (!drag_) return;
    autoScroll_->stop();
    // The drag and the preview are copied out and cleared first, so the service calls below run
    // with neither left on the grid.
    const Drag d = std::move(*drag_);
    drag_.reset();
    Grid& g = *grid_;
    const std::optional<DragPreview> preview = g.dragPreview;
    g.dragPreview.reset();
    switch (d.kind) {
        case DragKind::ColResize:
            g.commitColWidths(d.lines, d.sizesAtPress, d.size);
            // An empty message clears the size readout shown during the drag.
            if (services_) services_->message(QString());
            break;
        case DragKind::RowResize:
            g.commitRowHeights(d.lines, d.sizesAtPress, d.size);
            if (services_) services_->message(QString());
            break;
        case DragKind::Fill:
            if (preview && services_) {
                const Rect& p = preview->rect;
                const Rect& s = d.src;
                // The preview grows on one side only, so at most one branch applies. The count is
                // the number of lines added: A1:B2 grown to A1:B5 fills down 3.
                if (p.r2 > s.r2) {
                    services_->fillDone(s, FillDir::Down, int64_t{p.r2} - s.r2);
                } else if (p.r1 < s.r1) {
                    services_->fillDone(s, FillDir::Up, int64_t{s.r1} - p.r1);
                } else if (p.c2 > s.c2) {
                    services_->fillDone(s, FillDir::Right, int64_t{p.c2} - s.c2);
                } else if (p.c1 < s.c1) {
                    services_->fillDone(s, FillDir::Left, int64_t{s.c1} - p.c1);
                }
            }
            break;
        case DragKind::Move:
            // A move whose top-left is unchanged is dropped; otherwise the Ctrl state at release
            // goes along with it.
            if (preview && services_ &&
                (preview->rect.r1 != d.src.r1 || preview->rect.c1 != d.src.c1)) {
                services_->moveDone(d.src, preview->rect.r1, preview->rect.c1, ctrlAtRelease);
            }
            break;
        case DragKind::Select:
            // At the end of a selection drag, an active painter is applied to the resulting range.
            if (services_ && services_->painterActive()) services_->painterApply(g.range());
            break;
        case DragKind::Col:
        case DragKind::Row:
        case DragKind::Point:
            break;
    }
    g.invalidate();
    if (g.onViewChanged) g.onViewChanged();
}

void GridWidget::pointerLost() {
    if (drag_) endDrag(false);
}

void GridWidget::focusOutEvent(QFocusEvent* event) {
    // A drag that owns the keyboard loses it only when something else took the pointer too.
    if (drag_ && drag_->kind != DragKind::Point) pointerLost();
    QWidget::focusOutEvent(event);
}

void GridWidget::changeEvent(QEvent* event) {
    // Losing window activation ends any drag, Point drags included.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) pointerLost();
    QWidget::changeEvent(event);
}

void GridWidget::hideEvent(QHideEvent* event) {
    pointerLost();
    QWidget::hideEvent(event);
}

// ---- Double-click ------------------------------------------------------------------------------

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Grid& g = *grid_;
    const QPointF pos = event->position();
    if (!g.sheet() || pos.x() >= g.W() || pos.y() >= g.H()) return;
    const HitResult hit = g.hit(pos.x(), pos.y());
    switch (hit.zone) {
        case HitZone::ColHeader:
            if (hit.resize) g.autofitCols(linesResizingWith(true, *hit.resize));
            return;
        case HitZone::RowHeader:
            if (hit.resize) g.autofitRows(linesResizingWith(false, *hit.resize));
            return;
        case HitZone::Corner:
            return;
        case HitZone::Cell:
            break;
    }
    // A double-click on the fill handle fills down instead of opening an edit.
    if (hit.onHandle) return fillDownByDoubleClick();
    // Double-clicks on the selection border or on a filter button do nothing.
    if (hit.onBorder || hit.filterCol) return;
    beginEdit(EditMode::Edit);
}

// Fills the selection down as far as a neighbouring column runs. It checks the row just below the
// selection, first in the column to the left and then in the one to the right, and takes the first
// filled one as the guide. The fill ends at the last row of the unbroken run in the guide column.
// Example: with C1:C2 selected, B3 to B9 filled and B10 empty, it fills 7 rows, to C9.
void GridWidget::fillDownByDoubleClick() {
    Grid& g = *grid_;
    const Rect range = g.range();
    const int32_t below = range.r2 + 1;
    if (below >= MaxRows || !services_) return;
    int32_t guide = -1;
    if (range.c1 > 0 && g.filled(below, range.c1 - 1)) {
        guide = range.c1 - 1;
    } else if (range.c2 + 1 < MaxCols && g.filled(below, range.c2 + 1)) {
        guide = range.c2 + 1;
    }
    // With no filled neighbour below the selection there is nothing to follow, and nothing is
    // filled.
    if (guide < 0) return;
    int32_t last = below;
    while (last + 1 < MaxRows && g.filled(last + 1, guide)) ++last;
    services_->fillDone(range, FillDir::Down, int64_t{last} - range.r2);
}

// ---- Pointer shape -----------------------------------------------------------------------------

void GridWidget::updateCursor(QPointF pos) {
    Grid& g = *grid_;
    if (!g.sheet() || pos.x() >= g.W() || pos.y() >= g.H()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const HitResult hit = g.hit(pos.x(), pos.y());
    switch (hit.zone) {
        case HitZone::ColHeader:
            setCursor(hit.resize ? Qt::SplitHCursor : Qt::ArrowCursor);
            return;
        case HitZone::RowHeader:
            setCursor(hit.resize ? Qt::SplitVCursor : Qt::ArrowCursor);
            return;
        case HitZone::Corner:
            setCursor(Qt::ArrowCursor);
            return;
        case HitZone::Cell:
            break;
    }
    if (hit.onHandle) {
        setCursor(Qt::CrossCursor);
    } else if (hit.onBorder) {
        setCursor(Qt::SizeAllCursor);
    } else if (hit.filterCol) {
        setCursor(Qt::ArrowCursor);
    } else {
        // The custom cross is used only over plain cells, never over the handle, border, filter
        // buttons or headings.
        setCursor(cellCursor());
    }
}

void GridWidget::leaveEvent(QEvent*) {
    // The bitwise | makes both bars drop their hover state.
    if (vbar_.leave() | hbar_.leave()) repaintLayer();
}

// ---- Secondary button --------------------------------------------------------------------------

void GridWidget::contextPress(QMouseEvent* event) {
    Grid& g = *grid_;
    const QPointF pos = event->position();
    if (!g.sheet() || pos.x() >= g.W() || pos.y() >= g.H()) return;
    const bool inCols = pos.y() < g.hh(), inRows = pos.x() < g.hw();
    // Drops a press in the heading corner, since it opens no menu.
    if (inCols && inRows) return;  // the corner has no menu
    // covered asks whether any selected range passes the test. A secondary click inside the
    // selection keeps it, so the menu acts on the whole selection.
    const auto covered = [&](auto&& test) {
        const auto& ranges = g.selectionRects();
        return std::any_of(ranges.begin(), ranges.end(), test);
    };
    ContextKind kind = ContextKind::Cell;
    if (inCols) {
        const int32_t c = g.colAt(pos.x());
        kind = ContextKind::Col;
        // A column-heading click keeps the selection only if a whole-column range already holds
        // that column; otherwise it selects just that column.
        if (!covered([&](const Rect& r) { return r.wholeColumns() && c >= r.c1 && c <= r.c2; }))
            g.selectCols(c, c);
    } else if (inRows) {
        const int32_t r = g.rowAt(pos.y());
        kind = ContextKind::Row;
        if (!covered([&](const Rect& x) { return x.wholeRows() && r >= x.r1 && r <= x.r2; }))
            g.selectRows(r, r);
    } else {
        const int32_t r = g.rowAt(pos.y()), c = g.colAt(pos.x());
        // On a cell, the selection is kept if any range contains the clicked cell; otherwise the
        // selection moves to that cell.
        if (!covered([&](const Rect& x) { return x.contains(r, c); })) g.select(r, c);
    }
    // The menu position goes to the program in window coordinates, together with whether a column
    // heading, a row heading or a cell was clicked.
    if (services_) services_->contextMenu(mapTo(window(), pos.toPoint()), kind);
}

}  // namespace cellora
