/*
 * Builds the table of built-in themes and derives palettes from an accent colour. Each Row names
 * an accent, darkness and tint, plus an optional bar gradient, wallpaper, texture, animation,
 * opacities, font and palette overrides. build turns a row into a Look through paletteFor and
 * newLook, then applies those options. builtinThemes builds the table once, in row order;
 * builtinLook reads from it, and lookInOtherMode rederives a look's palette the same way.
 */
#include "appearance/themes.h"

#include <functional>

#include "appearance/colors.h"

namespace cellora {

// Each tinted colour mixes a fixed grey with the accent e at weight k × f, where f scales the tint
// per role; Midnight's border uses 0.12 × 1.5 = 0.18. Light panels and sheets take smaller factors
// (0.4 and 0.25), so they stay nearly white. Text and muted greys are fixed per mode.
Palette paletteFor(const QString& e, bool dark, double k) {
    const auto r = [&](const char* base, double f = 1) {
        return mixColor(QString::fromLatin1(base), e, k * f);
    };
    Palette p;
    p.accent = e;
    // A dark theme's bar is the accent mixed with black at 0.22; a light theme's bar is the accent
    // itself.
    p.bar = dark ? mixColor(e, QStringLiteral("#000000"), 0.22) : e;
    p.barText = textColorOn(p.bar);
    p.ribbon = dark ? r("#2d2d2d") : r("#f8f8f8");
    p.chrome = dark ? r("#292929") : r("#f3f3f3");
    p.status = dark ? r("#292929") : r("#f3f3f3");
    p.panel = dark ? r("#2b2b2b") : r("#ffffff", 0.4);
    p.text = dark ? QStringLiteral("#ececec") : QStringLiteral("#242424");
    p.muted = dark ? QStringLiteral("#a4a4a4") : QStringLiteral("#666666");
    p.border = dark ? r("#4a4a4a", 1.5) : r("#d0d0d0", 1.5);
    p.hover = dark ? r("#3d3d3d", 2) : r("#e6e6e6", 1.6);
    p.sheet = dark ? r("#1e1e1e") : r("#ffffff", 0.25);
    p.cellText = dark ? QStringLiteral("#e8e8e8") : QStringLiteral("#000000");
    p.grid = dark ? r("#3a3a3a", 1.3) : r("#d4d4d4", 1.2);
    p.hdr = dark ? r("#2b2b2b") : r("#f5f5f5");
    p.hdrText = dark ? QStringLiteral("#c8c8c8") : QStringLiteral("#444444");
    // The selection is checked against the untinted sheet base, not p.sheet.
    p.sel = readableOn(e, dark ? QStringLiteral("#1e1e1e") : QStringLiteral("#ffffff"));
    return p;
}

// The values follow Palette's field order: bar, barText, accent, ribbon, chrome, status, hover,
// sheet, cellText, grid, hdr, hdrText, sel, panel, text, muted, border. Reordering those fields
// would shift these colours without any error.
Palette classicPalette() {
    return Palette{"#217346", "#ffffff", "#217346", "#f8f8f8", "#f3f3f3", "#f3f3f3",
                   "#e6e6e6", "#ffffff", "#000000", "#d4d4d4", "#f5f5f5", "#444444",
                   "#217346", "#ffffff", "#242424", "#6b6b6b", "#d4d4d4"};
}

Palette darkPalette() {
    return Palette{"#2d8a58", "#ffffff", "#2d8a58", "#2f2f2f", "#2b2b2b", "#2b2b2b",
                   "#3c3c3c", "#1f1f1f", "#e8e8e8", "#3a3a3a", "#2b2b2b", "#c8c8c8",
                   "#3fb57a", "#2b2b2b", "#ececec", "#a0a0a0", "#484848"};
}

namespace {

// One row of the theme table: accent, darkness and the options that differ from a plain theme.
struct Row {
    const char* group;
    const char* id;
    const char* name;
    const char* accent;
    bool dark;
    // How strongly the accent tints the greys; 0 keeps them neutral.
    double tint = 0.08;
    const char* barFrom = nullptr;
    const char* barTo = nullptr;
    double barAngle = 90;
    const char* wallFrom = nullptr;
    const char* wallTo = nullptr;
    double wallAngle = 135;
    const char* animation = nullptr;
    const char* texture = nullptr;
    double textureStrength = 0;
    double sheet = 0;  // 0: the default for the kind of theme
    double ui = 0;
    const char* font = nullptr;
    // Runs after the palette is derived, so it can replace any derived colour.
    std::function<void(Palette&)> overrides = {};
};

Look build(const Row& row) {
    const QString id = QString::fromLatin1(row.id);
    // classic and dark take fixed palettes, ignoring the row's accent and tint.
    Palette palette = id == u"classic" ? classicPalette()
                      : id == u"dark"
                          ? darkPalette()
                          : paletteFor(QString::fromLatin1(row.accent), row.dark, row.tint);
    if (row.overrides) row.overrides(palette);
    // Applied after the overrides, so a bar gradient's start colour wins over an override's bar.
    // The bar text is chosen for the midpoint of the gradient.
    if (row.barFrom) {
        palette.bar = QString::fromLatin1(row.barFrom);
        palette.barText = textColorOn(mixColor(palette.bar, QString::fromLatin1(row.barTo), 0.5));
    }
    Look look = newLook(id, QString::fromUtf8(row.name), palette);
    if (row.barFrom) look.barGrad = Gradient{true, QString::fromLatin1(row.barTo), row.barAngle};
    if (row.wallFrom) {
        look.wall = WallSpec{QStringLiteral("gradient"), QString::fromLatin1(row.wallFrom),
                             QString::fromLatin1(row.wallTo), row.wallAngle, false};
    }
    if (row.texture)
        look.texture = TextureSpec{QString::fromLatin1(row.texture), row.textureStrength, 100};
    if (row.animation) look.anim.id = QString::fromLatin1(row.animation);
    // Whether the theme shows anything behind the sheet; this picks the default opacities and the
    // corner radius.
    const bool decorated = row.wallFrom || row.texture || row.animation;
    // Row values win; otherwise the default is 76 (and 84 for the interface) for a decorated
    // theme, 100 for a plain one. Neon has only a bar gradient, so it stays at 100 with radius 2.
    // Paper has a texture, so it gets radius 4 and keeps its own 92 and 94.
    look.sheetAlpha = row.sheet > 0 ? row.sheet : decorated ? 76 : 100;
    look.uiAlpha = row.ui > 0 ? row.ui : decorated ? 84 : 100;
    look.radius = id == u"classic" || id == u"dark" ? 0 : decorated ? 4 : 2;
    if (row.font) look.font = QString::fromLatin1(row.font);
    return look;
}

// Animated themes and gradients: the row's bar gradient, wallpaper and opacities.
Row decorated(const char* group, const char* id, const char* name, const char* accent, bool dark,
              const char* anim, const char* barFrom, const char* barTo, const char* wallFrom,
              const char* wallTo, double wallAngle, double sheet, double ui, double tint = 0.08) {
    // Row's sixth member is tint, so the brace list takes it from the argument; the other options
    // are set by name below.
    Row row{group, id, name, accent, dark, tint};
    row.animation = anim;
    row.barFrom = barFrom;
    row.barTo = barTo;
    row.wallFrom = wallFrom;
    row.wallTo = wallTo;
    row.wallAngle = wallAngle;
    row.sheet = sheet;
    row.ui = ui;
    return row;
}

// The order here becomes the order of builtinThemes.
std::vector<Row> rows() {
    const char* A = "Animated";
    const char* G = "Gradient";
    std::vector<Row> t = {
        // The sheet at 72 rather than 62: over the white-hot inner disk, 62 leaves cell text
        // at a contrast of 3.7.
        decorated(A, "blackhole", "Black Hole", "#ff9d3c", true, "blackhole", "#2a1405", "#0b0710",
                  "#0a0612", "#020205", 135, 72, 72, 0.05),
        decorated(A, "warpdrive", "Warp Drive", "#58a6ff", true, "warp", "#0d2547", "#070b1a",
                  "#070b1a", "#02030a", 135, 66, 76),
        decorated(A, "northern", "Northern Lights", "#3ddc97", true, "aurora", "#0d3b3a", "#1b1642",
                  "#06121f", "#0b0824", 135, 66, 76),
        decorated(A, "retrowave", "Retro Wave", "#ff4fa3", true, "retro", "#5b1a8c", "#c42a7b",
                  "#14052b", "#3a0a4f", 135, 68, 78),
        decorated(A, "deepsea", "Deep Sea", "#23c4d8", true, "waves", "#074a63", "#0a2342",
                  "#04253a", "#020d1c", 180, 70, 80),
        decorated(A, "fireflies", "Firefly Forest", "#c6e04a", true, "fireflies", "#1f3a1a",
                  "#10241c", "#10241c", "#050d0b", 180, 68, 78),
        decorated(A, "rainy", "Rainy Night", "#7f9cf5", true, "rain", "#262f4f", "#141827",
                  "#1a2036", "#090b14", 180, 70, 80),
        decorated(A, "snowday", "Snow Day", "#4a90d9", false, "snow", "#4a90d9", "#7fb6ea",
                  "#b9d6ef", "#eaf3fb", 180, 74, 82),
        decorated(A, "lavalamp", "Lava Lamp", "#ff5e3a", true, "lava", "#7a1d12", "#3b0f2c",
                  "#25060f", "#0d0309", 180, 68, 78),
        decorated(A, "network", "Constellation", "#a78bfa", true, "constellation", "#33246b",
                  "#141033", "#17123a", "#07061a", 135, 70, 80),
        decorated(G, "sunset", "Sunset", "#f2643d", false, nullptr, "#f2643d", "#d8347f", "#ffd8b8",
                  "#f7c1d9", 135, 80, 88),
        decorated(G, "ocean", "Ocean", "#0a84c6", false, nullptr, "#0a84c6", "#16b3a8", "#c3e8f7",
                  "#c9f2e8", 135, 80, 88),
        decorated(G, "grape", "Grape Soda", "#8b4fe0", true, nullptr, "#8b4fe0", "#d1408f",
                  "#2a1650", "#3f1238", 135, 72, 82),
        decorated(G, "peach", "Peach", "#ef7f6a", false, nullptr, "#f6a07a", "#ef6f8c", "#ffe6d6",
                  "#ffd9e2", 135, 82, 90),
        decorated(G, "mint", "Fresh Mint", "#14a98a", false, nullptr, "#14a98a", "#5ac85a",
                  "#d3f6ea", "#e9f8cf", 135, 82, 90),
        decorated(G, "ember", "Ember", "#ff7a2f", true, nullptr, "#b5300f", "#ef8a1e", "#3a1208",
                  "#160807", 135, 74, 84),
    };
    // Short rows keep the defaults: tint 0.08 unless a sixth value is given, and no decoration.
    t.push_back({"Dark", "dark", "Cellora Dark", "#2d8a58", true});
    t.push_back({"Dark", "midnight", "Midnight", "#4c8df6", true, 0.12});
    t.push_back({"Dark", "graphite", "Graphite", "#8a94a6", true, 0.05});
    Row oled{"Dark", "oled", "True Black", "#34d399", true, 0};
    // The tint-0 palette survives only in the roles not set here, such as text and selection.
    oled.overrides = [](Palette& p) {
        p.sheet = "#000000", p.ribbon = "#0a0a0a", p.chrome = "#0a0a0a", p.status = "#0a0a0a";
        p.panel = "#111111", p.hdr = "#0d0d0d", p.grid = "#242424", p.border = "#2c2c2c";
        p.hover = "#1f1f1f", p.bar = "#000000", p.barText = "#ffffff";
    };
    t.push_back(oled);
    t.push_back({"Dark", "plum", "Plum", "#c678dd", true, 0.13});
    Row neon{"Dark", "neon", "Neon", "#00e5c7", true, 0.06};
    neon.barFrom = "#00a896";
    neon.barTo = "#7b2ff7";
    neon.font = "consolas";
    t.push_back(neon);
    t.push_back({"Light", "classic", "Cellora Classic", "#217346", false});
    t.push_back({"Light", "sky", "Sky", "#2f6fd0", false});
    t.push_back({"Light", "rose", "Rose", "#d6336c", false});
    t.push_back({"Light", "violet", "Violet", "#7048e8", false});
    Row sepia{"Light", "sepia", "Paper", "#9a6b3f", false, 0.1};
    sepia.texture = "paper";
    sepia.textureStrength = 45;
    sepia.sheet = 92;
    sepia.ui = 94;
    sepia.font = "georgia";
    sepia.overrides = [](Palette& p) {
        p.sheet = "#fbf5e9", p.ribbon = "#f3ead8", p.chrome = "#efe5d1", p.status = "#efe5d1";
        p.panel = "#fbf5e9", p.hdr = "#f1e8d6";
    };
    t.push_back(sepia);
    t.push_back({"Light", "mono", "Monochrome", "#404040", false, 0});
    return t;
}

}  // namespace

const std::vector<ThemeEntry>& builtinThemes() {
    // Built on the first call and shared afterwards; each entry pairs the row's group with its
    // built look.
    static const std::vector<ThemeEntry> themes = [] {
        std::vector<ThemeEntry> out;
        for (const Row& row : rows()) out.push_back({row.group, build(row)});
        return out;
    }();
    return themes;
}

Look lookInOtherMode(const Look& current, bool dark) {
    Look look = current;
    // The result no longer matches a built-in theme, so it is marked custom.
    look.id = QStringLiteral("custom");
    look.name = QStringLiteral("Custom");
    // Only colours change: wallpaper, texture, animation, opacities, font and radius carry over
    // from current.
    look.c = paletteFor(current.c.accent, dark, 0.09);
    // With the gradient on, the bar text is chosen again for the midpoint of the new bar and the
    // kept end colour. With it off, the end is reset to the new bar darkened by 0.25, ready for
    // when it is turned on.
    if (look.barGrad.on) {
        look.c.barText = textColorOn(mixColor(look.c.bar, look.barGrad.to, 0.5));
    } else {
        look.barGrad.to = mixColor(look.c.bar, QStringLiteral("#000000"), 0.25);
    }
    look.ribbonGrad.to = mixColor(look.c.ribbon, current.c.accent, 0.12);
    return look;
}

Look builtinLook(const QString& id) {
    for (const ThemeEntry& t : builtinThemes()) {
        if (t.look.id == id) return t.look;
    }
    // An unknown id falls back to classic, which is in the table, so the recursion ends after one
    // step.
    return builtinLook(QStringLiteral("classic"));
}

}  // namespace cellora
