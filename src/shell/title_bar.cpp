/*
 * Draws and drives the window's own title bar. WindowButton paints a hover or pressed wash behind
 * a resource glyph tinted with the bar's text colour, and picture() renders those SVGs into the
 * shared pixmap cache. TitleBar lays out one row: a left margin for the painted mark, the three
 * quick access buttons, a stretch, the search box and the window buttons. It turns their clicks
 * into its signals, paints the bar fill and the elided title, and moves the window when the bar
 * itself is dragged.
 */
#include "shell/title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWindow>
#include <algorithm>

#include "appearance/gradient_fill.h"
#include "shell/chrome_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

const QColor CloseHover(0xc4, 0x2b, 0x1c);
const QColor ClosePressed(0xa3, 0x24, 0x18);
constexpr int GlyphSize = 16;

// A picture from the resources at `size` logical pixels for the device pixel ratio. With a
// colour, the picture is used as a mask and filled with it, so one black drawing serves any bar.
QPixmap picture(const QString& resource, int size, qreal dpr, QColor tint = {}) {
    // The key holds every input that changes the pixels: resource, size, ratio and tint with its
    // alpha. The same glyph at another scale or on another bar colour therefore gets its own
    // entry, and an untinted picture ends with an empty last part.
    const QString key = QStringLiteral("cellora%1/%2/%3/%4")
                            .arg(resource)
                            .arg(size)
                            .arg(dpr)
                            .arg(tint.isValid() ? tint.name(QColor::HexArgb) : QString());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    // Rendered in device pixels and then given the ratio, so at size 16 and ratio 1.5 the image is
    // 24 × 24 but still draws as 16 logical pixels.
    const int device = qRound(size * dpr);
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QSvgRenderer(resource).render(&p, QRectF(0, 0, device, device));
        if (tint.isValid()) {
            // SourceIn keeps the drawing's alpha and replaces its colour, so the transparent
            // background stays transparent and only the strokes take the tint.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), tint);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Restore has a glyph of its own, which setKind swaps in while the window is maximised.
QString glyphOf(WindowButton::Kind kind) {
    switch (kind) {
        case WindowButton::Kind::Minimize:
            return QStringLiteral(":/icons/minimize.svg");
        case WindowButton::Kind::Maximize:
            return QStringLiteral(":/icons/maximize.svg");
        case WindowButton::Kind::Restore:
            return QStringLiteral(":/icons/restore.svg");
        case WindowButton::Kind::Close:
            return QStringLiteral(":/icons/close.svg");
    }
    return {};
}

QString tipOf(WindowButton::Kind kind) {
    switch (kind) {
        case WindowButton::Kind::Minimize:
            return QStringLiteral("Minimize");
        case WindowButton::Kind::Maximize:
            return QStringLiteral("Maximize");
        case WindowButton::Kind::Restore:
            return QStringLiteral("Restore Down");
        case WindowButton::Kind::Close:
            return QStringLiteral("Close");
    }
    return {};
}

}  // namespace

WindowButton::WindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    // Without focus, clicking a window button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tipOf(kind));
    setAccessibleName(tipOf(kind));
    // Fixed at sizeHint, ButtonWidth × Height, so the row layout never stretches or squeezes a
    // button.
    setFixedSize(sizeHint());
}

void WindowButton::setKind(Kind kind) {
    // The same kind returns early and skips a repaint; otherwise the tip, the accessible name and
    // the glyph all follow the new kind.
    if (kind == kind_) return;
    kind_ = kind;
    setToolTip(tipOf(kind));
    setAccessibleName(tipOf(kind));
    update();
}

QSize WindowButton::sizeHint() const {
    return {TitleBar::ButtonWidth, TitleBar::Height};
}

void WindowButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown();
    // Close uses its own pair of colours. The other buttons lay the bar's text colour over the bar
    // at 25% opacity when pressed and 15% when hovered, so the wash suits a light or a dark bar
    // alike.
    if (kind_ == Kind::Close && (hovered_ || down)) {
        p.fillRect(rect(), down ? ClosePressed : CloseHover);
    } else if (hovered_ || down) {
        QColor wash = uiColors().barText;
        wash.setAlphaF(down ? 0.25f : 0.15f);
        p.fillRect(rect(), wash);
    }
    const QPixmap glyph =
        picture(glyphOf(kind_), GlyphSize, devicePixelRatioF(), uiColors().barText);
    // Centred by integer division: on a 46 × 32 button the 16-pixel glyph sits at (15, 8).
    p.drawPixmap((width() - GlyphSize) / 2, (height() - GlyphSize) / 2, glyph);
}

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent),
      minimize_(new WindowButton(WindowButton::Kind::Minimize, this)),
      maximize_(new WindowButton(WindowButton::Kind::Maximize, this)),
      close_(new WindowButton(WindowButton::Kind::Close, this)) {
    setFixedHeight(Height);
    setFont(uiFont(12));

    const QSize qat(QatButtonWidth, 26);
    save_ = new ChromeButton(QStringLiteral("save"), QStringLiteral("Save"), qat, this);
    undo_ = new ChromeButton(QStringLiteral("undo"), QStringLiteral("Undo"), qat, this);
    redo_ = new ChromeButton(QStringLiteral("redo"), QStringLiteral("Redo"), qat, this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setFixedSize(SearchWidth, 24);
    search_->setClearButtonEnabled(true);

    auto* row = new QHBoxLayout(this);
    // The left margin, 10 + 18 + 8 = 36 pixels, keeps the row clear of the mark that paintEvent
    // draws at x = 10.
    row->setContentsMargins(10 + MarkSize + 8, 0, 0, 0);
    row->setSpacing(0);
    for (ChromeButton* b : {save_, undo_, redo_}) {
        b->setSurface(ChromeButton::Surface::Bar);
        row->addWidget(b);
    }
    // The stretch pushes the search box and the window buttons to the right edge. The title is not
    // a widget; it is painted into titleRoom.
    row->addStretch(1);
    row->addWidget(search_);
    row->addSpacing(12);
    row->addWidget(minimize_);
    row->addWidget(maximize_);
    row->addWidget(close_);

    connect(minimize_, &QAbstractButton::clicked, this, &TitleBar::minimizeRequested);
    connect(maximize_, &QAbstractButton::clicked, this, &TitleBar::maximizeToggled);
    connect(close_, &QAbstractButton::clicked, this, &TitleBar::closeRequested);
    // The quick access buttons only emit an id, and whatever connects to commandRequested decides
    // what it does.
    connect(save_, &QAbstractButton::clicked, this, [this] { emit commandRequested("save"); });
    connect(undo_, &QAbstractButton::clicked, this, [this] { emit commandRequested("undo"); });
    connect(redo_, &QAbstractButton::clicked, this, [this] { emit commandRequested("redo"); });
}

void TitleBar::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    update();
}

void TitleBar::setMaximized(bool maximized) {
    maximize_->setKind(maximized ? WindowButton::Kind::Restore : WindowButton::Kind::Maximize);
}

QRect TitleBar::titleRoom() const {
    // The larger of the two sides is reserved on both sides, so the title centres on the whole
    // bar. At width 1200 the search box starts at 1200 − 138 − 12 − 220 = 830, which makes right =
    // 382. That beats left = 113 + 12 = 125, so the room runs from x = 382 and is 436 wide.
    const int left = redo_->geometry().right() + 12;
    const int right = width() - search_->geometry().left() + 12;
    const int reserved = std::max(left, right);
    // The width is clamped at zero when the bar is narrower than twice the reservation; paintEvent
    // then draws no title.
    return QRect(reserved, 0, std::max(0, width() - 2 * reserved), Height);
}

void TitleBar::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    // Over a wallpaper the bar is see-through: its colours carry their opacity.
    if (ui.barGradTo.isValid()) {
        p.fillRect(rect(), angledGradient(rect(), ui.barGradAngle, ui.bar, ui.barGradTo));
    } else {
        p.fillRect(rect(), ui.bar);
    }
    // The mark has no tint, so it keeps its own colours on any bar.
    p.drawPixmap(10, (Height - MarkSize) / 2,
                 picture(QStringLiteral(":/icons/cellora.svg"), MarkSize, devicePixelRatioF()));
    const QRect room = titleRoom();
    if (room.width() <= 0) return;
    p.setPen(ui.barText);
    p.drawText(room, Qt::AlignCenter,
               fontMetrics().elidedText(title_, Qt::ElideRight, room.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag; other buttons go to the base class.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    movingByHand_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    // The window's position at the press is stored too, so a hand move is the pointer's total
    // offset from the press, not a sum of small steps.
    windowAtPress_ = window()->pos();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPoint global = event->globalPosition().toPoint();
    if (movingByHand_) {
        window()->move(windowAtPress_ + global - pressGlobal_);
        return;
    }
    // Below the platform's drag distance nothing happens, so a plain click or the first press of a
    // double click does not start a move.
    if ((global - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
    QWindow* handle = window()->windowHandle();
    // When the system move starts, it takes over until release. When it returns false, the code
    // falls back to moving by hand.
    if (handle != nullptr && handle->startSystemMove()) {
        pressed_ = false;  // the window manager has the pointer until the button is released
        return;
    }
    // Platforms without a system move: follow the pointer, from an unmaximised window.
    if (window()->isMaximized()) return;
    movingByHand_ = true;
    window()->move(windowAtPress_ + global - pressGlobal_);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    movingByHand_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Clearing the press stops movement after a double click from being taken as a drag.
    pressed_ = false;
    emit maximizeToggled();
}

}  // namespace cellora
