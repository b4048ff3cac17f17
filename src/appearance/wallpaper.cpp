/*
 * Draws the window's wallpaper layer and keeps its animation running only when it should. apply()
 * stores a look, marks the cached base stale and rebuilds the animation only when a key of its
 * animation settings changes. rebuild() creates the frame function over a small surface, and
 * updateRunState() starts or stops the frame timer from the window's state, the motion preference
 * and whether a frame function exists. tick() advances the animation time, steps the frame and
 * asks for repaints of only what changed. paintEvent() copies the cached base, then stretches the
 * surface over the exposed part. paintWallpaperBase() and wallpaperStill() draw the same picture
 * without a widget.
 */
#include "appearance/wallpaper.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "appearance/colors.h"
#include "appearance/gradient_fill.h"
#include "appearance/reduced_motion.h"
#include "appearance/textures.h"

namespace cellora {

Wallpaper::Wallpaper(QWidget* window)
    : QWidget(window),
      window_(window),
      frameTimer_(new QTimer(this)),
      resizeTimer_(new QTimer(this)) {
    // The layer takes no mouse input, and Qt skips clearing behind it since it paints every pixel
    // it covers; it stays hidden until apply() gets a decorated look.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    lower();
    hide();
    frameTimer_->setTimerType(Qt::PreciseTimer);
    connect(frameTimer_, &QTimer::timeout, this, &Wallpaper::tick);
    // Single-shot, so each resize restarts the wait and only the last of a run of resizes triggers
    // a rebuild.
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(RebuildAfterResizeMs);
    connect(resizeTimer_, &QTimer::timeout, this, &Wallpaper::rebuild);
    // The filter is how resizes, showing, minimising and focus changes of the window reach this
    // layer.
    window->installEventFilter(this);
    connect(&MotionPreference::instance(), &MotionPreference::changed, this,
            &Wallpaper::updateRunState);
    clock_.start();
}

bool Wallpaper::systemReducedMotion() {
    return MotionPreference::instance().reduced();
}

bool Wallpaper::reducedMotion() const {
    // A set override wins whether it is true or false; only an empty one defers to the system.
    return reducedOverride_ ? *reducedOverride_ : systemReducedMotion();
}

void Wallpaper::overrideReducedMotion(std::optional<bool> reduced) {
    // Passing std::nullopt makes reducedMotion() follow the system again.
    reducedOverride_ = reduced;
    updateRunState();
}

void Wallpaper::setFrozen(bool frozen) {
    // The timer keeps running while frozen, and tick() still moves lastFrameMs_ forward, so
    // unfreezing does not bring one large step.
    frozen_ = frozen;
}

bool Wallpaper::running() const {
    return frameTimer_->isActive();
}

int Wallpaper::texturePixels() const {
    const TextureKind* kind = findTexture(look_.texture.id);
    // The tile is scaled by the look's percentage: a 64-pixel tile at scale 150 gives 96 pixels.
    return kind ? int(std::lround(kind->tile * look_.texture.scale / 100)) : 0;
}

double Wallpaper::textureOpacity() const {
    // Strength is a percentage mapped so that full strength, 100, gives an opacity of 0.55.
    return findTexture(look_.texture.id) ? look_.texture.strength / 100 * 0.55 : 0;
}

void Wallpaper::apply(const Look& look, const QImage& picture) {
    look_ = look;
    picture_ = picture;
    // The base is marked stale on every apply, since it depends on more than the key covers, such
    // as the picture, the texture and the gradient's angle.
    baseDirty_ = true;
    setVisible(isDecorated(look));
    // Only settings the built frame function depends on make up the key. A change to anything
    // else, such as speed, keeps the running animation and its time.
    const QString key = QStringList{look.anim.id,      QString::number(look.anim.amount),
                                    look.anim.quality, look.c.accent,
                                    look.c.bar,        look.wall.a,
                                    look.wall.b,       look.wall.mode}
                            .join(u'|');
    if (key != key_) {
        key_ = key;
        rebuild();
    } else {
        updateRunState();
    }
    // The whole layer is repainted so that a new base shows even when nothing was rebuilt.
    update();
}

void Wallpaper::rebuild() {
    const AnimationKind* kind = findAnimation(look_.anim.id);
    // With no frame function and no surface, paintEvent() draws the base alone, and
    // updateRunState() stops the timer.
    if (!isDecorated(look_) || !kind) {
        frame_ = nullptr;
        surface_ = QImage();
        updateRunState();
        return;
    }
    // The surface size follows the window size, which is why a resize ends in a rebuild.
    const QSize size = surfaceSizeFor(window_->size(), look_.anim.quality);
    surface_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    surface_.fill(Qt::transparent);
    frame_ =
        kind->build(size.width(), size.height(), animationColors(look_), look_.anim.amount / 100);
    // t_ is not reset, so time carries on across rebuilds. This first step, a nominal 16 ms, fills
    // the surface before the timer's first tick.
    frame_(surface_, t_, 0.016);
    update();
    updateRunState();
}

void Wallpaper::updateRunState() {
    const bool shown = window_->isVisible() && !window_->isMinimized();
    const bool focused = !look_.anim.pauseUnfocused || window_->isActiveWindow();
    // isVisibleTo() is false while the layer is hidden for an undecorated look. Every condition
    // must hold for frames to come.
    const bool run = frame_ && isVisibleTo(window_) && shown && !reducedMotion() && focused;
    // Returning when nothing changes leaves a running timer and its lastFrameMs_ undisturbed.
    if (run == running()) return;
    if (run) {
        // The interval is whole milliseconds: 60 fps gives 16 ms.
        frameTimer_->start(int(1000 / qualityLevel(look_.anim.quality).fps));
        // The first tick after a start measures from now, not from when frames stopped.
        lastFrameMs_ = clock_.elapsed();
    } else {
        frameTimer_->stop();
    }
}

void Wallpaper::tick() {
    const qint64 now = clock_.elapsed();
    // A timer may fire a little early; a frame comes no sooner than the rate allows.
    if (now - lastFrameMs_ < 1000.0 / qualityLevel(look_.anim.quality).fps - 2) return;
    // After a stall, for example 2 s, the step is capped at 100 ms.
    const qint64 elapsed = std::min<qint64>(now - lastFrameMs_, MaxStepMs);
    lastFrameMs_ = now;
    if (frozen_ || !frame_) return;
    // Speed is a percentage of real time: 16 ms at speed 50 gives dt = 0.008.
    const double dt = elapsed / 1000.0 * look_.anim.speed / 100;
    t_ += dt;
    const QRect changed = frame_(surface_, t_, dt);
    ++frames_;
    // Only the window pixels over the part of the surface the frame changed are repainted, with
    // two to spare for the smoothing of the stretch, which blends neighbouring surface pixels.
    const double sx = double(width()) / surface_.width(), sy = double(height()) / surface_.height();
    const QRect area =
        QRectF(changed.x() * sx, changed.y() * sy, changed.width() * sx, changed.height() * sy)
            .toAlignedRect()
            .adjusted(-2, -2, 2, 2) &
        rect();
    // unshown_ collects every changed area until a frame repaints the toolbars too.
    unshown_ |= area;
    // Everything above the wallpaper is see-through, so a frame repaints every widget over the
    // part it updates, and the toolbars' many controls cost most of a frame. Where the toolbars
    // let at most 30% of the wallpaper through, they follow it at a quarter of the rate, with
    // what changed since they last did; the sheet, where it shows most, follows every frame.
    const QRect sheet = sheetArea_ ? sheetArea_() : QRect();
    // frames_ was already counted, so frames 1, 5, 9 and so on repaint everything changed since
    // the last full frame, while frames 2 to 4 repaint only the sheet. Without a valid sheet area,
    // or below 70% opacity, every frame is full.
    if (sheet.isValid() && look_.uiAlpha >= 70 && frames_ % ToolbarFrameStep != 1) {
        // The part of the area outside the sheet stays in unshown_ for the next full frame.
        update(area & sheet);
    } else {
        ++fullFrames_;
        update(unshown_);
        unshown_ = QRect();
    }
}

bool Wallpaper::eventFilter(QObject* watched, QEvent* event) {
    // Events of other watched objects go straight to the base class.
    if (watched != window_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Resize:
            setGeometry(window_->rect());
            baseDirty_ = true;
            // The old surface stays stretched over the new size until the single-shot timer fires
            // 180 ms after the last resize.
            if (frame_) resizeTimer_->start();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        // Each of these can change whether the window is shown, minimised or active, all of which
        // updateRunState() checks.
        case QEvent::WindowStateChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            updateRunState();
            break;
        default:
            break;
    }
    // The filter never consumes an event, so the window still handles all of them itself.
    return QWidget::eventFilter(watched, event);
}

void Wallpaper::drawBase() {
    const double dpr = devicePixelRatioF();
    // The pixmap is made at the device pixel ratio so the base stays sharp on high-density
    // screens, while painting uses logical coordinates.
    base_ = QPixmap(size() * dpr);
    base_.setDevicePixelRatio(dpr);
    QPainter p(&base_);
    paintWallpaperBase(p, rect(), look_, picture_);
    baseDirty_ = false;
}

void Wallpaper::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect exposed = event->rect();
    // An animation with a backdrop of its own covers the base entirely.
    const AnimationKind* kind = findAnimation(look_.anim.id);
    // When the animation kind is opaque and a surface exists, the base is neither drawn nor
    // regenerated.
    const bool covered = frame_ && !surface_.isNull() && kind && kind->opaque;
    if (!covered) {
        // A size or pixel-ratio change, such as moving to another screen, also forces a redraw,
        // even without a resize event.
        if (baseDirty_ || base_.size() != size() * devicePixelRatioF()) drawBase();
        // The source rectangle is in pixmap pixels: exposed (10,10,100,50) at ratio 2 reads
        // (20,20,200,100).
        p.drawPixmap(exposed, base_,
                     QRectF(exposed.topLeft() * base_.devicePixelRatio(),
                            exposed.size() * base_.devicePixelRatio())
                         .toRect());
    }
    if (!frame_ || surface_.isNull()) return;
    // Only the exposed part of the surface, stretched over the window like the whole, in bands
    // (see PaintBandRows).
    const double sx = double(surface_.width()) / width(), sy = double(surface_.height()) / height();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each band is the same stretch clipped, so the bands meet without a seam.
    const QRectF target(exposed);
    const QRectF source(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx,
                        exposed.height() * sy);
    // The last band is shorter: 100 exposed rows in bands of 40 gives 40, 40 and 20.
    for (int y = exposed.top(); y <= exposed.bottom(); y += PaintBandRows) {
        p.setClipRect(QRect(exposed.x(), y, exposed.width(),
                            std::min(PaintBandRows, exposed.bottom() + 1 - y)));
        p.drawImage(target, surface_, source);
    }
}

void paintWallpaperBase(QPainter& p, const QRectF& area, const Look& look, const QImage& picture) {
    // Saving and restoring keeps the opacity, brush origin and hint from leaking into the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Image mode without a picture falls through the later branches to the animation's base or the
    // sheet colour.
    if (look.wall.mode == u"image" && !picture.isNull()) {
        // Cover the area, centred, cropping what sticks out.
        const double scale =
            std::max(area.width() / picture.width(), area.height() / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        // The sheet colour shows through any transparent parts of the picture.
        p.fillRect(area, toColor(look.c.sheet));
        p.drawImage(QRectF(area.topLeft() + QPointF((area.width() - drawn.width()) / 2,
                                                    (area.height() - drawn.height()) / 2),
                           drawn),
                    picture);
    } else if (look.wall.mode == u"gradient") {
        const QColor a = toColor(look.wall.a), b = toColor(look.wall.b);
        if (look.wall.radial) {
            p.fillRect(area, circleGradient(area, 0.5, 0.4, a, b));
        } else {
            p.fillRect(area, angledGradient(area, look.wall.angle, a, b));
        }
    } else if (findAnimation(look.anim.id)) {
        // An animated look without a picture or gradient gets the animation's own base colour
        // behind its surface.
        p.fillRect(area, toColor(animationBase(look)));
    } else {
        p.fillRect(area, toColor(look.c.sheet));
    }
    const QImage tile = textureTile(look.texture.id, isDarkLook(look));
    if (const TextureKind* kind = findTexture(look.texture.id); kind && !tile.isNull()) {
        // A painter without a device is treated as ratio 1.
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
        // At least one pixel, so a scale of 0 still gives a tile to repeat.
        const int pixels = std::max(1, int(std::lround(kind->tile * look.texture.scale / 100)));
        // The tile is scaled in device pixels and tagged with the ratio, so each tile covers
        // `pixels` logical pixels at full sharpness.
        QImage scaled = tile.scaled(QSize(pixels, pixels) * dpr, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        p.setOpacity(look.texture.strength / 100 * 0.55);
        // Tiles start at the area's corner, not at the painter's origin.
        p.setBrushOrigin(area.topLeft());
        p.fillRect(area, QBrush(scaled));
    }
    p.restore();
}

QImage wallpaperStill(const Look& look, QSize window, double t, const QImage& picture) {
    QImage still(window, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&still);
    // Every branch of the base fills the whole area, so the image needs no clearing first.
    paintWallpaperBase(p, QRectF(QPointF(0, 0), window), look, picture);
    const AnimationKind* kind = findAnimation(look.anim.id);
    if (!kind) return still;
    const QSize size = surfaceSizeFor(window, look.anim.quality);
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    const FrameFn frame =
        kind->build(size.width(), size.height(), animationColors(look), look.anim.amount / 100);
    // The particles move as they would in the window, frame by frame at the quality's rate.
    const double step = 1.0 / qualityLevel(look.anim.quality).fps;
    double at = 0;
    // This first step matches rebuild()'s nominal 16 ms, so the still starts where the window
    // does.
    frame(surface, at, 0.016);
    while (at + step <= t) {
        at += step;
        frame(surface, at, step);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), window), surface);
    return still;
}

}  // namespace cellora
