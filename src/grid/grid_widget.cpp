#include "grid/grid_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/sheet.h"
#include "grid/grid.h"
#include "grid/grid_services.h"

namespace cellora {

GridWidget::GridWidget(QWidget* parent)
    : QWidget(parent), grid_(std::make_unique<Grid>()), vbar_(*grid_, true), hbar_(*grid_, false) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Repaints are requested, never done on the spot: QWidget::update merges them into one frame.
    grid_->onInvalidate = [this] { repaint(); };
    grid_->onSelectionChanged = [this] { emit selectionChanged(); };
    grid_->onViewChanged = [this] { emit viewChanged(); };
    resizeGrid();
}

GridWidget::~GridWidget() {
    // The grid's callbacks point back here; nothing may reach them while the widget dies.
    grid_->onInvalidate = nullptr;
    grid_->onSelectionChanged = nullptr;
    grid_->onViewChanged = nullptr;
    delete hbarWidget_;
}

void GridWidget::setWorkbook(Workbook* wb, Sheet* sheet) {
    vbar_.release();
    hbar_.release();
    grid_->setWorkbook(wb);
    grid_->setSheet(wb ? sheet : nullptr);
}

Grid& GridWidget::grid() {
    return *grid_;
}

void GridWidget::setServices(GridServices* services) {
    services_ = services;
}

ScrollBarWidget* GridWidget::takeHorizontalBar() {
    if (!hbarWidget_) {
        hbarWidget_ = new ScrollBarWidget(*grid_, false);
        ownHorizontalBar_ = false;
        resizeGrid();
    }
    return hbarWidget_;
}

void GridWidget::repaint() {
    update();
    if (hbarWidget_) hbarWidget_->update();
}

void GridWidget::resizeGrid() {
    const int below = ownHorizontalBar_ ? BarSize : 0;
    grid_->resize(std::max(1, width() - BarSize), std::max(1, height() - below),
                  devicePixelRatioF());
}

QRectF GridWidget::verticalBar() const {
    return QRectF(grid_->W(), 0, BarSize, grid_->H());
}
QRectF GridWidget::horizontalBar() const {
    if (!ownHorizontalBar_) return {};
    return QRectF(0, grid_->H(), grid_->W(), BarSize);
}

QRectF GridWidget::verticalThumb() const {
    return vbar_.thumb(verticalBar());
}

QRectF GridWidget::horizontalThumb() const {
    if (!ownHorizontalBar_) return {};
    return hbar_.thumb(horizontalBar());
}

void GridWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    grid_->render(p);
    drawScrollbars(p);
}

void GridWidget::drawScrollbars(QPainter& p) {
    p.setClipping(false);
    vbar_.paint(p, verticalBar());
    if (!ownHorizontalBar_) return;
    hbar_.paint(p, horizontalBar());
    p.fillRect(QRectF(grid_->W(), grid_->H(), BarSize, BarSize), grid_->theme().track);
}

void GridWidget::resizeEvent(QResizeEvent*) {
    resizeGrid();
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

void GridWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) return contextPress(event);
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    if (vbar_.press(verticalBar(), pos) || (ownHorizontalBar_ && hbar_.press(horizontalBar(), pos)))
        return;
    Grid& g = *grid_;
    if (!g.sheet() || pos.x() < g.hw() || pos.y() < g.hh() || pos.x() >= g.W() || pos.y() >= g.H())
        return;
    if (const auto col = g.filterButtonAt(pos); col && services_) {
        const QRectF cell = g.cellRect(g.sheet()->filter->rect.r1, *col);
        services_->filterButton(
            *col, QRect(mapTo(window(), cell.topLeft().toPoint()), cell.size().toSize()));
        return;
    }
    const int32_t r = g.rowAt(pos.y()), c = g.colAt(pos.x());
    if (event->modifiers() & Qt::ShiftModifier) {
        g.select(g.anchor().r, g.anchor().c, r, c, true);
    } else {
        g.select(r, c);
    }
}

void GridWidget::contextPress(QMouseEvent* event) {
    Grid& g = *grid_;
    const QPointF pos = event->position();
    if (!g.sheet() || pos.x() >= g.W() || pos.y() >= g.H()) return;
    const bool inCols = pos.y() < g.hh(), inRows = pos.x() < g.hw();
    if (inCols && inRows) return;  // the corner has no menu
    const auto covered = [&](auto&& test) {
        const auto& ranges = g.selectionRects();
        return std::any_of(ranges.begin(), ranges.end(), test);
    };
    ContextKind kind = ContextKind::Cell;
    if (inCols) {
        const int32_t c = g.colAt(pos.x());
        kind = ContextKind::Col;
        if (!covered([&](const Rect& r) {
                return r.r1 == 0 && r.r2 == MaxRows - 1 && c >= r.c1 && c <= r.c2;
            }))
            g.selectCols(c, c);
    } else if (inRows) {
        const int32_t r = g.rowAt(pos.y());
        kind = ContextKind::Row;
        if (!covered([&](const Rect& x) {
                return x.c1 == 0 && x.c2 == MaxCols - 1 && r >= x.r1 && r <= x.r2;
            }))
            g.selectRows(r, r);
    } else {
        const int32_t r = g.rowAt(pos.y()), c = g.colAt(pos.x());
        if (!covered(
                [&](const Rect& x) { return r >= x.r1 && r <= x.r2 && c >= x.c1 && c <= x.c2; }))
            g.select(r, c);
    }
    if (services_) services_->contextMenu(mapTo(window(), pos.toPoint()), kind);
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (vbar_.drag(pos) || hbar_.drag(pos)) return;
    const bool changed =
        vbar_.hover(verticalBar(), pos) | (ownHorizontalBar_ && hbar_.hover(horizontalBar(), pos));
    if (changed) update();
}

void GridWidget::mouseReleaseEvent(QMouseEvent*) {
    if (vbar_.release() | hbar_.release()) update();
}

void GridWidget::leaveEvent(QEvent*) {
    if (vbar_.leave() | hbar_.leave()) update();
}

}  // namespace cellora
