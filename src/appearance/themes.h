#pragma once
// The built-in themes, each made from an accent colour, a light or dark base and a few options,
// and the palette a single accent gives.

#include <QString>
#include <vector>

#include "appearance/look.h"

namespace cellora {

// The palette of an accent: light or dark greys tinted towards the accent by `tint`.
Palette paletteFor(const QString& accent, bool dark, double tint = 0.07);

struct ThemeEntry {
    const char* group;  // "Animated", "Gradient", "Dark", "Light"
    Look look;
};
// The 28 built-in themes in the order and groups of the Themes page.
const std::vector<ThemeEntry>& builtinThemes();
// A copy of a built-in theme; "classic" for an unknown id.
Look builtinLook(const QString& id);

// The look Dark Mode (or Light Mode) makes of an edited or non-default look: the same accent in
// the other mode as "Custom", its top-bar gradient's end kept when on. The bar's text is chosen
// against the middle of the bar's gradient, as for the built-in themes, so that it stays
// readable over the kept end colour.
Look lookInOtherMode(const Look& current, bool dark);

// The fixed palettes of the two default themes.
Palette classicPalette();
Palette darkPalette();

}  // namespace cellora
