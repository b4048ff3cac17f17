// Night skies and space: the black hole, the warp jump, the aurora, the retro sun and the
// constellation. The first four paint a whole backdrop every frame (an image made once); the
// constellation clears to let the base show.

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "appearance/animation_builders.h"

namespace cellora {

namespace {

constexpr double Degrees = 360 / Tau;

const QString White = QStringLiteral("#ffffff");

// An image of many thin additive arcs round its centre: the black hole's disk and photon ring.
// Arcs near the inner edge are white-hot, then the hot colour, then the cool one further out.
QImage arcImage(int half, int count, double k, double inner, double outer, double s,
                const QString& hot, const QString& cool) {
    QImage image(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.translate(half, half);
    for (int i = 0; i < count; ++i) {
        const double x = std::pow(randomIn(0, 1), k);
        const double radius = inner + x * (outer - inner);
        const QString color =
            x < 0.2 ? mixColor(White, hot, x / 0.2) : mixColor(hot, cool, (x - 0.2) / 0.8);
        QPen pen(colorAt(color, (1 - x) * 0.26 + 0.025), randomIn(0.5, 0.8 + s / 260));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const double start = randomIn(0, Tau), length = randomIn(0.12, 0.9);
        p.drawArc(QRectF(-radius, -radius, 2 * radius, 2 * radius),
                  int(std::lround(start * Degrees * 16)), int(std::lround(length * Degrees * 16)));
    }
    return image;
}

struct Orbiter {
    double radius, angle, speed;
};

}  // namespace

FrameFn buildBlackHole(int w, int h, const AnimColors& colors, double amount) {
    const double s = std::min(w, h);
    const double R = 0.13 * s;
    const QString hot = mixColor(colors.a, QStringLiteral("#ffe2b0"), 0.4);
    const QString cool = mixColor(colors.a, colors.b, 0.55);

    auto backdrop = std::make_shared<QImage>(starrySky(w, h, QStringLiteral("#04030c"),
                                                       QStringLiteral("#020206"),
                                                       int(std::lround(w * h / 2600.0))));
    {
        QPainter p(backdrop.get());
        QRadialGradient glow(QPointF(w / 2.0, h / 2.0), 0.85 * s);
        glow.setColorAt(R / (0.85 * s), colorAt(colors.a, 0.16));
        glow.setColorAt(1, colorAt(colors.a, 0));
        p.fillRect(backdrop->rect(), glow);
    }
    const int D = int(std::ceil(4.3 * R)), P = int(std::ceil(1.75 * R));
    auto disk = std::make_shared<QImage>(arcImage(D, 1500, 1.7, 1.28 * R, 0.98 * D, s, hot, cool));
    // The counter-turning copy of the disk is laid at 55%.
    auto diskFaint = std::make_shared<QImage>(fadedImage(*disk, 0.55));
    auto ring = std::make_shared<QImage>(arcImage(P, 520, 2.2, 1.03 * R, 0.97 * P, s, hot, cool));
    // The glow round the hole does not move: it goes into the backdrop once, added as the frame
    // would add it (at 45%, on the tilted centre).
    {
        const QImage glow = glowSprite(int(std::ceil(2.6 * R)), hot);
        QPainter p(backdrop.get());
        p.translate(w / 2.0, h / 2.0);
        p.rotate(-0.2 * Degrees);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setOpacity(0.45);
        p.drawImage(-glow.width() / 2, -glow.height() / 2, glow);
    }
    auto particles = std::make_shared<std::vector<Orbiter>>();
    for (int i = 0; i < scaled(70, amount); ++i)
        particles->push_back({randomIn(1.35, 4), randomIn(0, Tau), randomIn(0.6, 1.3)});

    // The near half of the disk lies below the tilted horizon: a clip region made once in
    // surface pixels (a region clips fast, a turned rectangle not).
    QTransform tilt;
    tilt.translate(w / 2.0, h / 2.0);
    tilt.rotate(-0.2 * Degrees);
    const double far = 2.0 * std::max(w, h);
    const QRegion surfaceArea(0, 0, w, h);
    const QRegion front =
        QRegion(tilt.map(QPolygonF(QRectF(-far, 0, 2 * far, far))).toPolygon()) & surfaceArea;
    // The hole out to the outer edge of its rim, in surface pixels: where the near half is
    // added again over the black.
    const double rimWidth = std::max(1.0, 0.028 * R);
    const double hole = 1.01 * R + rimWidth / 2;
    const QRegion frontOfHole =
        front & QRegion(QRectF(w / 2.0 - hole, h / 2.0 - hole, 2 * hole, 2 * hole).toRect(),
                        QRegion::Ellipse);
    // The hole and its rim do not move either: drawn once, at the fraction of a pixel where the
    // frame lays them, and laid over the disk as an image.
    const QRect holeBox = QRectF(w / 2.0 - hole, h / 2.0 - hole, 2 * hole, 2 * hole)
                              .toAlignedRect()
                              .adjusted(-1, -1, 1, 1);
    auto holeImage = std::make_shared<QImage>(holeBox.size(), QImage::Format_ARGB32_Premultiplied);
    {
        holeImage->fill(Qt::transparent);
        QPainter p(holeImage.get());
        p.translate(-holeBox.topLeft());
        p.setTransform(tilt, true);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(0, 0), R, R);
        p.setPen(QPen(colorAt(hot, 0.85), rimWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 1.01 * R, 1.01 * R);
    }
    const QRect diskBox =
        tilt.mapRect(QRectF(-D, -0.3 * D, 2 * D, 0.6 * D)).toAlignedRect().adjusted(-1, -1, 1, 1);
    auto diskLayer = std::make_shared<QImage>(diskBox.size(), QImage::Format_ARGB32_Premultiplied);
    // Where the arcs of the disk and of the ring can fall (a few pixels to spare for their pens),
    // in the pixels of the layer and of the surface.
    QTransform diskPlane = tilt;
    diskPlane.scale(1, 0.3);
    const QRegion diskArcs =
        ringArea(diskPlane, 1.28 * R - 4, D + 2).translated(-diskBox.topLeft());
    const QRegion ringArcs = ringArea(tilt, 1.03 * R - 4, P + 2);
    // Everything that moves stays inside this box: the disk, the ring turning and the specks
    // out to where they start again.
    const QRect moving =
        diskBox | holeBox |
        QRectF(w / 2.0 - 1.5 * P, h / 2.0 - 1.5 * P, 3 * P, 3 * P).toAlignedRect() |
        tilt.mapRect(QRectF(-4.2 * R, -1.3 * R, 8.4 * R, 2.6 * R)).toAlignedRect();
    auto surfaceSerial = std::make_shared<qint64>(-1);
    const QColor speck = toColor(QStringLiteral("#fff1d6"));
    return [=](QImage& surface, double t, double dt) -> QRect {
        for (Orbiter& o : *particles) {
            o.angle += dt * 1.5 * o.speed / o.radius;
            o.radius -= dt * 0.05 * o.speed;
            if (o.radius < 1.3) {
                o.radius = randomIn(3, 4.1);
                o.angle = randomIn(0, Tau);
            }
        }
        const QRect changed = restoreBackdrop(surface, *backdrop, moving, *surfaceSerial);
        // Both turning layers of the disk go once into a layer in surface pixels, which is then
        // laid down without turning anything again.
        diskLayer->fill(Qt::transparent);
        {
            QPainter layer(diskLayer.get());
            layer.setCompositionMode(QPainter::CompositionMode_Plus);
            layer.setClipRegion(diskArcs);
            layer.translate(-diskBox.topLeft());
            layer.setTransform(tilt, true);
            layer.scale(1, 0.3);
            inBands(layer, diskLayer->rect(), [&] {
                layer.rotate(0.34 * t * Degrees);
                layer.drawImage(-D, -D, *disk);
                layer.rotate(-0.56 * t * Degrees);
                layer.drawImage(-D, -D, *diskFaint);
            });
        }
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        // Adding is order-free, so the whole disk goes in at once; the hole then blacks out
        // what lies inside it, and the near half is added again there only, in front of the
        // hole. Two half-disk blends under a clip become one whole and a small one.
        const auto drawDisk = [&](const QRegion* within) {
            if (within) p.setClipRegion(*within);
            inBands(p, diskBox, [&] { p.drawImage(diskBox.topLeft(), *diskLayer); });
            p.setClipping(false);
        };
        // Each speck is placed through the tilt but drawn upright: a square turned by a tenth
        // of a radian is the same pixel or two, and an upright one is filled as a rectangle, not
        // as a shape.
        const auto drawParticles = [&](bool back) {
            for (const Orbiter& o : *particles) {
                if ((std::sin(o.angle) < 0) != back) continue;
                const QPointF at = tilt.map(QPointF(std::cos(o.angle) * o.radius * R,
                                                    std::sin(o.angle) * o.radius * R * 0.3));
                p.fillRect(QRectF(at.x() - 0.75, at.y() - 0.75, 1.5, 1.5), speck);
            }
        };
        drawDisk(nullptr);
        drawParticles(true);
        p.setClipRegion(ringArcs);
        p.setTransform(tilt);
        p.rotate(0.5 * t * Degrees);
        inBands(p, reachOf(p, -P, -P, *ring), [&] { p.drawImage(-P, -P, *ring); });
        p.resetTransform();
        p.setClipping(false);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        inBands(p, holeBox, [&] { p.drawImage(holeBox.topLeft(), *holeImage); });
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        drawDisk(&frontOfHole);
        drawParticles(false);
        return changed;
    };
}

FrameFn buildWarp(int w, int h, const AnimColors& colors, double amount) {
    struct Star {
        double x, y, z;
    };
    auto stars = std::make_shared<std::vector<Star>>();
    for (int i = 0; i < scaled(230, amount); ++i)
        stars->push_back({randomIn(-w, w), randomIn(-h, h), randomIn(0.05, 1)});
    const std::array<QColor, 3> layers = {colorAt(mixColor(colors.a, White, 0.3), 0.35),
                                          colorAt(mixColor(colors.a, White, 0.55), 0.65),
                                          colorAt(White, 0.95)};
    auto backdrop = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    {
        backdrop->fill(toColor(QStringLiteral("#03040c")));
        QPainter p(backdrop.get());
        QRadialGradient glow(QPointF(w / 2.0, h / 2.0), 0.6 * std::max(w, h));
        glow.setColorAt(0, colorAt(colors.a, 0.2));
        glow.setColorAt(1, colorAt(colors.a, 0));
        p.fillRect(backdrop->rect(), glow);
    }
    const auto project = [w, h](double x, double y, double z) {
        return QPointF(w / 2.0 + x / z / 2.2, h / 2.0 + y / z / 2.2);
    };
    return [=](QImage& surface, double, double dt) -> QRect {
        copyBackdrop(surface, *backdrop);
        std::vector<QLineF> streaks;
        for (int layer = 0; layer < 3; ++layer) {
            streaks.clear();
            for (const Star& s : *stars) {
                const int of = s.z > 0.6 ? 0 : s.z > 0.28 ? 1 : 2;
                if (of != layer) continue;
                streaks.emplace_back(project(s.x, s.y, s.z), project(s.x, s.y, s.z + 0.28 * dt));
            }
            blendLines(surface, streaks, layers[std::size_t(layer)]);
        }
        for (Star& s : *stars) {
            s.z -= 0.24 * dt;
            const double px = s.x / std::max(s.z, 1e-6) / 2.2, py = s.y / std::max(s.z, 1e-6) / 2.2;
            if (s.z < 0.04 || std::abs(px) > w || std::abs(py) > h)
                s = {randomIn(-w, w), randomIn(-h, h), 1};
        }
        return surface.rect();
    };
}

FrameFn buildAurora(int w, int h, const AnimColors& colors, double) {
    auto backdrop = std::make_shared<QImage>(starrySky(w, h, QStringLiteral("#040a18"),
                                                       QStringLiteral("#0a1026"),
                                                       int(std::lround(w * h / 3500.0))));
    struct Curtain {
        double y, T, phase, k;
        QLinearGradient fill;
    };
    auto curtains = std::make_shared<std::vector<Curtain>>();
    const QString tints[3] = {colors.a, mixColor(colors.a, colors.b, 0.6),
                              mixColor(colors.a, QStringLiteral("#7c4dff"), 0.65)};
    for (int n = 0; n < 3; ++n) {
        Curtain c{h * (0.26 + 0.1 * n), h * (0.34 - 0.04 * n), 1.9 * n, 0.0035 + 0.0012 * n, {}};
        c.fill = QLinearGradient(0, c.y - c.T, 0, c.y + 30);
        c.fill.setColorAt(0, colorAt(tints[n], 0));
        c.fill.setColorAt(0.72, colorAt(tints[n], 0.2));
        c.fill.setColorAt(1, colorAt(tints[n], 0));
        curtains->push_back(c);
    }
    // The columns of the curtains' edges: 0, then a step at a time to one step past the edge.
    const double step = std::max(10.0, w / 44.0);
    std::vector<double> xs{0};
    for (double x = step; x <= w + step; x += step) xs.push_back(x);
    // The lowest a curtain's edge can sway; below it the sky stays as the first frame laid it.
    double bottom = 0;
    for (const Curtain& c : *curtains) bottom = std::max(bottom, c.y + 0.1 * h + 26);
    const QRect moving(0, 0, w, int(std::ceil(bottom)) + 2);
    auto surfaceSerial = std::make_shared<qint64>(-1);
    return [=](QImage& surface, double t, double) -> QRect {
        const QRect changed = restoreBackdrop(surface, *backdrop, moving, *surfaceSerial);
        QPainter p(&surface);
        // Unsmoothed edges: the curtains fade out at both ends and the surface is stretched
        // with smoothing over the window.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const Curtain& c : *curtains) {
            const auto wave = [&](double x) {
                return c.y + std::sin(x * c.k + 0.32 * t + c.phase) * 0.07 * h +
                       std::sin(2.3 * x * c.k - 0.21 * t) * 0.03 * h;
            };
            QPainterPath path;
            path.moveTo(0, wave(0) - c.T);
            for (std::size_t i = 1; i < xs.size(); ++i) {
                const double x = xs[i];
                path.lineTo(x, wave(x) - c.T * (0.86 + 0.14 * std::sin(0.012 * x + 0.5 * t)));
            }
            for (auto x = xs.rbegin(); x != xs.rend(); ++x) path.lineTo(*x, wave(*x) + 26);
            path.closeSubpath();
            inBands(p, path.boundingRect().toAlignedRect(), [&] { p.fillPath(path, c.fill); });
        }
        return changed;
    };
}

FrameFn buildRetro(int w, int h, const AnimColors& colors, double) {
    const int r = int(std::lround(0.56 * h));
    const double S = 0.24 * std::min(w, h);
    auto backdrop = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(backdrop.get());
        p.drawImage(0, 0,
                    starrySky(w, r, QStringLiteral("#10042a"), QStringLiteral("#3a0d58"),
                              int(std::lround(w * r / 3200.0))));
        QLinearGradient band(0, r - 0.2 * h, 0, r);
        band.setColorAt(0, colorAt(colors.a, 0));
        band.setColorAt(1, colorAt(colors.a, 0.5));
        p.fillRect(QRectF(0, r - 0.2 * h, w, 0.2 * h), band);
        QLinearGradient ground(0, r, 0, h);
        ground.setColorAt(0, toColor(QStringLiteral("#1b0636")));
        ground.setColorAt(1, toColor(QStringLiteral("#07020f")));
        p.fillRect(QRectF(0, r, w, h - r), ground);
        // The sun, with seven slits across its lower half showing the dusk behind.
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(w / 2.0, r - 0.34 * S);
        QLinearGradient sun(0, r - 1.3 * S, 0, r);
        sun.setColorAt(0, toColor(QStringLiteral("#ffe66d")));
        sun.setColorAt(0.55, toColor(QStringLiteral("#ff8a5c")));
        sun.setColorAt(1, toColor(colors.a));
        QPainterPath disc;
        disc.addEllipse(centre, S, S);
        p.fillPath(disc, sun);
        p.setClipPath(disc);
        for (int i = 0; i < 7; ++i) {
            p.fillRect(
                QRectF(w / 2.0 - 1.1 * S, r - 0.72 * S + i * 0.13 * S, 2.2 * S, 1 + i * 0.012 * S),
                toColor(QStringLiteral("#25094a")));
        }
    }
    // The floor's lines are drawn opaque on a layer of their own, laid over the backdrop at 75%:
    // translucent lines are blended a pixel at a time, an opaque layer a row at a time.
    const QColor line = toColor(mixColor(colors.a, QStringLiteral("#ff8ad1"), 0.3));
    const int L = int(std::ceil(w / 34.0));
    auto floor =
        std::make_shared<QImage>(w, std::max(1, h - r), QImage::Format_ARGB32_Premultiplied);
    auto surfaceSerial = std::make_shared<qint64>(-1);
    return [=](QImage& surface, double t, double) -> QRect {
        floor->fill(Qt::transparent);
        {
            QPainter lines(floor.get());
            std::vector<QLineF> rails;
            for (int i = -L; i <= L; ++i) {
                rails.emplace_back(w / 2.0 + i * double(w) / L / 7, 0,
                                   w / 2.0 + i * double(w) / L * 1.6, h - r);
            }
            lines.setPen(hairline(line));
            lines.drawLines(rails.data(), int(rails.size()));
            const double c = 0.32 * t - std::floor(0.32 * t);
            for (int i = 0; i <= 12; ++i) {
                const double f = (i + c) / 13;
                lines.fillRect(QRectF(0, (h - r) * f * f * f, w, 1), line);
            }
        }
        // Only the floor moves; the sky and the sun stay from the first frame.
        const QRect changed =
            restoreBackdrop(surface, *backdrop, QRect(0, r, w, h - r), *surfaceSerial);
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(0.75);
        inBands(p, QRect(0, r, w, floor->height()), [&] { p.drawImage(0, r, *floor); });
        return changed;
    };
}

FrameFn buildConstellation(int w, int h, const AnimColors& colors, double amount) {
    struct Node {
        double x, y, vx, vy;
    };
    auto nodes = std::make_shared<std::vector<Node>>();
    for (int i = 0; i < scaled(64, amount); ++i)
        nodes->push_back({randomIn(0, w), randomIn(0, h), randomIn(-9, 9), randomIn(-9, 9)});
    const double L = 0.2 * std::min(w, h);
    const QString lineColor = mixColor(colors.a, White, 0.25);
    const std::array<QColor, 3> strengths = {colorAt(lineColor, 0.08), colorAt(lineColor, 0.2),
                                             colorAt(lineColor, 0.38)};
    const QColor dot = toColor(mixColor(colors.a, White, 0.55));
    return [=](QImage& surface, double, double dt) -> QRect {
        clearSurface(surface);
        for (Node& n : *nodes) {
            n.x += n.vx * dt;
            n.y += n.vy * dt;
            if (n.x < 0 || n.x > w) n.vx = -n.vx;
            if (n.y < 0 || n.y > h) n.vy = -n.vy;
        }
        std::array<std::vector<QLineF>, 3> links;
        const std::vector<Node>& all = *nodes;
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const double dx = all[i].x - all[j].x, dy = all[i].y - all[j].y;
                const double d2 = dx * dx + dy * dy;
                if (d2 > L * L) continue;
                const int strength = std::min(2, int(std::floor((1 - d2 / (L * L)) * 3)));
                links[std::size_t(strength)].emplace_back(all[i].x, all[i].y, all[j].x, all[j].y);
            }
        }
        for (std::size_t k = 0; k < 3; ++k) blendLines(surface, links[k], strengths[k]);
        QPainter p(&surface);
        for (const Node& n : all) p.fillRect(QRectF(n.x - 1.2, n.y - 1.2, 2.4, 2.4), dot);
        return surface.rect();
    };
}

}  // namespace cellora
