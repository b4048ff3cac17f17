/*
 * Runs the frameless main window: the vertical column of regions, the docked side panel, the title
 * bar's window buttons and resizing from the edges. The constructor creates the native window and
 * filters its events, so handleEdgeEvent sees pointer moves and presses before any child. A press
 * in the edge band asks the platform to resize the window. Where it cannot, the press records a
 * start point and later moves resize by hand until release. setSidePanel puts the panel's width
 * into the column's rightInset, tells the self-inset region, lays the column out again and places
 * the panel; each resize places it once more.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "shell/title_bar.h"

namespace cellora {

namespace {

// The column of regions; those below the first (the title bar) leave room at the right for a
// docked side panel.
class RegionColumn : public QVBoxLayout {
  public:
    using QVBoxLayout::QVBoxLayout;
    // Pixels taken off the right of every region below the first; 0 leaves the layout untouched.
    int rightInset = 0;
    // The one region that keeps its full width and makes room for the panel itself.
    QWidget* selfInset = nullptr;

    void setGeometry(const QRect& rect) override {
        QVBoxLayout::setGeometry(rect);
        if (rightInset <= 0) return;
        // Starting at 1 lets the title bar, the first item, keep the whole width. A panel wider
        // than a region leaves that region at width 0 rather than negative.
        for (int i = 1; i < count(); ++i) {
            QLayoutItem* item = itemAt(i);
            if (selfInset && item->widget() == selfInset) continue;
            QRect g = item->geometry();
            g.setWidth(std::max(0, g.width() - rightInset));
            item->setGeometry(g);
        }
    }
};

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Opposite corners share a diagonal cursor: top-left and bottom-right get one, top-right and
    // bottom-left the other.
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    // Only top or bottom remains here; showCursorFor calls this with a nonempty set only.
    return Qt::SizeVerCursor;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), column_(new RegionColumn(this)) {
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(InitialWidth, InitialHeight);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The edge band is watched on the native window: it sees the pointer before the title bar
    // and the grid, which cover the whole window.
    winId();
    // The filter is installed on the native window that the winId() call above creates; without
    // that call windowHandle() would be null here.
    windowHandle()->installEventFilter(this);
}

void MainWindow::setTitleBar(TitleBar* bar) {
    titleBar_ = bar;
    connect(bar, &TitleBar::minimizeRequested, this, &QWidget::showMinimized);
    connect(bar, &TitleBar::maximizeToggled, this, &MainWindow::toggleMaximized);
    connect(bar, &TitleBar::closeRequested, this, &QWidget::close);
    // Syncs the bar with the state the window already has, since changeEvent reports only later
    // changes.
    bar->setMaximized(isMaximized());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An unset guard lets the window close; a guard answering false ignores the event and keeps
    // the window open.
    if (closeGuard && !closeGuard()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::toggleMaximized() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void MainWindow::centre() {
    const QRect area = screen()->availableGeometry();
    // The size is clamped to the available area but never below the minimum. On a 1024x600 area
    // the window becomes 1024x600; on 640x400 it becomes 720x420.
    resize(std::clamp(InitialWidth, MinimumWidth, std::max(area.width(), MinimumWidth)),
           std::clamp(InitialHeight, MinimumHeight, std::max(area.height(), MinimumHeight)));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void MainWindow::setSidePanel(QWidget* panel, int width, int top) {
    sidePanel_ = panel;
    // A null panel forces the width to 0, so the regions take the full width back.
    sideWidth_ = panel ? width : 0;
    sideTop_ = top;
    static_cast<RegionColumn*>(column_)->rightInset = sideWidth_;
    if (selfInset_) selfInset_(sideWidth_);
    // The column is laid out at once, so the regions have their new widths before the panel is
    // placed over the freed strip.
    column_->invalidate();
    column_->activate();
    placeSidePanel();
}

void MainWindow::setSelfInsetRegion(QWidget* region, std::function<void(int)> inset) {
    static_cast<RegionColumn*>(column_)->selfInset = region;
    selfInset_ = std::move(inset);
}

void MainWindow::placeSidePanel() {
    if (!sidePanel_) return;
    // The panel fills the strip at the right from sideTop_ to the bottom; resizeEvent calls this
    // again so the strip follows the window edge.
    sidePanel_->setGeometry(width() - sideWidth_, sideTop_, sideWidth_, height() - sideTop_);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && titleBar_)
        titleBar_->setMaximized(isMaximized());
    QWidget::changeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    // The Restore Down state is synced on resize as well as in changeEvent.
    if (titleBar_) titleBar_->setMaximized(isMaximized());
    QWidget::resizeEvent(event);
    placeSidePanel();
    emit resized();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && handleEdgeEvent(event)) return true;
    return QWidget::eventFilter(watched, event);
}

Qt::Edges MainWindow::edgesAt(QPointF pos) const {
    // A maximised or full-screen window has no resize band.
    if (isMaximized() || isFullScreen()) return {};
    Qt::Edges edges;
    // With ResizeMargin 5 and a width of 1280, x below 5 is the left edge and x from 1275 on is
    // the right edge; a corner sets two flags.
    if (pos.x() < ResizeMargin) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - ResizeMargin) edges |= Qt::RightEdge;
    if (pos.y() < ResizeMargin) edges |= Qt::TopEdge;
    if (pos.y() >= height() - ResizeMargin) edges |= Qt::BottomEdge;
    return edges;
}

bool MainWindow::handleEdgeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (resizing_) {
                QRect g = resizeStartGeometry_;
                // Moves are measured in global coordinates from the press, against the geometry
                // saved then, so errors do not pile up from move to move.
                const QPoint d = mouse->globalPosition().toPoint() - resizeStartGlobal_;
                if (resizing_ & Qt::LeftEdge) {
                    // Each dragged edge stops where the window would fall below its minimum. For
                    // example, a 720-wide window spanning x 100 to 819 cannot have its left edge
                    // dragged past 100.
                    g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minimumWidth()));
                }
                if (resizing_ & Qt::RightEdge) {
                    g.setRight(std::max(g.right() + d.x(), g.left() - 1 + minimumWidth()));
                }
                if (resizing_ & Qt::TopEdge) {
                    g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - minimumHeight()));
                }
                if (resizing_ & Qt::BottomEdge) {
                    g.setBottom(std::max(g.bottom() + d.y(), g.top() - 1 + minimumHeight()));
                }
                setGeometry(g);
                return true;
            }
            // While a button is held, as in a drag that began in the grid, the band is ignored and
            // the move goes to the children.
            if (mouse->buttons() != Qt::NoButton) return false;
            // The band is the frame's: the widget beneath it neither hovers nor sets its cursor.
            const Qt::Edges edges = edgesAt(mouse->position());
            showCursorFor(edges, mouse->position());
            return bool(edges);
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::Edges edges = edgesAt(mouse->position());
            if (mouse->button() != Qt::LeftButton || !edges) return false;
            // The platform's own resize is preferred. Only when the platform refuses does the
            // window record the start and resize itself on later moves.
            if (!windowHandle()->startSystemResize(edges)) {
                resizing_ = edges;
                resizeStartGlobal_ = mouse->globalPosition().toPoint();
                resizeStartGeometry_ = geometry();
            }
            // The press inside the band is consumed either way, so the child beneath never sees
            // it.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release ends only a manual resize; other releases pass through.
            if (!resizing_) return false;
            resizing_ = {};
            return true;
        case QEvent::Leave:
            // (-1, -1) lies outside the window, so childAt finds no child and the window's own
            // cursor is given back if an edge cursor was showing.
            showCursorFor({}, QPointF(-1, -1));
            return false;
        default:
            return false;
    }
}

void MainWindow::showCursorFor(Qt::Edges edges, QPointF pos) {
    if (edges) {
        windowHandle()->setCursor(cursorFor(edges));
        // Remembers that this code set the cursor, so the cursor is restored once when the pointer
        // leaves the band, not on every move.
        edgeCursor_ = true;
    } else if (edgeCursor_) {
        // Give back the cursor of the widget under the pointer.
        const QWidget* under = childAt(pos.toPoint());
        windowHandle()->setCursor(under != nullptr ? under->cursor() : cursor());
        edgeCursor_ = false;
    }
}

}  // namespace cellora
