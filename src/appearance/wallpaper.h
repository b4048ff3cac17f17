#pragma once
// The layer behind the whole window, shown only for a decorated look: a base (a plain colour, a
// gradient or a picture), a texture repeated over it, and an animation drawn on a small surface
// stretched over the window. The sheet and the toolbars above it are see-through.
//
// It is a child of the window, below every region, and never takes the pointer. The base and the
// texture are drawn once into a window-sized image (again after a resize); a frame of the
// animation then costs one step of the animation and the copying of the two images. Frames come
// from a timer at the quality's rate, and only while the animation runs: the window is shown and
// not minimised, the system does not ask for reduced motion, and (when the look says so) the
// window has the focus. A look without animation has no timer at all.

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "appearance/animations.h"
#include "appearance/look.h"

class QPainter;
class QTimer;

namespace cellora {

// The base of a look's wallpaper over `area`: the picture covering it, the gradient, the
// animation's base or the sheet colour, with the texture laid over it.
void paintWallpaperBase(QPainter& p, const QRectF& area, const Look& look, const QImage& picture);
// What a window of this size shows behind its see-through parts at animation time t: the base
// and, for an animated look, the frame the animation reaches by then from a fresh build.
QImage wallpaperStill(const Look& look, QSize window, double t, const QImage& picture = {});

class Wallpaper : public QWidget {
    Q_OBJECT
  public:
    // After the last of a run of resizes, the animation is built again for the new size.
    static constexpr int RebuildAfterResizeMs = 180;
    // After a pause the animation takes at most this step, so it resumes instead of jumping.
    static constexpr int MaxStepMs = 100;

    // A child of `window`, covering it, below its other children.
    explicit Wallpaper(QWidget* window);

    // Shows a look; `picture` is the stored wallpaper picture (null when there is none).
    void apply(const Look& look, const QImage& picture);
    const Look& look() const noexcept { return look_; }

    // Whether the operating system asks for reduced motion.
    static bool systemReducedMotion();
    bool reducedMotion() const;
    // Decides the preference instead of the system (tests, automation); nothing gives it back.
    void overrideReducedMotion(std::optional<bool> reduced);
    // While the File view covers the window no frame is drawn and the time stands still.
    void setFrozen(bool frozen);
    // Mostly opaque toolbars follow the animation with every ToolbarFrameStep-th frame.
    static constexpr int ToolbarFrameStep = 4;

    // The part of the window where the sheet lies. Every frame repaints it; the toolbars around
    // it, when at least 70% opaque, are repainted with every ToolbarFrameStep-th frame (see
    // tick()).
    void setSheetArea(std::function<QRect()> area) { sheetArea_ = std::move(area); }
    // Frames that repainted the whole window, not only the sheet.
    int fullFrames() const noexcept { return fullFrames_; }

    // A frame is pending: the animation runs.
    bool running() const;
    // There is an animation to run.
    bool animated() const noexcept { return bool(frame_); }
    double time() const noexcept { return t_; }
    int framesDrawn() const noexcept { return frames_; }
    const QImage& surface() const noexcept { return surface_; }
    const QString& rebuildKey() const noexcept { return key_; }
    // The texture as laid over the base: pixels per tile and opacity (0 without a texture).
    int texturePixels() const;
    double textureOpacity() const;
    // The base and texture as drawn (window-sized; null while the layer is hidden).
    const QPixmap& base() const noexcept { return base_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void rebuild();
    void updateRunState();
    void tick();
    void drawBase();

    QWidget* window_;
    Look look_;
    QImage picture_;
    QString key_;
    FrameFn frame_;
    QImage surface_;
    QPixmap base_;
    bool baseDirty_ = true;
    QTimer* frameTimer_;
    QTimer* resizeTimer_;
    QElapsedTimer clock_;
    qint64 lastFrameMs_ = 0;
    double t_ = 0;
    int frames_ = 0;
    int fullFrames_ = 0;
    bool frozen_ = false;
    std::function<QRect()> sheetArea_;
    QRect unshown_;  // changed since the toolbars last followed
    std::optional<bool> reducedOverride_;
};

}  // namespace cellora
