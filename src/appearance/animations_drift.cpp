// Things that drift over the base: waves, fireflies, rain, snow and lava-lamp blobs. Each frame
// clears the surface first, so the wallpaper's base shows between them.

#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "appearance/animation_builders.h"

namespace cellora {

namespace {

// This colour is the shared target for lightening the other colours, and it is also the colour of
// the snow sprite.
const QString White = QStringLiteral("#ffffff");

// A sprite drawn centred on a point at a width and height of `size`.
void drawCentred(QPainter& p, const QImage& sprite, double x, double y, double size) {
    const QRectF place(x - size / 2, y - size / 2, size, size);
    // Sprites no taller than one band are drawn whole; only larger ones go through the band loop.
    if (size <= PaintBandRows) {
        p.drawImage(place, sprite);
        return;
    }
    inBands(p, place.toAlignedRect(), [&] { p.drawImage(place, sprite); });
}

}  // namespace

FrameFn buildWaves(int w, int h, const AnimColors& colors, double) {
    struct Layer {
        double base, amp, k, v;
        QColor color;
    };
    std::vector<Layer> layers;
    // A dark look mixes its layers towards this fixed dark colour, and a light look mixes them
    // towards white. The mix runs from 15% for the first layer up to 67% for the fifth.
    const QString toward = colors.dark ? QStringLiteral("#02101f") : White;
    for (int i = 0; i < 5; ++i) {
        // Each later layer sits 10% of the height lower, swells less, has a shorter wavelength and
        // moves faster. For example, with h = 100, layer 0 has base 50 and amplitude 4, while
        // layer 4 has base 90 and amplitude 2.4.
        layers.push_back({h * (0.5 + 0.1 * i), h * (0.04 - 0.004 * i), 0.006 + 0.0016 * i,
                          0.5 + 0.16 * i,
                          colorAt(mixColor(colors.a, toward, 0.15 + 0.13 * i), 0.3)});
    }
    // There is one vertex every w/70 pixels, but never closer than 8 pixels, so a narrow surface
    // does not get a needlessly dense polygon.
    const double step = std::max(8.0, w / 70.0);
    // The highest a crest can rise; above it the base shows, unchanged.
    double top = h;
    // The two sines together reach at most amp + 0.4·amp = 1.4·amp above the base.
    for (const Layer& l : layers) top = std::min(top, l.base - 1.4 * l.amp);
    // The box starts two rows above the highest crest and runs h rows down. clearSurface cuts it
    // to the surface, so the part past the bottom does no harm.
    const QRect moving(0, int(std::floor(top)) - 2, w, h);
    // This counter is shared by every copy of the frame lambda. It starts at -1, so the first
    // frame finds a different serial and clears the whole surface.
    auto surfaceSerial = std::make_shared<qint64>(-1);
    return [=](QImage& surface, double t, double) -> QRect {
        const QRect changed = clearSurface(surface, moving, *surfaceSerial);
        QPainter p(&surface);
        p.setPen(Qt::NoPen);
        for (const Layer& l : layers) {
            const auto y = [&](double x) {
                return l.base + std::sin(x * l.k + t * l.v) * l.amp +
                       std::sin(2.1 * x * l.k - 0.7 * t * l.v) * 0.4 * l.amp;
            };
            // Unsmoothed edges: the surface is stretched with smoothing over the window anyway.
            QPolygonF shape;
            // x runs one step past w, so the right edge is always covered. The point at w + step
            // and the two bottom corners then close the shape down to the floor.
            for (double x = 0; x < w + step; x += step) shape << QPointF(x, y(x));
            shape << QPointF(w + step, y(w + step)) << QPointF(w + step, h) << QPointF(0, h);
            p.setBrush(l.color);
            inBands(p, shape.boundingRect().toAlignedRect(), [&] { p.drawPolygon(shape); });
        }
        return changed;
    };
}

FrameFn buildFireflies(int w, int h, const AnimColors& colors, double amount) {
    struct Fly {
        double x, y, heading, speed, phase, size;
    };
    // The sprite radius is 2.2% of the shorter side, but at least 7. On a 400 × 300 surface, 6.6
    // is clamped and rounded to 7.
    const double z = std::max(7.0, 0.022 * std::min(w, h));
    const QImage sprite =
        glowSprite(int(std::lround(z)), mixColor(colors.a, QStringLiteral("#fff6a8"), 0.3));
    // A by-value capture is const inside a non-mutable lambda. Keeping the flies behind a pointer
    // lets their positions change and carry over from frame to frame.
    auto flies = std::make_shared<std::vector<Fly>>();
    // At amount 0.7 this gives lround(32.2) = 32 flies.
    for (int i = 0; i < scaled(46, amount); ++i) {
        flies->push_back({randomIn(0, w), randomIn(0, h), randomIn(0, Tau), randomIn(6, 20),
                          randomIn(0, Tau), randomIn(0.45, 1.1)});
    }
    return [=](QImage& surface, double t, double dt) -> QRect {
        clearSurface(surface);
        QPainter p(&surface);
        // Additive blending makes overlapping glows brighten instead of covering one another.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (Fly& f : *flies) {
            // The heading turns by a slow sine whose phase is offset for each fly, so the paths
            // curve instead of wandering at random.
            f.heading += std::sin(0.6 * t + f.phase) * dt * 1.4;
            f.x += std::cos(f.heading) * f.speed * dt;
            f.y += std::sin(f.heading) * f.speed * dt;
            // Shifting by a full width or height makes a fly that leaves by one edge come back in
            // by the opposite one.
            if (f.x < 0) f.x += w;
            if (f.x > w) f.x -= w;
            if (f.y < 0) f.y += h;
            if (f.y > h) f.y -= h;
            // The negative half of the sine is clipped to zero, so a fly spends about half of each
            // cycle at the 25% floor. Squaring the glow sharpens each flash.
            const double glow = std::max(0.0, std::sin(1.3 * t + f.phase));
            p.setOpacity(0.25 + 0.75 * glow * glow);
            // With the 7-pixel radius, flies are drawn from 14 × 0.45 = 6.3 to 14 × 1.1 = 15.4
            // pixels wide.
            drawCentred(p, sprite, f.x, f.y, 2 * z * f.size);
        }
        return surface.rect();
    };
}

FrameFn buildRain(int w, int h, const AnimColors& colors, double amount) {
    struct Drop {
        double x, y, z;
    };
    auto drops = std::make_shared<std::vector<Drop>>();
    // Drops start up to 40 pixels past either side, so the leftward drift can carry them into
    // view.
    for (int i = 0; i < scaled(220, amount); ++i)
        drops->push_back({randomIn(-40, w + 40), randomIn(0, h), randomIn(0.4, 1)});
    // The first colour, for far drops, is paler and fainter; the second, for near drops, is
    // brighter and more opaque.
    const std::array<QColor, 2> layers = {colorAt(mixColor(colors.a, White, 0.3), 0.22),
                                          colorAt(mixColor(colors.a, White, 0.55), 0.5)};
    return [=](QImage& surface, double, double dt) -> QRect {
        clearSurface(surface);
        std::vector<QLineF> streaks;
        // Drops are split by depth into two passes, with z above 0.72 in the second, so that each
        // pass is a single blendLines call in a single colour.
        for (int layer = 0; layer < 2; ++layer) {
            streaks.clear();
            for (Drop& d : *drops) {
                if ((d.z > 0.72) != (layer == 1)) continue;
                // Fall speed and drift both scale with z, so nearer drops move faster. At z = 1 a
                // drop falls 520 pixels a second.
                d.y += 520 * d.z * dt;
                d.x -= 70 * d.z * dt;
                // A drop that has passed 20 pixels below the bottom restarts 20 pixels above the
                // top, where its streak cannot be seen. Its new x can reach w + 60, further right
                // than the first spread.
                if (d.y > h + 20) {
                    d.y = -20;
                    d.x = randomIn(-40, w + 60);
                }
                // The streak runs 17·z pixels down and leans 2.4·z pixels left, so nearer drops
                // also draw longer streaks.
                streaks.emplace_back(d.x, d.y, d.x - 2.4 * d.z, d.y + 17 * d.z);
            }
            blendLines(surface, streaks, layers[std::size_t(layer)]);
        }
        return surface.rect();
    };
}

FrameFn buildSnow(int w, int h, const AnimColors&, double amount) {
    struct Flake {
        double x, y, z, phase;
    };
    // The sprite has a fixed radius of 5 and is drawn scaled to 7·z, which is 2.45 to 7 pixels,
    // whatever the surface size.
    const QImage sprite = glowSprite(5, White);
    auto flakes = std::make_shared<std::vector<Flake>>();
    for (int i = 0; i < scaled(170, amount); ++i)
        flakes->push_back({randomIn(0, w), randomIn(0, h), randomIn(0.35, 1), randomIn(0, Tau)});
    return [=](QImage& surface, double t, double dt) -> QRect {
        clearSurface(surface);
        QPainter p(&surface);
        for (Flake& f : *flakes) {
            // Depth z sets the fall speed (34·z pixels a second), the sway, the opacity and the
            // size together.
            f.y += 34 * f.z * dt;
            f.x += std::sin(0.7 * t + f.phase) * 12 * f.z * dt;
            // A flake resets 6 pixels above the top once it is 6 pixels below the bottom. Sideways
            // it wraps across a margin of 6 pixels.
            if (f.y > h + 6) {
                f.y = -6;
                f.x = randomIn(0, w);
            }
            if (f.x < -6) f.x = w + 6;
            if (f.x > w + 6) f.x = -6;
            p.setOpacity(0.45 + 0.55 * f.z);
            drawCentred(p, sprite, f.x, f.y, 7 * f.z);
        }
        return surface.rect();
    };
}

FrameFn buildLava(int w, int h, const AnimColors& colors, double amount) {
    struct Blob {
        int sprite;
        double x, phase, speed, size;
    };
    // Sizes follow the longer side. The radius is 20% of it, for example 80 on a 400 × 300
    // surface.
    const double M = std::max(w, h);
    const int radius = int(std::ceil(0.2 * M));
    // The blobs are added at 62%: the sprites carry that opacity themselves.
    auto sprites = std::make_shared<std::array<QImage, 3>>(std::array<QImage, 3>{
        fadedImage(glowSprite(radius, colors.a), 0.62),
        fadedImage(glowSprite(radius, mixColor(colors.a, colors.b, 0.55)), 0.62),
        fadedImage(glowSprite(radius, mixColor(colors.a, QStringLiteral("#ffc53d"), 0.6)), 0.62)});
    std::vector<Blob> blobs;
    // The count is always two more than the scaled figure, so amount 0 still leaves two blobs. At
    // amount 0.7 it is 6 + 2 = 8.
    const int count = scaled(9, amount) + 2;
    for (int i = 0; i < count; ++i) {
        blobs.push_back(
            {i % 3, randomIn(0, w), randomIn(0, Tau), randomIn(0.1, 0.24), randomIn(0.45, 1)});
    }
    return [=](QImage& surface, double t, double) -> QRect {
        clearSurface(surface);
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const Blob& b : blobs) {
            // The horizontal sway is ±6% of the width. The vertical swing is ±62% of the height
            // around the middle, so at the ends of its travel a blob's centre passes beyond the
            // top and bottom edges.
            const double x = b.x + std::sin(0.6 * t * b.speed + 2 * b.phase) * 0.06 * w;
            const double y = h / 2.0 + std::sin(t * b.speed + b.phase) * 0.62 * h;
            // The size pulses by ±14% around 0.4·M·size. Since a sprite is 2·radius = 0.4·M wide,
            // a blob with size 1 is drawn at about its natural size.
            const double size = 0.4 * M * b.size * (1 + 0.14 * std::sin(0.5 * t + b.phase));
            drawCentred(p, (*sprites)[std::size_t(b.sprite)], x, y, size);
        }
        return surface.rect();
    };
}

}  // namespace cellora
