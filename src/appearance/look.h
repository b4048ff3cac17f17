#pragma once
// The user's look of the window: a palette of seventeen colour roles, gradients of the top bar
// and the ribbon, the wallpaper, texture and animation behind a see-through sheet, the interface
// font and size, corner rounding and motion. It belongs to the user, not to any workbook.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace cellora {

// The colour roles, in the order and groups of the Appearance panel's Colors page.
struct Palette {
    QString bar, barText;                              // top bar
    QString accent, ribbon, chrome, status, hover;     // toolbars
    QString sheet, cellText, grid, hdr, hdrText, sel;  // sheet
    QString panel, text, muted, border;                // menus and text
    friend bool operator==(const Palette&, const Palette&) = default;
};

struct PaletteRole {
    const char* id;
    const char* group;
    const char* label;
    QString Palette::*field;
};
// The seventeen roles with their groups and labels, in panel order.
const std::array<PaletteRole, 17>& paletteRoles();

struct Gradient {
    bool on = false;
    QString to;
    double angle = 90;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct WallSpec {
    QString mode = QStringLiteral("none");  // "none", "gradient" or "image"
    QString a, b;
    double angle = 135;
    bool radial = false;
    friend bool operator==(const WallSpec&, const WallSpec&) = default;
};

struct TextureSpec {
    QString id = QStringLiteral("none");
    double strength = 40;  // percent, 0..100
    double scale = 100;    // percent, 50..250
    friend bool operator==(const TextureSpec&, const TextureSpec&) = default;
};

struct AnimSpec {
    QString id = QStringLiteral("none");
    double speed = 100;                            // percent, 25..250
    double amount = 100;                           // percent, 25..150
    QString quality = QStringLiteral("balanced");  // "eco", "balanced", "smooth"
    bool pauseUnfocused = true;
    friend bool operator==(const AnimSpec&, const AnimSpec&) = default;
};

struct Look {
    QString id;
    QString name;
    Palette c;
    Gradient barGrad;
    Gradient ribbonGrad;
    WallSpec wall;
    TextureSpec texture;
    AnimSpec anim;
    double sheetAlpha = 100;  // 15..100
    double uiAlpha = 100;     // 30..100
    QString font = QStringLiteral("segoe");
    double fontSize = 12;  // 11..14
    double radius = 0;     // 0..12
    bool motion = true;
    friend bool operator==(const Look&, const Look&) = default;
};

// A look with the defaults, its gradient and wallpaper colours derived from the palette.
Look newLook(const QString& id, const QString& name, const Palette& palette);
// A wallpaper, texture or animation: the sheet and toolbars may be see-through.
bool isDecorated(const Look& look);
// Its panel colour is dark (luminance below 0.3).
bool isDarkLook(const Look& look);

struct InterfaceFont {
    const char* id;
    const char* label;
    QStringList families;  // tried in order; the last is a generic family
};
const std::vector<InterfaceFont>& interfaceFonts();
// The families of a font id; "segoe"'s for an unknown one.
QStringList fontFamilies(const QString& id);

}  // namespace cellora
