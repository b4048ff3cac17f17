#include "shell/main_window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "shell/title_bar.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "io/file_formats.h"

namespace cellora {

namespace {

// The text after the last "/" or "\", as messages name a file.
QString baseName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      wb_(std::make_unique<Workbook>()),
      sheet_(wb_->sheets().front()),
      titleBar_(new TitleBar(this)),
      grid_(new GridWidget(this)) {
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(InitialWidth, InitialHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar_);
    column->addWidget(grid_, 1);

    grid_->setWorkbook(wb_.get(), sheet_);
    const QString title = QStringLiteral("Book1 - Cellora");
    setWindowTitle(title);
    titleBar_->setTitle(title);
    setFocusProxy(grid_);

    connect(titleBar_, &TitleBar::minimizeRequested, this, &QWidget::showMinimized);
    connect(titleBar_, &TitleBar::maximizeToggled, this, &MainWindow::toggleMaximized);
    connect(titleBar_, &TitleBar::closeRequested, this, &QWidget::close);

    // The edge band is watched on the native window: it sees the pointer before the title bar
    // and the grid, which cover the whole window.
    winId();
    windowHandle()->installEventFilter(this);
}

MainWindow::~MainWindow() {
    grid_->setWorkbook(nullptr, nullptr);
}

void MainWindow::loadWorkbook(std::unique_ptr<Workbook> wb, int active, const QString& name) {
    const auto& sheets = wb->sheets();
    Sheet* shown = sheets[static_cast<std::size_t>(
        std::clamp(active, 0, static_cast<int>(sheets.size()) - 1))];
    grid_->setWorkbook(wb.get(), shown);
    wb_ = std::move(wb);
    sheet_ = shown;
    const QString title = name + QStringLiteral(" - Cellora");
    setWindowTitle(title);
    titleBar_->setTitle(title);
}

QString MainWindow::openPath(const Host& host, const QString& path) {
    try {
        const std::string bytes = host.read_file(path);
        OpenedBook book = parseFile(bytes, readKindOf(path.toStdString()));
        loadWorkbook(std::move(book.wb), book.active, baseName(path));
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("Sorry, Cellora couldn't open %1.\n\n%2")
            .arg(baseName(path), QString::fromUtf8(e.what()));
    }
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
    resize(std::clamp(InitialWidth, MinimumWidth, std::max(area.width(), MinimumWidth)),
           std::clamp(InitialHeight, MinimumHeight, std::max(area.height(), MinimumHeight)));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) titleBar_->setMaximized(isMaximized());
    QWidget::changeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    titleBar_->setMaximized(isMaximized());
    QWidget::resizeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && handleEdgeEvent(event)) return true;
    return QWidget::eventFilter(watched, event);
}

Qt::Edges MainWindow::edgesAt(QPointF pos) const {
    if (isMaximized() || isFullScreen()) return {};
    Qt::Edges edges;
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
                const QPoint d = mouse->globalPosition().toPoint() - resizeStartGlobal_;
                if (resizing_ & Qt::LeftEdge) {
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
            if (mouse->buttons() == Qt::NoButton)
                showCursorFor(edgesAt(mouse->position()), mouse->position());
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::Edges edges = edgesAt(mouse->position());
            if (mouse->button() != Qt::LeftButton || !edges) return false;
            if (!windowHandle()->startSystemResize(edges)) {
                resizing_ = edges;
                resizeStartGlobal_ = mouse->globalPosition().toPoint();
                resizeStartGeometry_ = geometry();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!resizing_) return false;
            resizing_ = {};
            return true;
        case QEvent::Leave:
            showCursorFor({}, QPointF(-1, -1));
            return false;
        default:
            return false;
    }
}

void MainWindow::showCursorFor(Qt::Edges edges, QPointF pos) {
    if (edges) {
        windowHandle()->setCursor(cursorFor(edges));
        edgeCursor_ = true;
    } else if (edgeCursor_) {
        // Give back the cursor of the widget under the pointer.
        const QWidget* under = childAt(pos.toPoint());
        windowHandle()->setCursor(under != nullptr ? under->cursor() : cursor());
        edgeCursor_ = false;
    }
}

}  // namespace cellora
