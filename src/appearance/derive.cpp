/*
 * Turns a Look into the interface colours (UiColors) and the grid's colours (GridTheme).
 * gridThemeFor calls uiColorsFor to share the track and thumb colours. The look's uiAlpha and
 * sheetAlpha percentages set opacity only when the look is decorated; otherwise everything stays
 * opaque. For the unedited classic and dark looks, hand-picked values overwrite some derived ones,
 * so those override blocks must run after the derivation.
 */
#include "appearance/derive.h"

#include <algorithm>

#include "appearance/colors.h"
#include "appearance/themes.h"

namespace cellora {

namespace {

// Unedited default themes keep a few hand-picked colours instead of derived ones.
bool isFixedDefault(const Look& look) {
    return look.id == u"classic" || look.id == u"dark";
}

QColor hex(const char* text) {
    return QColor(QString::fromLatin1(text));
}

}  // namespace

UiColors uiColorsFor(const Look& look) {
    const Palette& p = look.c;
    const bool dark = isDarkLook(look);
    // uiAlpha is a percentage: 40 gives 0.4, so the ribbon gets 0.4 while the bar is raised to its
    // 0.55 floor.
    const double u = isDecorated(look) ? look.uiAlpha / 100 : 1;
    UiColors ui;
    ui.dark = dark;
    ui.accent = toColor(p.accent);
    ui.accentDark = toColor(mixColor(p.accent, QStringLiteral("#000000"), 0.2));
    ui.onAccent = toColor(textColorOn(p.accent));
    // Accent text is read on the panel and, as the active ribbon tab's label, on the ribbon, which
    // is a shade further from the text: readable on the one, it is made readable on the other too.
    ui.accentText = toColor(readableOn(readableOn(p.sel, p.panel), p.ribbon));
    ui.pressed = toColor(mixColor(p.ribbon, p.accent, 0.26));
    ui.bar = withAlpha(p.bar, std::max(u, 0.55));
    // An invalid QColor marks the gradient as off.
    ui.barGradTo = look.barGrad.on ? withAlpha(look.barGrad.to, std::max(u, 0.55)) : QColor();
    ui.barGradAngle = look.barGrad.angle;
    ui.barText = toColor(p.barText);
    // Translucent bar text, independent of decoration, so hovers tint toward the text colour.
    ui.barHover = withAlpha(p.barText, 0.18);
    ui.ribbon = withAlpha(p.ribbon, u);
    ui.ribbonGradTo = look.ribbonGrad.on ? withAlpha(look.ribbonGrad.to, u) : QColor();
    ui.ribbonGradAngle = look.ribbonGrad.angle;
    // Built with toColor, not withAlpha, so the active tab stays opaque even when the ribbon is
    // see-through.
    ui.ribbonTab = toColor(p.ribbon);
    ui.chrome = withAlpha(p.chrome, u);
    ui.status = withAlpha(p.status, u);
    ui.hover = withAlpha(p.hover, std::max(u, 0.75));
    ui.sheet = toColor(p.sheet);
    ui.input = withAlpha(p.sheet, std::max(u, 0.8));
    ui.panel = toColor(p.panel);
    ui.text = toColor(p.text);
    ui.muted = toColor(p.muted);
    // A fixed red, nudged toward black or white until it reaches 3.6:1 on the panel.
    ui.error = toColor(readableOn(QStringLiteral("#c42b1c"), p.panel));
    ui.border = toColor(p.border);
    ui.softBorder = toColor(mixColor(p.border, p.ribbon, 0.4));
    ui.selection = withAlpha(p.sel, 0.3);
    // Dark looks lighten the scrollbar thumbs toward white; light looks darken them toward black.
    if (dark) {
        ui.thumb = toColor(mixColor(p.chrome, QStringLiteral("#ffffff"), 0.25));
        ui.thumbHover = toColor(mixColor(p.chrome, QStringLiteral("#ffffff"), 0.45));
    } else {
        ui.thumb = toColor(mixColor(p.chrome, QStringLiteral("#000000"), 0.22));
        ui.thumbHover = toColor(mixColor(p.chrome, QStringLiteral("#000000"), 0.36));
    }
    // 153 is 60% opacity and 56 about 22%.
    ui.shadow = QColor(0, 0, 0, dark ? 153 : 56);
    ui.radius = int(look.radius);
    // fontFamilies falls back to the first font for unknown ids. Its first entry becomes the
    // family and the rest the fallbacks.
    const QStringList families = fontFamilies(look.font);
    ui.fontFamily = families.value(0);
    ui.fontFallbacks = families.mid(1);
    ui.fontSize = int(look.fontSize);
    ui.motion = look.motion;
    // Runs last so these fixed colours replace the derived ones. thumbHover is the same for both
    // looks.
    if (isFixedDefault(look)) {
        const bool classic = look.id == u"classic";
        ui.accentDark = hex(classic ? "#185c37" : "#1f6d43");
        ui.pressed = hex(classic ? "#cfe8da" : "#2f5a45");
        ui.softBorder = hex(classic ? "#e1e1e1" : "#3a3a3a");
        ui.accentText = hex(classic ? "#217346" : "#8fe0b2");
        ui.thumb = hex(classic ? "#c1c1c1" : "#5a5a5a");
        ui.thumbHover = hex("#a0a0a0");
    }
    return ui;
}

GridTheme gridThemeFor(const Look& look) {
    const Palette& p = look.c;
    const bool decorated = isDecorated(look);
    const double s = decorated ? look.sheetAlpha / 100 : 1;
    // Headings carry text over whatever the wallpaper shows at the window's edges (a sun, a
    // glowing disk): they stay at least 85% opaque.
    const double h = decorated ? std::max(look.uiAlpha / 100, 0.85) : 1;
    const UiColors ui = uiColorsFor(look);
    GridTheme g;
    g.bg = withAlpha(p.sheet, s);
    g.solid = toColor(p.sheet);
    // When decorated, gridlines stay at least 55% opaque however low sheetAlpha goes.
    g.grid = decorated ? withAlpha(p.grid, std::max(0.55, s)) : toColor(p.grid);
    g.hdrBg = withAlpha(p.hdr, h);
    g.hdrText = toColor(p.hdrText);
    g.hdrLine = toColor(mixColor(p.hdr, p.hdrText, 0.25));
    const QString selBg = mixColor(p.hdr, p.sel, 0.28);
    g.hdrSelBg = toColor(selBg);
    // The label is made readable on the blended heading background, not on the plain header
    // colour.
    g.hdrSelText = toColor(readableOn(p.sel, selBg));
    g.hdrAllSelBg = toColor(mixColor(p.hdr, p.sel, 0.48));
    g.text = toColor(p.cellText);
    g.accent = toColor(p.sel);
    // Dark looks get a stronger fill so the selection shows.
    g.selFill = withAlpha(p.sel, isDarkLook(look) ? 0.2 : 0.14);
    g.freeze = toColor(mixColor(p.sheet, p.cellText, 0.45));
    g.filterBg = toColor(mixColor(p.hdr, p.cellText, 0.06));
    g.filterLine = toColor(mixColor(p.hdr, p.cellText, 0.35));
    g.corner = toColor(mixColor(p.hdr, p.hdrText, 0.4));
    g.track = ui.chrome;
    g.thumb = ui.thumb;
    g.thumbHover = ui.thumbHover;
    // True for a dark sheet, below the same 0.3 luminance threshold used for dark looks.
    g.lightAuto = luminance(p.sheet) < 0.3;
    // Only a decorated look with sheetAlpha under 100 is see-through.
    g.transparent = decorated && s < 1;
    if (isFixedDefault(look)) {
        const bool classic = look.id == u"classic";
        g.hdrSelBg = hex(classic ? "#d3f0e0" : "#27493a");
        g.hdrSelText = hex(classic ? "#0e5c2f" : "#a6e3bf");
        g.hdrAllSelBg = hex(classic ? "#a8d7bc" : "#2f6b4b");
        g.hdrLine = hex(classic ? "#c8c8c8" : "#454545");
        // Alphas of 33 and 46 are roughly 13% and 18%.
        g.selFill = classic ? QColor(33, 115, 70, 33) : QColor(63, 181, 122, 46);
        g.freeze = hex(classic ? "#8c8c8c" : "#7a7a7a");
        g.filterBg = hex(classic ? "#f0f0f0" : "#3a3a3a");
        g.filterLine = hex(classic ? "#a0a0a0" : "#6a6a6a");
        g.corner = hex(classic ? "#b4b4b4" : "#5a5a5a");
    }
    return g;
}

}  // namespace cellora
