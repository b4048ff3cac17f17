#pragma once
// The builders behind the animation table (animations.h), and what they share. Internal to the
// appearance folder.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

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
// Empties the surface to transparent, so that the base shows through. Done before a painter
// opens on it, as a plain fill: a painter hands so large a fill to Qt's worker threads, whose
// hand-offs cost more processor time than the fill on a machine of two cores.
inline void clearSurface(QImage& surface) {
    surface.fill(Qt::transparent);
}
// Lays a backdrop made once over the whole surface, before a painter opens on it: a copy of the
// rows, for the same reason.
inline void copyBackdrop(QImage& surface, const QImage& backdrop) {
    if (surface.size() == backdrop.size() && surface.format() == backdrop.format() &&
        surface.bytesPerLine() == backdrop.bytesPerLine()) {
        std::memcpy(surface.bits(), backdrop.constBits(), std::size_t(backdrop.sizeInBytes()));
        return;
    }
    QPainter p(&surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, backdrop);
}

}  // namespace cellora
