/*
 * Shows a custom tooltip box for watched controls. RibbonTips filters each control's events: Enter
 * starts a single-shot timer, and when it fires the shared TipBox is sized, placed under the
 * control and shown. Leave, a mouse press or hiding of that same control stops the timer and hides
 * the box. The platform's ToolTip events are swallowed.
 */
#include "shell/ribbon/ribbon_tip.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int Pad = 8;
constexpr int Gap = 4;  // between the title and the description

QFont titleFont() {
    return uiFont(12, QFont::Bold);
}

QFont bodyFont() {
    return uiFont(12);
}

QString shortcutText(const RibbonTip& tip) {
    return tip.shortcut.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tip.shortcut);
}

constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

// Ignoring the mouse keeps the box, which lies over the window, from taking the pointer and
// causing a Leave on the control beneath it.
TipBox::TipBox(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// The width is the title plus shortcut, or the wrapped description if wider, capped at the inner
// width. With MaxWidth 260 the inner width is 244, so a long description gives a 260-pixel box.
// The 10000-pixel height lets the text wrap without clipping.
QSize TipBox::layoutFor(const RibbonTip& tip) const {
    const int inner = MaxWidth - 2 * Pad;
    const QFontMetrics title(titleFont()), body(bodyFont());
    const int titleWidth =
        title.horizontalAdvance(tip.title) + body.horizontalAdvance(shortcutText(tip));
    int width = std::min(inner, titleWidth);
    int height = title.height();
    if (!tip.text.isEmpty()) {
        const QRect r = body.boundingRect(QRect(0, 0, inner, 10000), textFlags, tip.text);
        width = std::max(width, std::min(inner, r.width()));
        height += Gap + r.height();
    }
    return {width + 2 * Pad, height + 2 * Pad};
}

void TipBox::setTip(const RibbonTip& tip) {
    tip_ = tip;
    resize(layoutFor(tip));
    update();
}

void TipBox::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.panel);
    p.setPen(ui.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics title(titleFont());
    const int inner = width() - 2 * Pad;
    p.setFont(titleFont());
    p.setPen(ui.text);
    // The title is elided to fit; the shortcut is drawn after it only while room remains.
    const QString titleText = title.elidedText(tip_.title, Qt::ElideRight, inner);
    p.drawText(QRect(Pad, Pad, inner, title.height()), Qt::AlignLeft | Qt::AlignVCenter, titleText);
    const int after = Pad + title.horizontalAdvance(titleText);
    if (!tip_.shortcut.isEmpty() && after < width() - Pad) {
        p.setFont(bodyFont());
        p.setPen(ui.muted);
        p.drawText(QRect(after, Pad, width() - Pad - after, title.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shortcutText(tip_));
    }
    if (!tip_.text.isEmpty()) {
        p.setFont(bodyFont());
        p.setPen(ui.text);
        p.drawText(QRect(Pad, Pad + title.height() + Gap, inner, height()), textFlags, tip_.text);
    }
}

RibbonTips::RibbonTips(QWidget* window)
    : QObject(window), window_(window), box_(new TipBox(window)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(DelayMs);
    // target_ is a QPointer, so a control destroyed during the wait reads as null here and nothing
    // is shown.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (target_ && target_->isVisible()) showFor(target_);
    });
}

void RibbonTips::watch(QWidget* control, const RibbonTip& tip) {
    tips_.insert(control, tip);
    control->installEventFilter(this);
    // Dropping the entry on destruction keeps dead pointers out of the hash.
    connect(control, &QObject::destroyed, this, [this, control] { tips_.remove(control); });
}

void RibbonTips::watchToolTip(QWidget* control) {
    control->installEventFilter(this);
}

bool RibbonTips::pending() const {
    return timer_->isActive();
}

QPoint RibbonTips::placeFor(const QRect& control, int windowWidth) {
    // For example, a window 1000 wide and a control at x 900 gives x 730; a control at x 2 gives
    // 4. QRect::bottom() is one pixel above the edge, hence the +1.
    const int x = std::max(4, std::min(control.left(), windowWidth - 270));
    return {x, control.bottom() + 1 + 6};
}

void RibbonTips::showFor(QWidget* control) {
    // Controls from watchToolTip have no entry, so the title falls back to their current
    // toolTip(); with neither there is nothing to show.
    RibbonTip tip = tips_.value(control);
    if (tip.title.isEmpty()) tip.title = control->toolTip();
    if (tip.title.isEmpty()) return;
    box_->setTip(tip);
    const QRect where(control->mapTo(window_, QPoint(0, 0)), control->size());
    box_->move(placeFor(where, window_->width()));
    box_->show();
    box_->raise();
}

void RibbonTips::hide() {
    timer_->stop();
    box_->hide();
    target_.clear();
}

bool RibbonTips::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Enter:
            // Entering any watched control hides the box and restarts the wait for it.
            box_->hide();
            target_ = control;
            timer_->start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Hide:
            // Only the current target's events hide the box, so a late Leave from the previous
            // control does not cancel the new wait.
            if (control == target_) hide();
            break;
        case QEvent::ToolTip:
            // The box stands in for the platform's tooltip.
            return true;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cellora
