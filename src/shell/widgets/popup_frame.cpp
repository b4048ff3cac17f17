/*
 * Implements the floating frame, its drop shadow and the per-window menu stack. A PopupFrame stays
 * a hidden child of the top-level window until openAt sizes it, places it and attaches a
 * DropShadow sibling. The shadow tracks the frame's geometry, visibility and stacking through an
 * event filter. MenuLayer, found again by object name as a child of the window, holds the open
 * frames as guarded pointers. The first push records the focused widget and installs an
 * application-wide event filter. Closing the last frame removes that filter and may restore the
 * focus, and frames deleted elsewhere drop out of frames() as their pointers become null.
 */
#include "shell/widgets/popup_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "shell/widgets/menu.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int ShadowSpread = 8;  // how far the shadow reaches past the frame
constexpr int ShadowDrop = 2;    // the shadow sits a little lower than the frame

}  // namespace

// --- DropShadow ----------------------------------------------------------------------------

DropShadow::DropShadow(QWidget* target) : QWidget(target->parentWidget()), target_(target) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a system background, only the painted rings show and the widgets below stay visible
    // around them.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // The shadow deletes itself when its target is destroyed.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    // Syncs the shadow with the target immediately, before any target event arrives.
    follow();
}

void DropShadow::attach(QWidget* target) {
    // A target without a parent has no sibling space to hold a shadow, so it gets none.
    if (target->parentWidget() == nullptr) return;
    // The shadow is not stored: its parent, the target's parent, owns it.
    new DropShadow(target);
}

void DropShadow::follow() {
    if (target_ == nullptr) return;
    // Example: a frame at (100, 50) sized 200 by 120 gets a shadow at (92, 44) sized 216 by 136,
    // reaching 8 pixels above the frame and 10 below it.
    setGeometry(target_->geometry().adjusted(-ShadowSpread, -ShadowSpread + ShadowDrop,
                                             ShadowSpread, ShadowSpread + ShadowDrop));
    setVisible(target_->isVisible());
    // Restacking on every sync keeps the shadow directly under its target, even after the target
    // is raised.
    stackUnder(target_);
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            // ZOrderChange covers raise and lower, so the shadow follows the target's stacking.
            case QEvent::ZOrderChange:
                follow();
                break;
            default:
                break;
        }
    }
    // The filter only observes and never consumes the target's events.
    return QWidget::eventFilter(watched, event);
}

void DropShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor shadow = uiColors().shadow;
    const int radius = uiColors().radius;
    // Nested rounded rectangles fading outwards approximate a blur at no cost.
    const QRectF core = QRectF(rect()).adjusted(ShadowSpread, ShadowSpread - ShadowDrop,
                                                -ShadowSpread, -ShadowSpread - ShadowDrop);
    for (int i = ShadowSpread; i >= 1; --i) {
        QColor ring = shadow;
        // The rings are drawn from the outermost to the innermost and overlap, so the alpha builds
        // up towards the centre. The outermost ring (i = 8) uses 1/9 squared over 3 of the shadow
        // alpha, and the innermost (i = 1) uses (8/9)² / 3, about 0.26.
        const double fade = 1.0 - static_cast<double>(i) / (ShadowSpread + 1);
        ring.setAlphaF(static_cast<float>(shadow.alphaF() * fade * fade / 3.0));
        p.setBrush(ring);
        // Each ring is shifted 2 pixels down from the core, so the outermost ring exactly fills
        // the shadow widget.
        const QRectF r = core.adjusted(-i, -i + ShadowDrop, i, i + ShadowDrop);
        p.drawRoundedRect(r, radius + i, radius + i);
    }
}

// --- PopupFrame ----------------------------------------------------------------------------

PopupFrame::PopupFrame(QWidget* window, int depth) : QWidget(window->window()), depth_(depth) {
    // The background is left to paintEvent, which draws the panel.
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::NoFocus);
    // Nothing under a menu should see its context-menu requests (the platform's included).
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFont(uiFont());
    setPalette(uiPalette());
    // The frame starts hidden, and it is parented to the top-level window of the widget given, so
    // openAt positions are in that window's coordinates.
    hide();
}

void PopupFrame::openAt(QPoint at, std::optional<int> parentItemLeft) {
    QWidget* window = parentWidget();
    // Activating the layout first makes sizeHint reflect the current content.
    if (layout() != nullptr) layout()->activate();
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    // Example: in a 300-pixel-high window, a 400-pixel hint becomes 280; in a 50-pixel window, the
    // height is max(40, 30) = 40.
    size.setHeight(std::min(size.height(), std::max(40, window->height() - 20)));
    resize(size);
    move(menuPosition(at, size, window->size(), parentItemLeft));
    // A new shadow is attached on each open.
    DropShadow::attach(this);
    show();
    // Raising puts the frame above its siblings; the shadow then restacks itself beneath it
    // through the ZOrderChange event.
    raise();
}

void PopupFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPanel(p, rect());
}

// --- MenuLayer -----------------------------------------------------------------------------

MenuLayer::MenuLayer(QWidget* window) : QObject(window), window_(window) {
    // of() finds the layer again by this name.
    setObjectName(QStringLiteral("cellora-menu-layer"));
}

MenuLayer* MenuLayer::of(const QWidget* widget, bool create) {
    if (widget == nullptr) return nullptr;
    QWidget* window = widget->window();
    // Only direct children are searched: each top-level window has one layer.
    auto* layer = window->findChild<MenuLayer*>(QStringLiteral("cellora-menu-layer"),
                                                Qt::FindDirectChildrenOnly);
    if (layer == nullptr && create) layer = new MenuLayer(window);
    return layer;
}

void MenuLayer::push(PopupFrame* frame) {
    // Only the first frame of an empty stack records the focus that is restored later.
    if (frames().empty()) focusBefore_ = QApplication::focusWidget();
    frames_.emplace_back(frame);
    // The application filter is installed once, however many frames are pushed.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

std::vector<PopupFrame*> MenuLayer::frames() const {
    std::vector<PopupFrame*> open;
    for (const auto& frame : frames_) {
        // Frames already deleted elsewhere are skipped.
        if (frame != nullptr) open.push_back(frame);
    }
    return open;
}

void MenuLayer::closeFrom(int depth) {
    std::vector<PopupFrame*> closing;
    std::vector<QPointer<PopupFrame>> kept;
    for (const auto& frame : frames_) {
        if (frame == nullptr) continue;
        // Example: closeFrom(1) keeps the top menu and closes all of its submenus.
        if (frame->depth() >= depth) {
            closing.push_back(frame);
        } else {
            kept.push_back(frame);
        }
    }
    frames_ = std::move(kept);
    // Focus inside a closing menu (a search field, say) goes back to where it was before.
    QWidget* focus = QApplication::focusWidget();
    bool focusLost = false;
    for (PopupFrame* frame : closing) {
        // The focus is checked before hiding, because hiding a frame that holds the focus moves
        // the focus out of it.
        if (focus != nullptr && frame->isAncestorOf(focus)) focusLost = true;
        frame->hide();
        // deleteLater defers destruction to the event loop, so a frame whose own event led to the
        // close is not destroyed while that event is being handled.
        frame->deleteLater();
    }
    if (frames_.empty()) {
        if (filtering_) qApp->removeEventFilter(this);
        filtering_ = false;
        // The focus is restored only when the whole stack has closed and the focus was inside a
        // closing frame; otherwise it stays where it is.
        if (focusLost && focusBefore_ != nullptr) focusBefore_->setFocus(Qt::PopupFocusReason);
    }
}

bool MenuLayer::inWindow(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    // Events of widgets in other windows are ignored.
    return widget != nullptr && widget->window() == window_;
}

bool MenuLayer::insideMenu(QPointF global) const {
    for (PopupFrame* frame : frames()) {
        // Each frame is tested in global coordinates; its shadow does not count as inside.
        if (QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()).contains(global.toPoint()))
            return true;
    }
    return false;
}

bool MenuLayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (inWindow(watched) &&
                !insideMenu(static_cast<QMouseEvent*>(event)->globalPosition()))
                closeAll();
            // Returning false lets the press that closed the menus still reach the widget under
            // it.
            return false;
        case QEvent::ShortcutOverride:
            // Escape belongs to the menus while they are open, not to any shortcut.
            if (inWindow(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                event->accept();
                // Accepting and consuming the override keeps Escape from firing a shortcut, so it
                // arrives as a plain key press.
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (inWindow(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Escape closes the whole stack, not only the deepest submenu.
                closeAll();
                return true;
            }
            return false;
        case QEvent::ContextMenu: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget == nullptr || !inWindow(watched)) return false;
            for (PopupFrame* frame : frames()) {
                // A context-menu request inside any frame is swallowed; requests elsewhere in the
                // window pass through.
                if (frame == widget || frame->isAncestorOf(widget)) return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace cellora
