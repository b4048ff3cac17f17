#include "grid/grid_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/sheet.h"
#include "grid/grid.h"

namespace cellora {

GridWidget::GridWidget(QWidget* parent) : QWidget(parent), grid_(std::make_unique<Grid>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Repaints are requested, never done on the spot: QWidget::update merges them into one frame.
    grid_->onInvalidate = [this] { update(); };
    grid_->onSelectionChanged = [this] { emit selectionChanged(); };
    grid_->onViewChanged = [this] { emit viewChanged(); };
    grid_->resize(std::max(1, width() - BarSize), std::max(1, height() - BarSize),
                  devicePixelRatioF());
}

GridWidget::~GridWidget() {
    // The grid's callbacks point back here; nothing may reach them while the widget dies.
    grid_->onInvalidate = nullptr;
    grid_->onSelectionChanged = nullptr;
    grid_->onViewChanged = nullptr;
}

void GridWidget::setWorkbook(Workbook* wb, Sheet* sheet) {
    drag_.reset();
    grid_->setWorkbook(wb);
    grid_->setSheet(wb ? sheet : nullptr);
}

Grid& GridWidget::grid() {
    return *grid_;
}

QRectF GridWidget::verticalBar() const {
    return QRectF(grid_->W(), 0, BarSize, grid_->H());
}
QRectF GridWidget::horizontalBar() const {
    return QRectF(0, grid_->H(), grid_->W(), BarSize);
}

QRectF GridWidget::verticalThumb() const {
    const QRectF bar = verticalBar();
    const ScrollbarState s = grid_->scrollbar(true, bar.height());
    return QRectF(bar.left() + 3, bar.top() + s.pos + 1, bar.width() - 6, s.thumb);
}

QRectF GridWidget::horizontalThumb() const {
    const QRectF bar = horizontalBar();
    const ScrollbarState s = grid_->scrollbar(false, bar.width());
    return QRectF(bar.left() + s.pos + 1, bar.top() + 3, s.thumb, bar.height() - 6);
}

void GridWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    grid_->render(p);
    drawScrollbars(p);
}

void GridWidget::drawScrollbars(QPainter& p) {
    const GridTheme& theme = grid_->theme();
    p.setClipping(false);
    p.fillRect(verticalBar(), theme.track);
    p.fillRect(horizontalBar(), theme.track);
    p.fillRect(QRectF(grid_->W(), grid_->H(), BarSize, BarSize), theme.track);
    if (!grid_->sheet()) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(hoverThumb_ == 1 || (drag_ && drag_->vertical) ? theme.thumbHover : theme.thumb);
    p.drawRoundedRect(verticalThumb(), 4, 4);
    p.setBrush(hoverThumb_ == 2 || (drag_ && !drag_->vertical) ? theme.thumbHover : theme.thumb);
    p.drawRoundedRect(horizontalThumb(), 4, 4);
}

void GridWidget::resizeEvent(QResizeEvent*) {
    grid_->resize(std::max(1, width() - BarSize), std::max(1, height() - BarSize),
                  devicePixelRatioF());
}

void GridWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (angle.y() > 0) grid_->setZoom(grid_->zoom() * 1.1);
        if (angle.y() < 0) grid_->setZoom(grid_->zoom() / 1.1);
        return;
    }
    // Pixels when the device gives them; otherwise notches as lines of 20 pixels.
    double dx = 0, dy = 0;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        dx = -pixels.x();
        dy = -pixels.y();
    } else {
        const double lines = QApplication::wheelScrollLines();
        dx = -angle.x() / 120.0 * lines * 20;
        dy = -angle.y() / 120.0 * lines * 20;
    }
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0) std::swap(dx, dy);
    grid_->scrollBy(0.8 * dx, 0.6 * dy);
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool extend = mods & Qt::ShiftModifier;
    if (mods & Qt::ControlModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
            grid_->moveBy(-1, 0, extend);
            break;
        case Qt::Key_Down:
            grid_->moveBy(1, 0, extend);
            break;
        case Qt::Key_Left:
            grid_->moveBy(0, -1, extend);
            break;
        case Qt::Key_Right:
            grid_->moveBy(0, 1, extend);
            break;
        case Qt::Key_PageDown:
            grid_->page(1, extend, mods & Qt::AltModifier);
            break;
        case Qt::Key_PageUp:
            grid_->page(-1, extend, mods & Qt::AltModifier);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

bool GridWidget::pressScrollbar(bool vertical, const QPointF& pos) {
    const QRectF bar = vertical ? verticalBar() : horizontalBar();
    if (!bar.contains(pos) || !grid_->sheet()) return false;
    const QRectF thumb = vertical ? verticalThumb() : horizontalThumb();
    const double along = vertical ? pos.y() : pos.x();
    const double thumbStart = vertical ? thumb.top() : thumb.left();
    const double thumbEnd = vertical ? thumb.bottom() : thumb.right();
    if (along >= thumbStart && along <= thumbEnd) {
        const ScrollbarState s = grid_->scrollbar(vertical, vertical ? bar.height() : bar.width());
        drag_ = std::make_unique<ThumbDrag>();
        drag_->vertical = vertical;
        drag_->start = along;
        drag_->offset = vertical ? grid_->sheet()->scrollY : grid_->sheet()->scrollX;
        drag_->extent = s.extent;
        drag_->view = s.view;
        drag_->travel = std::max(1.0, s.track - s.thumb);
        update();
    } else {
        // A press on the track pages by 0.9 of the pane towards the press.
        const double sign = along < thumbStart ? -1 : 1;
        if (vertical) {
            grid_->scrollBy(0, sign * 0.9 * grid_->viewH());
        } else {
            grid_->scrollBy(sign * 0.9 * grid_->viewW(), 0);
        }
    }
    return true;
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    if (pressScrollbar(true, pos) || pressScrollbar(false, pos)) return;
    Grid& g = *grid_;
    if (!g.sheet() || pos.x() < g.hw() || pos.y() < g.hh() || pos.x() >= g.W() || pos.y() >= g.H())
        return;
    const int32_t r = g.rowAt(pos.y()), c = g.colAt(pos.x());
    if (event->modifiers() & Qt::ShiftModifier) {
        g.select(g.anchor().r, g.anchor().c, r, c, true);
    } else {
        g.select(r, c);
    }
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (drag_) {
        const double along = drag_->vertical ? pos.y() : pos.x();
        const double offset =
            drag_->offset + (along - drag_->start) / drag_->travel * (drag_->extent - drag_->view);
        Sheet* sheet = grid_->sheet();
        if (!sheet) return;
        if (drag_->vertical) {
            grid_->scrollTo(sheet->scrollX, offset);
        } else {
            grid_->scrollTo(offset, sheet->scrollY);
        }
        return;
    }
    const int hover = verticalThumb().contains(pos) ? 1 : horizontalThumb().contains(pos) ? 2 : 0;
    if (hover != hoverThumb_) {
        hoverThumb_ = hover;
        update();
    }
}

void GridWidget::mouseReleaseEvent(QMouseEvent*) {
    if (drag_) {
        drag_.reset();
        update();
    }
}

void GridWidget::leaveEvent(QEvent*) {
    if (hoverThumb_ != 0) {
        hoverThumb_ = 0;
        update();
    }
}

}  // namespace cellora
