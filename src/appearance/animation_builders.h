#pragma once
// The builders behind the animation table (animations.h), and what they share. Internal to the
// appearance folder.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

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
// What a frame lays again before it draws: nothing on the first frame on a surface, when all of
// it must be laid; later only the box where things move, since the rest still holds what was
// laid. `surfaceSerial` remembers which surface was drawn on last.
inline std::optional<QRect> movingPart(const QImage& surface, const QRect& moving,
                                       qint64& surfaceSerial) {
    const qint64 serial = surface.cacheKey() >> 32;
    if (serial != surfaceSerial) {
        surfaceSerial = serial;
        return std::nullopt;
    }
    return moving & surface.rect();
}
// Empties the surface where things move (see movingPart). Returns what was emptied.
inline QRect clearSurface(QImage& surface, const QRect& moving, qint64& surfaceSerial) {
    const std::optional<QRect> part = movingPart(surface, moving, surfaceSerial);
    if (!part) {
        clearSurface(surface);
        return surface.rect();
    }
    const QRect box = *part;
    if (box.isEmpty()) return box;
    uchar* const bits = surface.bits();
    const std::size_t offset = std::size_t(box.left()) * 4, bytes = std::size_t(box.width()) * 4;
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::memset(bits + y * surface.bytesPerLine() + offset, 0, bytes);
    return box;
}
// Runs draw once for each band of PaintBandRows rows of area (in the painter's device pixels),
// clipped to that band and to any clip already set, so that every blend stays on the painting
// thread (see PaintBandRows). The band's clip is set without the painter's transform: a
// rectangle clipped under a turn would become a path, which clips slowly.
template <class Draw>
void inBands(QPainter& p, const QRect& area, const Draw& draw) {
    const QRect rows = area & QRect(0, 0, p.device()->width(), p.device()->height());
    const QTransform transform = p.transform();
    for (int y = rows.top(); y <= rows.bottom(); y += PaintBandRows) {
        p.save();
        p.resetTransform();
        p.setClipRect(
            QRect(rows.left(), y, rows.width(), std::min(PaintBandRows, rows.bottom() + 1 - y)),
            p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p.setTransform(transform);
        draw();
        p.restore();
    }
}
// The pixels an image drawn at (x, y) under the painter's transform can touch.
inline QRect reachOf(const QPainter& p, double x, double y, const QImage& image) {
    return p.transform()
        .mapRect(QRectF(x, y, image.width(), image.height()))
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}
// The pixels inside one ring: between the circles of radius inner and outer round the origin,
// carried into surface pixels by `place`. A clip made once, so that a turned image of a ring is
// fetched only where its ring can be, not over the whole square that holds it.
inline QRegion ringArea(const QTransform& place, double inner, double outer) {
    const auto circle = [&](double r) {
        QPolygonF points;
        const int n = 256;
        for (int i = 0; i < n; ++i)
            points << place.map(QPointF(r * std::cos(i * Tau / n), r * std::sin(i * Tau / n)));
        return QRegion(points.toPolygon());
    };
    return inner > 0 ? circle(outer) - circle(inner) : circle(outer);
}
// Adds one-pixel lines of one translucent colour straight into a surface of premultiplied
// pixels, with no painter open on it. A painter draws such lines a pixel at a time into a buffer
// of a few hundred pixels that it hands to its worker threads each time it fills, so that a
// frame of lines cost more in hand-offs than in drawing. Each line is stepped along its longer
// side, one pixel a step, as a painter's unsmoothed one-pixel lines are.
void blendLines(QImage& surface, const std::vector<QLineF>& lines, const QColor& color);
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
// Lays the backdrop again where things move (see movingPart). Returns what was laid.
inline QRect restoreBackdrop(QImage& surface, const QImage& backdrop, const QRect& moving,
                             qint64& surfaceSerial) {
    const std::optional<QRect> part = movingPart(surface, moving, surfaceSerial);
    if (!part || surface.size() != backdrop.size() || surface.format() != backdrop.format()) {
        copyBackdrop(surface, backdrop);
        return surface.rect();
    }
    const QRect box = *part;
    if (box.isEmpty()) return box;
    uchar* const bits = surface.bits();
    const std::size_t offset = std::size_t(box.left()) * 4, bytes = std::size_t(box.width()) * 4;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        std::memcpy(bits + y * surface.bytesPerLine() + offset, backdrop.constScanLine(y) + offset,
                    bytes);
    }
    return box;
}

}  // namespace cellora
