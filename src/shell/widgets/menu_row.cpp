/*
 * Draws and drives the three kinds of menu row. An entry row lays out, from the left, a fixed icon
 * place, the label, an optional right-aligned shortcut and an optional submenu arrow, and sizeHint
 * and paintEvent use the same padding constants so the measured and painted layouts agree. The
 * pointer marks a row through pointerIn, reached from enter events or, as a fallback, from moves.
 * A left press followed by a left release inside the same row fires the clicked callback unless
 * the row is disabled. Separators and headings only paint.
 */
#include "shell/widgets/menu_row.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Horizontal layout of an entry, in pixels from the left.
constexpr int PadLeft = 8;
// Both sizeHint and paintEvent use this width: text always starts at PadLeft + IconPlace + IconGap
// = 34 pixels, whether or not the row shows an icon.
constexpr int IconPlace = 18;
constexpr int IconGap = 8;
constexpr int ShortcutGap = 20;  // label to shortcut
constexpr int ArrowPlace = 16;
constexpr int PadRight = 12;
// The pixel size of the heading font, passed to uiFont.
constexpr double HeadingPixels = 11.5;

}  // namespace

MenuRow::MenuRow(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    // Tracking makes mouseMoveEvent arrive without a button held, which the fallback in
    // mouseMoveEvent relies on.
    setMouseTracking(true);
    setFont(uiFont());
    setAccessibleName(look_.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MenuRow::sizeHint() const {
    const QFontMetrics metrics(font());
    // Example: a 60-pixel label gives 8 + 18 + 8 + 60 + 12 = 106; a 40-pixel shortcut adds 20 + 40
    // for 166; a submenu arrow adds 16 for 182. The height is always the fixed Height.
    int width = PadLeft + IconPlace + IconGap + metrics.horizontalAdvance(look_.label) + PadRight;
    if (!look_.shortcut.isEmpty()) width += ShortcutGap + metrics.horizontalAdvance(look_.shortcut);
    if (look_.submenu) width += ArrowPlace;
    return {width, Height};
}

void MenuRow::setHighlighted(bool on) {
    // Repaints only on a real change.
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

void MenuRow::pointerIn() {
    // A disabled row is never marked, but it still reports the entry to its owner.
    if (!look_.disabled) setHighlighted(true);
    if (entered) entered(this);
}

void MenuRow::enterEvent(QEnterEvent* event) {
    pointerIn();
    QWidget::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent* event) {
    // A row whose submenu is open stays marked; the menu clears it when the submenu closes.
    if (!look_.submenu) setHighlighted(false);
    // Forgetting the press means a press, leaving the row, coming back and releasing is not a
    // click.
    pressed_ = false;
    QWidget::leaveEvent(event);
}

void MenuRow::mouseMoveEvent(QMouseEvent* event) {
    // Some platforms deliver no enter event to a row that appeared under a still pointer.
    if (!highlighted_ && !look_.disabled) pointerIn();
    QWidget::mouseMoveEvent(event);
}

void MenuRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    // Accepting keeps the press from reaching the parent widget.
    event->accept();
}

void MenuRow::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left press to have started on this row and the left release to land inside
    // its rectangle.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The callback runs last, after the row's own press state and the event are settled.
    if (click && !look_.disabled && clicked) clicked(this);
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const UiColors& c = uiColors();
    // The whole row, icon and text included, is drawn at 45% opacity when disabled.
    if (look_.disabled) p.setOpacity(0.45);
    if (highlighted_ && !look_.disabled) {
        // The highlight band is inset 3 pixels on each side, and its corner radius is capped at 4
        // even for larger look radii.
        const QRectF band = QRectF(rect()).adjusted(3, 0, -3, 0);
        if (c.radius > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(band, std::min(c.radius, 4), std::min(c.radius, 4));
            p.fillPath(path, c.hover);
        } else {
            p.fillRect(band, c.hover);
        }
    }

    const QRectF iconBox(PadLeft, 0, IconPlace, height());
    if (look_.checked) {
        // A tick takes the icon place instead of the icon, so a checked row never shows both.
        paintIcon(p, QStringLiteral("check"), iconBox, 14, c.text);
    } else if (!look_.icon.isEmpty()) {
        paintIcon(p, look_.icon, iconBox, 16, c.text);
    }

    const int textLeft = PadLeft + IconPlace + IconGap;
    // The right end of the text area. Example: a 200-pixel row without a submenu gives 188.
    const int right = width() - PadRight - (look_.submenu ? ArrowPlace : 0);
    const QFontMetrics metrics(font());
    int labelRight = right;
    if (!look_.shortcut.isEmpty()) {
        const int shortcutWidth = metrics.horizontalAdvance(look_.shortcut);
        p.setPen(c.muted);
        p.drawText(QRect(right - shortcutWidth, 0, shortcutWidth, height()),
                   Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, look_.shortcut);
        // Continuing that example with a 40-pixel shortcut: the shortcut is drawn from 148 to 188,
        // the label ends at 128 and gets 128 - 34 = 94 pixels before it is elided.
        labelRight = right - shortcutWidth - ShortcutGap;
    }
    p.setPen(c.text);
    const QString label =
        metrics.elidedText(look_.label, Qt::ElideRight, std::max(0, labelRight - textLeft));
    p.drawText(QRect(textLeft, 0, std::max(0, labelRight - textLeft), height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);

    if (look_.submenu) {
        // The arrow box begins 4 pixels into the arrow place, so it reaches 4 pixels into the
        // right padding.
        paintIcon(p, QStringLiteral("right"),
                  QRectF(width() - PadRight - ArrowPlace + 4, 0, ArrowPlace, height()), 12, c.text);
    }
}

MenuSeparator::MenuSeparator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed height matches sizeHint: 3 pixels, a 1-pixel line at y = 3, then 3 pixels.
    setFixedHeight(7);
}

void MenuSeparator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, 3, width(), 1), uiColors().softBorder);
}

MenuHeading::MenuHeading(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setFont(uiFont(HeadingPixels, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize MenuHeading::sizeHint() const {
    const QFontMetrics metrics(font());
    // The width is the text plus PadLeft on both sides; the height is the font height plus 10.
    return {PadLeft * 2 + metrics.horizontalAdvance(text_), metrics.height() + 10};
}

void MenuHeading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(uiColors().muted);
    // The top inset of 2 with none at the bottom centres the text a pixel below the middle of the
    // row.
    p.drawText(rect().adjusted(PadLeft, 2, -PadLeft, 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_);
}

}  // namespace cellora
