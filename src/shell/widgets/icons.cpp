/*
 * Turns icon names into pictures. hasIcon checks a name against a fixed list, source reads and
 * keeps each SVG's text from the resources, and render replaces the colour placeholders and
 * rasterises the result at device-pixel size. iconPixmap ties these together and keeps the results
 * in a static cache keyed by name, size, ratio and both colours. paintIcon and LineIconEngine both
 * go through iconPixmap, so a QIcon picks up the colours current when it is painted rather than
 * when it was made.
 */
#include "shell/widgets/icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Every icon the interface may ask for. A name outside this list draws nothing, even when a
// picture of that name exists (the application mark is drawn by the title bar itself).
constexpr const char* IconNames[] = {"bdBottom",
                                     "bdTop",
                                     "bdLeft",
                                     "bdRight",
                                     "bdNone",
                                     "bdAll",
                                     "bdOutside",
                                     "bdThickOutside",
                                     "bdInside",
                                     "bdBottomDouble",
                                     "bdThickBottom",
                                     "bdTopBottom",
                                     "bdTopThickBottom",
                                     "save",
                                     "undo",
                                     "redo",
                                     "cut",
                                     "copy",
                                     "paste",
                                     "painter",
                                     "bold",
                                     "italic",
                                     "underline",
                                     "strike",
                                     "borders",
                                     "fill",
                                     "fontcolor",
                                     "alignTop",
                                     "alignMiddle",
                                     "alignBottom",
                                     "alignLeft",
                                     "alignCenter",
                                     "alignRight",
                                     "wrap",
                                     "merge",
                                     "indentInc",
                                     "indentDec",
                                     "currency",
                                     "percent",
                                     "comma",
                                     "decInc",
                                     "decDec",
                                     "condfmt",
                                     "styles",
                                     "insertCells",
                                     "deleteCells",
                                     "formatCells",
                                     "autosum",
                                     "fillDown",
                                     "eraser",
                                     "sort",
                                     "filter",
                                     "find",
                                     "search",
                                     "fx",
                                     "names",
                                     "defineName",
                                     "freeze",
                                     "zoom",
                                     "gridlines",
                                     "sheetAdd",
                                     "rowsInsert",
                                     "colsInsert",
                                     "print",
                                     "pdf",
                                     "newDoc",
                                     "open",
                                     "saveAs",
                                     "exportIcon",
                                     "info",
                                     "close",
                                     "minimize",
                                     "maximize",
                                     "restore",
                                     "moon",
                                     "sun",
                                     "chevron",
                                     "plus",
                                     "left",
                                     "right",
                                     "check",
                                     "table",
                                     "unfreeze",
                                     "header",
                                     "calc",
                                     "stats",
                                     "paintbrush",
                                     "trash",
                                     "window",
                                     "palette"};

// Rendered pictures, emptied whole when full.
constexpr qsizetype CacheLimit = 600;

// Colours are stored as QRgb, alpha included, so the same icon in another text colour or accent
// gets its own entry. dpr is compared exactly.
struct IconKey {
    QString name;
    int size;
    double dpr;
    QRgb text, accent;
    bool operator==(const IconKey&) const = default;
};

// QHash finds this overload by argument-dependent lookup on IconKey.
size_t qHash(const IconKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.name, k.size, k.dpr, k.text, k.accent);
}

// The SVG text of a known icon, read once; empty for an unknown name.
const QByteArray& source(const QString& name) {
    // A failed read stores an empty array, so that file is not tried again and iconPixmap returns
    // null for it.
    static QHash<QString, QByteArray> sources;
    static const QByteArray none;
    // Unknown names return before the hash is touched, so the hash only ever holds listed names.
    if (!hasIcon(name)) return none;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
        it = sources.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *it;
}

QPixmap render(const QByteArray& svg, const QColor& text, const QColor& accent, int size,
               double dpr) {
    // Every occurrence of each placeholder is replaced, with a colour such as "#1f1f1f". HexRgb
    // drops alpha, so the text colour's alpha is applied through the painter's opacity instead.
    QByteArray coloured = svg;
    coloured.replace("currentColor", text.name(QColor::HexRgb).toLatin1());
    coloured.replace("AccentColor", accent.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(coloured);
    // An empty or malformed SVG gives a null pixmap, and iconPixmap caches that null like any
    // other result.
    if (!renderer.isValid()) return {};

    // The size is rounded up to whole device pixels, with a minimum of 1. For example, 16 at 1.5
    // gives 24, and 15 at 1.25 gives 18.75, which becomes 19.
    const int device = std::max(1, static_cast<int>(std::ceil(size * dpr)));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(text.alphaF());
        renderer.render(&p, QRectF(0, 0, device, device));
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // With the ratio set, a 24-pixel image at 1.5 draws as 16 logical pixels.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Paints the icon in the colours current when it is drawn, so a QIcon made once follows a change
// of look. Disabled icons are drawn at 45% opacity.
class LineIconEngine : public QIconEngine {
  public:
    explicit LineIconEngine(QString name) : name_(std::move(name)) {}

    // The icon is drawn at the smaller side of rect. The disabled fade multiplies the painter's
    // existing opacity, and save/restore undoes it.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * 0.45);
        paintIcon(*painter, name_, rect, std::min(rect.width(), rect.height()));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` counts device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The size is turned back into logical pixels from the smaller side: 32 × 32 at scale 2
        // asks iconPixmap for 16 at ratio 2.
        const int logical = std::max(1, qRound(std::min(size.width(), size.height()) / scale));
        QPixmap picture = iconPixmap(name_, logical, scale);
        if (mode != QIcon::Disabled || picture.isNull()) return picture;
        // The faded copy has the same size and ratio and is drawn at 45% onto transparency.
        QPixmap faded(picture.size());
        faded.setDevicePixelRatio(picture.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.45);
        p.drawPixmap(0, 0, picture);
        return faded;
    }

    // Only the name is copied; colours are looked up each time the icon is rendered.
    QIconEngine* clone() const override { return new LineIconEngine(name_); }
    QString key() const override { return QStringLiteral("cellora-line"); }
    // For a name outside the list this reports null, so QIcon::isNull is true for it.
    bool isNull() override { return !hasIcon(name_); }

  private:
    QString name_;
};

}  // namespace

// A linear, case-sensitive comparison against each listed name.
bool hasIcon(const QString& name) {
    return std::any_of(std::begin(IconNames), std::end(IconNames),
                       [&](const char* known) { return name == QLatin1String(known); });
}

QPixmap iconPixmap(const QString& name, int size, double dpr, QColor text) {
    if (size <= 0) return {};
    const QByteArray& svg = source(name);
    if (svg.isEmpty()) return {};
    if (dpr <= 0) dpr = 1;
    // An invalid colour means the interface text colour. The accent is always read at call time,
    // so a change of look produces new cache keys.
    if (!text.isValid()) text = uiColors().text;
    const QColor accent = uiColors().accent;

    // Asked for every icon of the chrome in every repaint, the wallpaper's frames included: the
    // key is cheap to make.
    static QHash<IconKey, QPixmap> cache;
    const IconKey key{name, size, dpr, text.rgba(), accent.rgba()};
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QPixmap pixmap = render(svg, text, accent, size, dpr);
    // The whole cache is dropped on reaching 600 entries, before the insert, so it never holds
    // more than 600.
    if (cache.size() >= CacheLimit) cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}

void paintIcon(QPainter& painter, const QString& name, const QRectF& box, int size, QColor text) {
    const QPaintDevice* device = painter.device();
    // Without a paint device the ratio falls back to 1.
    const double dpr = device != nullptr ? device->devicePixelRatioF() : 1.0;
    const QPixmap picture = iconPixmap(name, size, dpr, text);
    if (picture.isNull()) return;
    // `size`, not the box, sets the picture's size, and the picture is centred and snapped to
    // whole pixels. For example, a box at 0,0 of 24 × 24 with size 16 puts the corner at 4,4; a
    // 25-wide box has centre 12.5, giving 4.5, which rounds to 5.
    const QPointF corner(box.center().x() - size / 2.0, box.center().y() - size / 2.0);
    painter.drawPixmap(QPointF(std::round(corner.x()), std::round(corner.y())), picture);
}

// QIcon takes ownership of the engine. The warm-up call uses ratio 1 and the current colours.
QIcon iconSet(const QString& name, int size) {
    QIcon icon(new LineIconEngine(name));
    // Asking once fills the cache for the common size; the engine renders any other on demand.
    iconPixmap(name, size);
    return icon;
}

}  // namespace cellora
