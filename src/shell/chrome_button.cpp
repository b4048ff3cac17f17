/*
 * Draws a small chrome button by hand: an icon, or text when there is no icon, over a rounded wash
 * that shows only when the button is checked, hovered or pressed. The surface picks between the
 * bar's colors and the normal UI colors. Round buttons are always drawn as a bordered circle.
 * Setters store their value and repaint. Enter and leave events keep the hover flag the painter
 * reads.
 */
#include "shell/chrome_button.h"

#include <QPainter>

#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

ChromeButton::ChromeButton(const QString& icon, const QString& tip, QSize size, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), size_(size) {
    // NoFocus keeps a click from taking keyboard focus; the tip doubles as the accessible name,
    // and the size is fixed so layouts can't stretch it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tip);
    setAccessibleName(tip);
    setFixedSize(size);
}

void ChromeButton::setIconName(const QString& icon) {
    // An unchanged icon skips the repaint.
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void ChromeButton::setSurface(Surface surface) {
    surface_ = surface;
    update();
}

void ChromeButton::setGlyphSize(int size) {
    glyph_ = size;
    update();
}

void ChromeButton::setFlipped(bool flipped) {
    if (flipped == flipped_) return;
    flipped_ = flipped;
    update();
}

void ChromeButton::setRound(bool round) {
    round_ = round;
    update();
}

void ChromeButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChromeButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChromeButton::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool onBar = surface_ == Surface::Bar;
    const QColor ink = onBar ? ui.barText : ui.text;
    // A disabled button never shows hover or press.
    const bool active = isEnabled() && (hovered_ || isDown());
    // On the bar the wash is the bar's own ink, so it shows on a light bar as on a dark one.
    QColor barPressed = ui.barText;
    barPressed.setAlphaF(0.28);
    QColor wash;
    // Checked wins over hover and press. On the bar, press uses the bar ink at 28% alpha and hover
    // uses barHover.
    if (isChecked()) {
        wash = onBar ? barPressed : ui.pressed;
    } else if (active) {
        wash = onBar ? (isDown() ? barPressed : ui.barHover) : ui.hover;
    }
    // The half-pixel inset puts a 1-pixel pen on pixel centers inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Round buttons always draw a circle with a border, filled with the chrome color when idle,
    // its diameter the shorter side and centered.
    if (round_) {
        p.setPen(QPen(ui.border, 1));
        p.setBrush(wash.isValid() ? wash : ui.chrome);
        const double d = std::min(box.width(), box.height());
        p.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    } else if (wash.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(box, ui.radius, ui.radius);
    }
    // The quick access toolbar's disabled buttons are drawn at 45%, the others' at 40%.
    if (!isEnabled()) p.setOpacity(onBar ? 0.45 : 0.4);
    if (!icon_.isEmpty()) {
        // Flipping rotates 180 degrees about the center.
        if (flipped_) {
            p.translate(width() / 2.0, height() / 2.0);
            p.rotate(180);
            p.translate(-width() / 2.0, -height() / 2.0);
        }
        paintIcon(p, icon_, QRectF(rect()), glyph_, ink);
    } else if (!text().isEmpty()) {
        p.setPen(ink);
        p.setFont(uiFont(ui.fontSize - 1));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

}  // namespace cellora
