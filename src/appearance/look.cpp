/*
 * Defines the editable palette roles, builds new looks with derived defaults, decides whether a
 * look is decorated or dark, and lists the interface fonts with their fallback chains. The role
 * table pairs each palette member with a key, a group and a label, so editors can reach every
 * colour through one loop. derive.cpp relies on isDecorated and isDarkLook to choose opacity and
 * shading. fontFamilies maps a stored font id to the family list UiColors uses.
 */
#include "appearance/look.h"

#include <QFontDatabase>

#include "appearance/colors.h"

namespace cellora {

const std::array<PaletteRole, 17>& paletteRoles() {
    // Built once on first use. Each entry's member pointer lets callers read or write that Palette
    // field by role rather than by name.
    static const std::array<PaletteRole, 17> roles = {{
        {"bar", "Top bar", "Background", &Palette::bar},
        {"barText", "Top bar", "Text and icons", &Palette::barText},
        {"accent", "Toolbars", "Accent", &Palette::accent},
        {"ribbon", "Toolbars", "Ribbon", &Palette::ribbon},
        {"chrome", "Toolbars", "Formula and tab bar", &Palette::chrome},
        {"status", "Toolbars", "Status bar", &Palette::status},
        {"hover", "Toolbars", "Hover", &Palette::hover},
        {"sheet", "Sheet", "Background", &Palette::sheet},
        {"cellText", "Sheet", "Text", &Palette::cellText},
        {"grid", "Sheet", "Gridlines", &Palette::grid},
        {"hdr", "Sheet", "Row and column headers", &Palette::hdr},
        {"hdrText", "Sheet", "Header text", &Palette::hdrText},
        {"sel", "Sheet", "Selection", &Palette::sel},
        {"panel", "Menus and text", "Menus and dialogs", &Palette::panel},
        {"text", "Menus and text", "Text", &Palette::text},
        {"muted", "Menus and text", "Secondary text", &Palette::muted},
        {"border", "Menus and text", "Borders", &Palette::border},
    }};
    return roles;
}

Look newLook(const QString& id, const QString& name, const Palette& palette) {
    Look look;
    look.id = id;
    look.name = name;
    look.c = palette;
    // Gradients start switched off, with ends ready for when they are turned on. The bar's end is
    // 25% darker at 90° (left to right), and the ribbon's leans 12% toward the accent at 180° (top
    // to bottom).
    look.barGrad = Gradient{false, mixColor(palette.bar, QStringLiteral("#000000"), 0.25), 90};
    look.ribbonGrad = Gradient{false, mixColor(palette.ribbon, palette.accent, 0.12), 180};
    // Wallpaper colours run from the sheet tinted 30% toward the accent to the plain sheet.
    look.wall.a = mixColor(palette.sheet, palette.accent, 0.3);
    look.wall.b = palette.sheet;
    return look;
}

bool isDecorated(const Look& look) {
    // A wallpaper mode, texture or animation other than "none" makes the look decorated.
    return look.wall.mode != u"none" || look.texture.id != u"none" || look.anim.id != u"none";
}

bool isDarkLook(const Look& look) {
    // Darkness is judged by the panel colour, not the sheet.
    return luminance(look.c.panel) < 0.3;
}

const std::vector<InterfaceFont>& interfaceFonts() {
    static const std::vector<InterfaceFont> fonts = [] {
        // The system font family is read once, on first call, and sits second in the Segoe chain.
        const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return std::vector<InterfaceFont>{
            {"segoe", "Segoe UI", {"Segoe UI", system, "Arial", "sans-serif"}},
            {"variable", "Segoe UI Variable", {"Segoe UI Variable Text", "Segoe UI", "sans-serif"}},
            {"calibri", "Calibri", {"Calibri", "Carlito", "Segoe UI", "sans-serif"}},
            {"arial", "Arial", {"Arial", "sans-serif"}},
            {"verdana", "Verdana", {"Verdana", "sans-serif"}},
            {"tahoma", "Tahoma", {"Tahoma", "sans-serif"}},
            {"trebuchet", "Trebuchet MS", {"Trebuchet MS", "sans-serif"}},
            {"georgia", "Georgia", {"Georgia", "serif"}},
            {"cambria", "Cambria", {"Cambria", "Georgia", "serif"}},
            {"consolas", "Consolas", {"Consolas", "monospace"}},
            {"cascadia", "Cascadia Code", {"Cascadia Code", "Consolas", "monospace"}},
        };
    }();
    return fonts;
}

QStringList fontFamilies(const QString& id) {
    for (const InterfaceFont& f : interfaceFonts()) {
        if (id == QLatin1String(f.id)) return f.families;
    }
    // Unknown or empty ids fall back to the first entry's chain.
    return interfaceFonts().front().families;
}

}  // namespace cellora
