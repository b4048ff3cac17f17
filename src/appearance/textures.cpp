/*
 * Paints and caches the repeating texture tiles. textures() lists each id with its label and tile
 * size. textureTile looks the id up, then paints a transparent square of that size in white or
 * black through drawTile, whose coordinates are written for those sizes. The result is kept per id
 * and shade in a static cache. The noisy tiles come from noiseSpecks, which restarts SeededRandom
 * from the same seed on each call.
 */
#include "appearance/textures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace cellora {

namespace {

// Lines along a list of points, each list one stroke.
void strokePaths(QPainter& p, std::initializer_list<std::initializer_list<QPointF>> paths) {
    QPainterPath path;
    for (const auto& points : paths) {
        // Each inner list must hold at least one point. Its first point starts a new subpath, so
        // separate strokes are not joined.
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it) path.lineTo(*it);
    }
    // Only the pen is used: the paths are outlined, never filled.
    p.strokePath(path, p.pen());
}

// Streaks (or specks, at width 1) of noise, each a rectangle one pixel high.
void drawSpecks(QPainter& p, const QColor& ink, int tile, int count, double width) {
    for (const Speck& s : noiseSpecks(tile, count)) {
        QColor c = ink;
        c.setAlphaF(float(s.opacity));
        p.fillRect(QRectF(s.x, s.y, width, 1), c);
    }
}

void drawTile(QPainter& p, const QString& id, int tile, const QColor& ink) {
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    if (id == u"dots") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
    } else if (id == u"grid") {
        // The 0.5 offset puts the one-pixel line on pixel row and column 0. The right and bottom
        // edges fall at 32.5, outside the 32-pixel tile, so each tile draws only its left and top
        // lines and the repeats close the grid.
        p.drawRect(QRectF(0.5, 0.5, 32, 32));
    } else if (id == u"diagonal") {
        // On the 16-pixel tile the main stripe runs along x + y = 16. The corner pieces lie on x +
        // y = 0 and x + y = 32, so the stripes continue across tile edges, 16 apart.
        strokePaths(p, {{{-2, 18}, {18, -2}}, {{-2, 2}, {2, -2}}, {{14, 18}, {18, 14}}});
    } else if (id == u"cross") {
        p.setOpacity(0.7);
        strokePaths(p, {{{0, 0}, {20, 20}}, {{20, 0}, {0, 20}}});
    } else if (id == u"carbon") {
        QColor strong = ink, weak = ink;
        strong.setAlphaF(0.55f);
        weak.setAlphaF(0.2f);
        // Two 6-pixel squares of each strength form a checkerboard that fills the 12-pixel tile.
        p.fillRect(QRectF(0, 0, 6, 6), strong);
        p.fillRect(QRectF(6, 6, 6, 6), strong);
        p.fillRect(QRectF(6, 0, 6, 6), weak);
        p.fillRect(QRectF(0, 6, 6, 6), weak);
    } else if (id == u"paper") {
        drawSpecks(p, ink, tile, 1500, 1);
    } else if (id == u"grain") {
        drawSpecks(p, ink, tile, 3200, 1);
    } else if (id == u"linen") {
        drawSpecks(p, ink, tile, 420, 14);
        // The second pass maps (x, y) to (96 − y, x). It lays the same specks again, turned to run
        // vertically within the 96-pixel tile, crossing the first pass.
        p.translate(96, 0);
        p.rotate(90);
        drawSpecks(p, ink, tile, 420, 14);
    } else if (id == u"brushed") {
        drawSpecks(p, ink, tile, 900, 46);
    } else if (id == u"hex") {
        strokePaths(p, {{{0, 12}, {10.5, 6}, {21, 12}, {31.5, 6}, {42, 12}},
                        {{10.5, 6}, {10.5, 0}},
                        {{31.5, 6}, {31.5, 0}},
                        {{0, 12}, {0, 30}},
                        {{21, 12}, {21, 30}},
                        {{42, 12}, {42, 30}},
                        {{0, 30}, {10.5, 36}, {21, 30}, {31.5, 36}, {42, 30}},
                        {{10.5, 36}, {10.5, 42}},
                        {{31.5, 36}, {31.5, 42}}});
    } else if (id == u"scales") {
        // The lower half of each circle: from angle 0 clockwise (downwards on screen) to 180°.
        for (QPointF c :
             {QPointF(0, 0), QPointF(40, 0), QPointF(20, 20), QPointF(0, 40), QPointF(40, 40)}) {
            // The centres are the four corners and the middle of the 40-pixel tile, so an arc cut
            // by an edge is completed by the neighbouring tile.
            p.drawArc(QRectF(c.x() - 20, c.y() - 20, 40, 40), 0, -180 * 16);
        }
    } else if (id == u"circuit") {
        strokePaths(p, {{{0, 16}, {20, 16}, {32, 28}, {32, 64}},
                        {{32, 0}, {32, 8}, {46, 22}, {64, 22}},
                        {{0, 48}, {14, 48}},
                        {{48, 64}, {48, 44}, {64, 44}}});
        // Filled dots mark three of the line ends.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (QPointF c : {QPointF(14, 48), QPointF(48, 44), QPointF(20, 16)})
            p.drawEllipse(c, 2.4, 2.4);
    }
}

}  // namespace

const std::vector<TextureKind>& textures() {
    // The tile sizes here must match the coordinates drawTile uses. An id listed here but not
    // handled there gives a fully transparent tile.
    static const std::vector<TextureKind> list = {
        {"dots", "Dots", 24},         {"grid", "Blueprint", 32}, {"diagonal", "Pinstripe", 16},
        {"cross", "Crosshatch", 20},  {"carbon", "Carbon", 12},  {"paper", "Paper", 160},
        {"grain", "Film Grain", 128}, {"linen", "Linen", 96},    {"brushed", "Brushed Metal", 200},
        {"hex", "Honeycomb", 42},     {"scales", "Scales", 40},  {"circuit", "Circuit", 64},
    };
    return list;
}

const TextureKind* findTexture(const QString& id) {
    for (const TextureKind& t : textures()) {
        if (id == QLatin1String(t.id)) return &t;
    }
    return nullptr;
}

std::vector<Speck> noiseSpecks(int tile, int count) {
    // A new generator is made on each call. Its first draw is 7919 × 16807 = 133094633 over
    // 2147483647, about 0.062, so the first speck's opacity is about 0.099.
    SeededRandom random(7919);
    std::vector<Speck> specks;
    specks.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Speck s{};
        s.opacity = 0.08 + 0.3 * random.next();
        s.x = random.next() * tile;
        s.y = random.next() * tile;
        specks.push_back(s);
    }
    return specks;
}

QImage textureTile(const QString& id, bool dark) {
    static QHash<QString, QImage> cache;
    const TextureKind* kind = findTexture(id);
    // An unknown id returns before anything is cached.
    if (!kind) return {};
    // Each id has a dark and a light copy; "grid" gives the keys "gridd" and "gridl".
    const QString key = id + (dark ? u'd' : u'l');
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QImage tile(kind->tile, kind->tile, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        drawTile(p, id, kind->tile, dark ? Qt::white : Qt::black);
    }
    cache.insert(key, tile);
    return tile;
}

}  // namespace cellora
