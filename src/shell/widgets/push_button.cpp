/*
 * Two hand-painted buttons. PushButton keeps QPushButton's behaviour, but it sizes itself from its
 * label with fixed minimums and paints its own box. At each paint it picks fill, border and text
 * colour from the current interface colours, so a change of look shows at the next repaint;
 * primary_ selects the accent scheme. CloseButton tracks the pointer itself through its enter and
 * leave events and paints a red ground behind the cross while hovered or pressed.
 */
#include "shell/widgets/push_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Floors for sizeHint. TextPadding is added on each side of the label's width.
constexpr int MinWidth = 76;
constexpr int MinHeight = 26;
constexpr int TextPadding = 14;
const QColor CloseRed(0xc4, 0x2b, 0x1c);

}  // namespace

PushButton::PushButton(const QString& label, bool primary, QWidget* parent)
    : QPushButton(label, parent), primary_(primary) {
    setFont(uiFont());
    // Without this, QPushButton in a dialog would make the button the default whenever it takes
    // focus.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // Hover enter and leave then repaint the widget, so underMouse() in paintEvent is current.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PushButton::sizeHint() const {
    // A label 40 pixels wide wants 68 and gets 76; one 100 pixels wide gets 128. The height is
    // always 26.
    const int wanted = fontMetrics().horizontalAdvance(text()) + 2 * TextPadding;
    return {std::max(MinWidth, wanted), MinHeight};
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    // Only a bare Enter counts, with the keypad flag masked out so both Enter keys work; Enter
    // with Shift or Ctrl goes on to QPushButton.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Accepting the event keeps it from travelling on to the parent widget.
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PushButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const UiColors& c = uiColors();
    // Antialiasing only for rounded corners, so square looks keep sharp one-pixel edges.
    p.setRenderHint(QPainter::Antialiasing, c.radius > 0);
    // A disabled button is painted in its normal colours at 45% opacity, and hot needs isEnabled,
    // so it never shows hover.
    if (!isEnabled()) p.setOpacity(0.45);
    const bool hot = underMouse() && isEnabled();
    QColor fill, line, ink;
    if (primary_) {
        fill = isDown() || hot ? c.accentDark : c.accent;
        line = c.accentDark;
        ink = c.onAccent;
    } else {
        fill = isDown() ? c.pressed : hot ? c.hover : c.chrome;
        line = c.border;
        ink = c.text;
    }
    // Focus shows only in the border colour. A primary button uses the text colour because its
    // border is already accent-dark.
    if (hasFocus()) line = primary_ ? c.text : c.accent;
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the border stays inside
    // rect().
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(line);
    p.setBrush(fill);
    if (c.radius > 0) {
        p.drawRoundedRect(box, c.radius, c.radius);
    } else {
        p.drawRect(box);
    }
    p.setPen(ink);
    // The label keeps a 4-pixel margin each side and is cut with a trailing ellipsis when wider
    // than width() - 8.
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
}

CloseButton::CloseButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Close"));
    setAccessibleName(QStringLiteral("Close"));
    setFixedSize(Size, Size);
}

void CloseButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Hover comes from hovered_, set by the enter and leave handlers, rather than from
    // underMouse().
    const bool red = hovered_ || isDown();
    if (red) {
        const int radius = uiColors().radius;
        if (radius > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // The corner radius is capped at 6 whatever the look's radius.
            path.addRoundedRect(QRectF(rect()), std::min(radius, 6), std::min(radius, 6));
            p.fillPath(path, CloseRed);
        } else {
            p.fillRect(rect(), CloseRed);
        }
    }
    // The cross is white over the red ground, otherwise in the interface text colour.
    paintIcon(p, QStringLiteral("close"), rect(), 16, red ? QColor(Qt::white) : uiColors().text);
}

}  // namespace cellora
