#pragma once
// The ten animated backgrounds. Each is a builder: given the surface size, the look's colours and
// an amount factor it prepares everything that does not move (skies, suns, disks, glow sprites)
// as images, places its particles, and returns a frame function that draws one frame onto the
// surface at animation time t after a step dt. Random placements differ on every build.
//
// The surface is a low-resolution image stretched over the window: the quality levels trade
// sharpness and frame rate for cost.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "appearance/look.h"

namespace cellora {

// Qt hands a blend of more than about a hundred rows to its worker threads; on a machine of two
// cores the hand-offs cost more processor time than they save, and a frame is made of a few such
// blends. Large images painted with every frame go in bands of this many rows, which stay on the
// painting thread.
inline constexpr int PaintBandRows = 64;

// The colours an animation is built from: `a` the accent, `b` the bar (mixed halfway towards
// the wallpaper's start colour when the wallpaper is a gradient), and whether the look is dark.
struct AnimColors {
    QString a, b;
    bool dark = false;
};
AnimColors animationColors(const Look& look);
// The base behind an animation when the wallpaper is not a gradient: the accent mixed 82%
// towards a deep blue-black.
QString animationBase(const Look& look);

// Draws one frame: surface, animation time t and step dt, in seconds. Returns the part of the
// surface the frame changed; the rest holds what the last frame left.
using FrameFn = std::function<QRect(QImage& surface, double t, double dt)>;
using AnimationBuilder = FrameFn (*)(int w, int h, const AnimColors& colors, double amount);

struct AnimationKind {
    const char* id;
    const char* label;  // as the Motion page shows it
    AnimationBuilder build;
    bool opaque = false;  // every frame covers the whole surface (a backdrop of its own)
};
// The animations in the order of the Motion page.
const std::vector<AnimationKind>& animations();
// The animation with this id, or null.
const AnimationKind* findAnimation(const QString& id);

struct QualityLevel {
    const char* id;     // "eco", "balanced", "smooth"
    const char* label;  // "Saver", "Balanced", "Smooth"
    double scale;       // of the window's size
    int fps;
};
const std::vector<QualityLevel>& qualityLevels();
// The level with this id, "balanced" for an unknown one.
const QualityLevel& qualityLevel(const QString& id);
// The surface an animation draws on for a window: at the level's scale, never more than 1600
// pixels across, never less than 160 × 100.
QSize surfaceSizeFor(QSize window, const QString& quality);

// A 2r × 2r image holding a radial glow: the colour at 90% opacity in the centre, 40% at a
// quarter of the radius, nothing at r.
QImage glowSprite(int r, const QString& color);
// A w × h vertical gradient with n white stars of random opacity, most of them 0.9 pixels wide.
QImage starrySky(int w, int h, const QString& top, const QString& bottom, int n);

// A still of an animation for the Appearance panel: the look's wallpaper (or animation base)
// colour with one frame at t = 3 laid over it, at amount 0.7.
void drawAnimationPreview(QImage& surface, const QString& id, const Look& look);

// A uniform random number in [lo, hi), from the ordinary generator.
double randomIn(double lo, double hi);

}  // namespace cellora
