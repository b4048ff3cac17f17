#pragma once
// The builders behind the animation table (animations.h), and what they share. Internal to the
// appearance folder.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>

#include "appearance/animations.h"
#include "appearance/colors.h"

namespace cellora {

// Night skies and space: animations_space.cpp.
FrameFn buildBlackHole(int w, int h, const AnimColors& colors, double amount);
FrameFn buildWarp(int w, int h, const AnimColors& colors, double amount);
FrameFn buildAurora(int w, int h, const AnimColors& colors, double amount);
FrameFn buildRetro(int w, int h, const AnimColors& colors, double amount);
FrameFn buildConstellation(int w, int h, const AnimColors& colors, double amount);
// Things that drift over the base: animations_drift.cpp.
FrameFn buildWaves(int w, int h, const AnimColors& colors, double amount);
FrameFn buildFireflies(int w, int h, const AnimColors& colors, double amount);
FrameFn buildRain(int w, int h, const AnimColors& colors, double amount);
FrameFn buildSnow(int w, int h, const AnimColors& colors, double amount);
FrameFn buildLava(int w, int h, const AnimColors& colors, double amount);

inline constexpr double Tau = 6.283185307179586;

// A colour of the looks ("#rrggbb") at an opacity.
inline QColor colorAt(const QString& hex, double alpha) {
    return withAlpha(hex, alpha);
}
// A count scaled by the amount factor.
inline int scaled(double base, double amount) {
    return int(std::lround(base * amount));
}
// A one-pixel pen for many lines at once: drawn as lines, not outlined as shapes.
inline QPen hairline(const QColor& color) {
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}
// An image at a constant opacity, made once: Qt adds an image at full opacity faster than
// one it must fade on every frame.
inline QImage fadedImage(const QImage& image, double opacity) {
    QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(opacity);
    p.drawImage(0, 0, image);
    return faded;
}
// Empties the surface to transparent, so that the base shows through.
inline void clearSurface(QPainter& p, const QImage& surface) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(surface.rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace cellora
