/*
 * Shared machinery for the animated backgrounds: the table of animations and quality levels looked
 * up by id, the surface size a quality gives, the glow and sky images that builders prepare once,
 * and a pixel blender for hairlines. A builder from the table is called once per surface, and the
 * frame function it returns is called every frame. drawAnimationPreview runs that cycle once to
 * make a still.
 */
#include "appearance/animations.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>

#include "appearance/animation_builders.h"

namespace cellora {

double randomIn(double lo, double hi) {
    // generateDouble gives a value in [0, 1), so the result lies in [lo, hi).
    return lo + (hi - lo) * QRandomGenerator::global()->generateDouble();
}

AnimColors animationColors(const Look& look) {
    AnimColors colors;
    colors.a = look.c.accent;
    colors.b = look.wall.mode == u"gradient" ? mixColor(look.c.bar, look.wall.a, 0.5) : look.c.bar;
    colors.dark = isDarkLook(look);
    return colors;
}

QString animationBase(const Look& look) {
    return mixColor(look.c.accent, QStringLiteral("#0a0a14"), 0.82);
}

const std::vector<AnimationKind>& animations() {
    // A function-local static is built on the first call and then shared. findAnimation hands out
    // pointers into it, and these stay valid for the life of the program.
    static const std::vector<AnimationKind> list = {
        {"blackhole", "Black Hole", buildBlackHole, true},
        {"warp", "Warp Speed", buildWarp, true},
        {"aurora", "Aurora", buildAurora, true},
        {"retro", "Retro Sun", buildRetro, true},
        {"waves", "Waves", buildWaves},
        {"fireflies", "Fireflies", buildFireflies},
        {"rain", "Rain", buildRain},
        {"snow", "Snowfall", buildSnow},
        {"lava", "Lava Lamp", buildLava},
        {"constellation", "Constellation", buildConstellation},
    };
    return list;
}

const AnimationKind* findAnimation(const QString& id) {
    for (const AnimationKind& a : animations()) {
        if (id == QLatin1String(a.id)) return &a;
    }
    return nullptr;
}

const std::vector<QualityLevel>& qualityLevels() {
    static const std::vector<QualityLevel> list = {
        {"eco", "Saver", 0.5, 20},
        {"balanced", "Balanced", 0.67, 30},
        {"smooth", "Smooth", 1, 60},
    };
    return list;
}

const QualityLevel& qualityLevel(const QString& id) {
    for (const QualityLevel& q : qualityLevels()) {
        if (id == QLatin1String(q.id)) return q;
    }
    // Index 1 is the "balanced" entry, so reordering the table above changes this fallback.
    return qualityLevels()[1];
}

QSize surfaceSizeFor(QSize window, const QString& quality) {
    const double width = std::max(1, window.width());
    // The cap keeps the width at 1600 or less. For example, a 3000-pixel window at "smooth" gets
    // scale min(1, 0.533) = 0.533, which gives 1600 across. The height uses the same scale, so the
    // aspect ratio holds.
    const double scale = std::min(qualityLevel(quality).scale, 1600 / width);
    // The floors of 160 and 100 apply to each axis separately, so a very small window can lose its
    // aspect ratio.
    return QSize(std::max(160, int(std::lround(width * scale))),
                 std::max(100, int(std::lround(window.height() * scale))));
}

QImage glowSprite(int r, const QString& color) {
    // r is clamped to 1, so the image is at least 2 × 2 and the gradient never has a zero radius.
    r = std::max(1, r);
    QImage sprite(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    QRadialGradient glow(QPointF(r, r), r);
    glow.setColorAt(0, colorAt(color, 0.9));
    glow.setColorAt(0.25, colorAt(color, 0.4));
    glow.setColorAt(1, colorAt(color, 0));
    p.fillRect(sprite.rect(), glow);
    return sprite;
}

QImage starrySky(int w, int h, const QString& top, const QString& bottom, int n) {
    QImage sky(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sky);
    QLinearGradient fade(0, 0, 0, h);
    fade.setColorAt(0, toColor(top));
    fade.setColorAt(1, toColor(bottom));
    p.fillRect(sky.rect(), fade);
    for (int i = 0; i < n; ++i) {
        const double x = randomIn(0, w), y = randomIn(0, h);
        // The opacity is rounded to hundredths. About 8% of the stars are drawn 1.6 pixels wide.
        const double opacity = std::round(randomIn(0.15, 0.9) * 100) / 100;
        const double size = randomIn(0, 1) < 0.08 ? 1.6 : 0.9;
        QColor star(255, 255, 255);
        star.setAlphaF(float(opacity));
        p.fillRect(QRectF(x, y, size, size), star);
    }
    return sky;
}

namespace {

// x × a / 255 on each of a pixel's four channels at once.
QRgb byteMul(QRgb x, uint a) {
    // Red and blue share the 0xff00ff lanes and are multiplied together; green and alpha are
    // handled the same way after a shift down of eight bits. The empty byte between the lanes
    // holds each product. Adding p >> 8 and 0x80, then shifting, rounds p / 255. For example, a
    // channel of 255 with a = 128 gives p = 32640, then 32640 + 127 + 128 = 32895, and 32895 >> 8
    // = 128.
    uint t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    // The high pair is already in its byte positions after the mask, so it needs no shift back.
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// The part of a line inside the box [0, w] × [0, h], as the range [t0, t1] of its parameter;
// false when nothing of it is inside.
bool insideRange(const QLineF& line, int w, int h, double& t0, double& t1) {
    // This is Liang–Barsky clipping. Each box edge gives a condition p·t ≤ q. A negative p marks
    // where the line enters, which raises t0; a positive p marks where it leaves, which lowers t1.
    t0 = 0;
    t1 = 1;
    const double p[4] = {-line.dx(), line.dx(), -line.dy(), line.dy()};
    const double q[4] = {line.x1(), w - line.x1(), line.y1(), h - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to an edge is either inside that edge for every t or for none; the sign
        // of q decides which.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

void blendLines(QImage& surface, const std::vector<QLineF>& lines, const QColor& color) {
    // A premultiplied source over the destination is src + dst·(255 − srcAlpha)/255. The source
    // term is the same for every pixel, so only the destination needs scaling per pixel.
    const QRgb source = qPremultiply(color.rgba());
    const uint keep = 255 - qAlpha(source);
    const int w = surface.width(), h = surface.height();
    uchar* const bits = surface.bits();
    const qsizetype stride = surface.bytesPerLine();
    for (const QLineF& line : lines) {
        double t0, t1;
        if (!insideRange(line, w, h, t0, t1)) continue;
        // The steps of the whole line, of which only those inside are taken: a line reaching
        // far outside costs no more than its part in the surface.
        const double steps =
            std::max(1.0, std::ceil(std::max(std::abs(line.dx()), std::abs(line.dy()))));
        const double sx = line.dx() / steps, sy = line.dy() / steps;
        // Only whole step indices inside [t0, t1] are visited. For example, a line from x = -100
        // to x = 100 on a surface 50 wide has 200 steps and t in [0.5, 0.75], so steps 100 to 150
        // are taken. Capping at steps − 1 leaves the end point itself undrawn.
        const auto first = qint64(std::ceil(t0 * steps));
        const auto last = std::min(qint64(steps) - 1, qint64(std::floor(t1 * steps)));
        for (qint64 i = first; i <= last; ++i) {
            const double x = line.x1() + double(i) * sx, y = line.y1() + double(i) * sy;
            // Step 150 in the example above lands exactly on x = 50 = w, and this test drops it
            // before indexing.
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            // Both coordinates are non-negative here, so truncating with int() is the same as
            // taking the floor.
            QRgb& pixel = reinterpret_cast<QRgb*>(bits + int(y) * stride)[int(x)];
            pixel = source + byteMul(pixel, keep);
        }
    }
}

void drawAnimationPreview(QImage& surface, const QString& id, const Look& look) {
    // The fill is laid before the id is checked, so an unknown id still gives a plain base colour.
    const QString fill = look.wall.mode == u"gradient" ? mixColor(look.wall.a, look.wall.b, 0.5)
                                                       : animationBase(look);
    surface.fill(toColor(fill));
    const AnimationKind* kind = findAnimation(id);
    if (!kind) return;
    // The frame goes into its own transparent image, because many frame functions clear their
    // surface before drawing, and that would wipe the fill.
    QImage frame(surface.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const FrameFn draw = kind->build(frame.width(), frame.height(), animationColors(look), 0.7);
    // Positions are placed at random on every build, so each preview comes out different.
    draw(frame, 3, 0.02);
    QPainter p(&surface);
    p.drawImage(0, 0, frame);
}

}  // namespace cellora
