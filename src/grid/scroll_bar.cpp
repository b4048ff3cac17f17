/*
 * Both bar types read the thumb's length and position from `grid_.scrollbar` for the bar's length
 * along its axis, so one `GridScrollBar` can paint and take the pointer for any rectangle. A press
 * on the thumb stores a `ThumbDrag`, which later moves turn into scroll offsets until release
 * clears it. `ScrollBarWidget` wraps one bar and repaints only when a call reports a change.
 */
#include "grid/scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/sheet.h"
#include "grid/grid.h"

namespace cellora {

QRectF GridScrollBar::thumb(const QRectF& bar) const {
    const ScrollbarState s = grid_.scrollbar(vertical_, vertical_ ? bar.height() : bar.width());
    // The thumb is inset 3 px across the bar and 1 px along it; `s.pos` counts from the track's
    // start.
    if (vertical_) return QRectF(bar.left() + 3, bar.top() + s.pos + 1, bar.width() - 6, s.thumb);
    return QRectF(bar.left() + s.pos + 1, bar.top() + 3, s.thumb, bar.height() - 6);
}

void GridScrollBar::paint(QPainter& p, const QRectF& bar) const {
    const GridTheme& theme = grid_.theme();
    p.fillRect(bar, theme.track);
    if (!grid_.sheet()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered_ || drag_ ? theme.thumbHover : theme.thumb);
    p.drawRoundedRect(thumb(bar), 4, 4);
    p.restore();
}

bool GridScrollBar::press(const QRectF& bar, QPointF pos) {
    if (!bar.contains(pos) || !grid_.sheet()) return false;
    const QRectF t = thumb(bar);
    const double along = vertical_ ? pos.y() : pos.x();
    const double thumbStart = vertical_ ? t.top() : t.left();
    const double thumbEnd = vertical_ ? t.bottom() : t.right();
    if (along >= thumbStart && along <= thumbEnd) {
        const ScrollbarState s = grid_.scrollbar(vertical_, vertical_ ? bar.height() : bar.width());
        // Travel is the track minus the thumb, at least 1 so that `drag` never divides by zero,
        // even when the thumb fills the track.
        drag_ = ThumbDrag{along, vertical_ ? grid_.sheet()->scrollY : grid_.sheet()->scrollX,
                          s.extent, s.view, std::max(1.0, s.track - s.thumb)};
        grid_.invalidate();
    } else {
        // A press before the thumb pages back and one after it pages forward.
        const double sign = along < thumbStart ? -1 : 1;
        if (vertical_) {
            grid_.scrollBy(0, sign * 0.9 * grid_.viewH());
        } else {
            grid_.scrollBy(sign * 0.9 * grid_.viewW(), 0);
        }
    }
    return true;
}

bool GridScrollBar::drag(QPointF pos) {
    Sheet* sheet = grid_.sheet();
    if (!drag_ || !sheet) return false;
    const double along = vertical_ ? pos.y() : pos.x();
    // Pointer movement is scaled by the scrollable range over the thumb's travel: with extent
    // 10000, view 1000 and travel 180, moving 18 px scrolls 900 px.
    const double offset =
        drag_->offset + (along - drag_->start) / drag_->travel * (drag_->extent - drag_->view);
    if (vertical_) {
        // Only the dragged axis moves; the other keeps the sheet's current offset.
        grid_.scrollTo(sheet->scrollX, offset);
    } else {
        grid_.scrollTo(offset, sheet->scrollY);
    }
    return true;
}

bool GridScrollBar::release() {
    if (!drag_) return false;
    drag_.reset();
    grid_.invalidate();
    return true;
}

bool GridScrollBar::hover(const QRectF& bar, QPointF pos) {
    // Without a sheet there is no thumb, so the bar never counts as hovered.
    const bool over = grid_.sheet() && thumb(bar).contains(pos);
    if (over == hovered_) return false;
    hovered_ = over;
    return true;
}

bool GridScrollBar::leave() {
    if (!hovered_) return false;
    hovered_ = false;
    return true;
}

ScrollBarWidget::ScrollBarWidget(Grid& grid, bool vertical, QWidget* parent)
    : QWidget(parent), bar_(grid, vertical) {
    setMouseTracking(true);
    if (vertical) {
        setFixedWidth(GridScrollBar::Size);
    } else {
        setFixedHeight(GridScrollBar::Size);
    }
}

void ScrollBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bar_.paint(p, rect());
}

void ScrollBarWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && bar_.press(rect(), event->position())) update();
}

void ScrollBarWidget::mouseMoveEvent(QMouseEvent* event) {
    // While a drag takes the move, hover is not tested.
    if (bar_.drag(event->position()) || bar_.hover(rect(), event->position())) update();
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent*) {
    if (bar_.release()) update();
}

void ScrollBarWidget::leaveEvent(QEvent*) {
    if (bar_.leave()) update();
}

}  // namespace cellora
