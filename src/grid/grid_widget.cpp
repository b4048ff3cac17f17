#include "grid/grid_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/sheet.h"
#include "grid/grid.h"
#include "grid/grid_services.h"

namespace cellora {

GridWidget::GridWidget(QWidget* parent)
    : QWidget(parent), grid_(std::make_unique<Grid>()), vbar_(*grid_, true), hbar_(*grid_, false) {
    // A click takes the focus only when the press decides so: pointing at cells while a formula
    // is typed leaves it in the editor.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Repaints are requested, never done on the spot: QWidget::update merges them into one frame.
    grid_->onInvalidate = [this] { repaint(); };
    grid_->onSelectionChanged = [this] { emit selectionChanged(); };
    grid_->onViewChanged = [this] { emit viewChanged(); };
    CellEditor::Host host;
    host.onEditChange = [this] { editChanged(); };
    host.definedNames = [this] { return services_ ? services_->definedNames() : QStringList(); };
    host.anchorRect = [this] { return editorAnchor(); };
    editor_ = std::make_unique<CellEditor>(this, std::move(host));
    autoScroll_ = new QTimer(this);
    autoScroll_->setInterval(AutoScrollMs);
    connect(autoScroll_, &QTimer::timeout, this, &GridWidget::autoScrollTick);
    resizeGrid();
}

GridWidget::~GridWidget() {
    // The grid's callbacks point back here; nothing may reach them while the widget dies.
    grid_->onInvalidate = nullptr;
    grid_->onSelectionChanged = nullptr;
    grid_->onViewChanged = nullptr;
    editor_.reset();
    delete hbarWidget_;
}

void GridWidget::setWorkbook(Workbook* wb, Sheet* sheet) {
    if (editing()) cancelEdit();
    drag_.reset();
    autoScroll_->stop();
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

void GridWidget::repaintLayer() {
    layerDirty_ = true;
    update();
}

void GridWidget::repaint() {
    repaintLayer();
    if (hbarWidget_) hbarWidget_->update();
    // The box follows its cell when the grid scrolls or zooms.
    if (editor_ && editor_->active()) editor_->layout();
}

void GridWidget::setTheme(const GridTheme& theme) {
    // A see-through sheet lets what lies beneath show, so it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, !theme.transparent);
    if (!theme.transparent) layer_ = QImage();
    grid_->setTheme(theme);
    editor_->setTheme(theme);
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

void GridWidget::paintEvent(QPaintEvent* event) {
    if (!grid_->theme().transparent) {
        QPainter p(this);
        grid_->render(p);
        drawScrollbars(p);
        return;
    }
    const double dpr = devicePixelRatioF();
    if (layerDirty_ || layer_.size() != size() * dpr) {
        layer_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(dpr);
        // Text is measured in points against the device's resolution: the widget's, not the
        // image's default.
        layer_.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
        layer_.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
        layer_.fill(Qt::transparent);
        QPainter p(&layer_);
        grid_->render(p);
        drawScrollbars(p);
        layerDirty_ = false;
    }
    QPainter p(this);
    const QRect exposed = event->rect();
    // Laid with every frame of an animated wallpaper: in bands of 64 rows, since Qt hands a
    // larger blend to its worker threads, whose hand-offs cost more than they save on two cores.
    constexpr int Band = 64;
    for (int y = exposed.top(); y <= exposed.bottom(); y += Band) {
        const QRect band(exposed.x(), y, exposed.width(), std::min(Band, exposed.bottom() + 1 - y));
        p.drawImage(band, layer_, QRectF(QPointF(band.topLeft()) * dpr, QSizeF(band.size()) * dpr));
    }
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
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace cellora
