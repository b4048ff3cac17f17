// Looks: colour arithmetic, palettes from an accent, the built-in themes, what a look means for
// the interface and the grid, and reading a stored look back whatever the store holds.

#include "appearance/look.h"

#include <gtest/gtest.h>

#include "appearance/colors.h"
#include "appearance/derive.h"
#include "appearance/look_store.h"
#include "appearance/themes.h"

namespace cellora {
namespace {

// Compares as std::string so gtest failure messages print readable values.
std::string s(const QString& q) {
    return q.toStdString();
}

TEST(Colors, MixingReadingAndContrast) {
    // A half mix of black and white is 127.5 per channel, which comes out as 0x80; mixing a colour
    // with itself gives it back at any amount.
    EXPECT_EQ(s(mixColor("#000000", "#ffffff", 0.5)), "#808080");
    EXPECT_EQ(s(mixColor("#217346", "#217346", 0.3)), "#217346");
    // Dark green gets white text, while pale yellow gets a near-black rather than pure black.
    EXPECT_EQ(s(textColorOn("#217346")), "#ffffff");
    EXPECT_EQ(s(textColorOn("#ffe66d")), "#1a1a1a");
    // readableOn keeps a colour that already reads on the background; otherwise its result must
    // still reach at least 3.6:1.
    EXPECT_EQ(s(readableOn("#217346", "#ffffff")), "#217346");
    EXPECT_GE(contrastRatio(readableOn("#ffe66d", "#ffffff"), "#ffffff"), 3.6);
    // Black on white is the largest ratio the relative-luminance formula allows: (1 + 0.05) / (0 +
    // 0.05) = 21.
    EXPECT_NEAR(contrastRatio("#000000", "#ffffff"), 21, 1e-9);
    EXPECT_FALSE(isHexColor("#12345"));
    EXPECT_FALSE(isHexColor("red"));
    EXPECT_TRUE(isHexColor("#A0b1C2"));
    // Alpha is kept in 8 bits, so 0.5 returns as 127/255 or 128/255, hence the 0.002 tolerance; an
    // amount above 1 is clamped to 255.
    EXPECT_NEAR(withAlpha("#ffffff", 0.5).alphaF(), 0.5, 0.002);
    EXPECT_EQ(withAlpha("#ffffff", 1.2).alpha(), 255);
}

TEST(Themes, SkyDerivesItsPaletteAndGrid) {
    const Look sky = builtinLook("sky");
    EXPECT_EQ(sky.name, "Sky");
    const Palette& p = sky.c;
    EXPECT_EQ(s(p.ribbon), "#e8edf5");
    EXPECT_EQ(s(p.chrome), "#e3e8f0");
    EXPECT_EQ(s(p.panel), "#f8fafd");
    EXPECT_EQ(s(p.border), "#bdc4d0");
    EXPECT_EQ(s(p.hover), "#cfd7e3");
    EXPECT_EQ(s(p.sheet), "#fbfcfe");
    EXPECT_EQ(s(p.grid), "#c4cad4");
    EXPECT_EQ(s(p.hdr), "#e5eaf2");
    EXPECT_EQ(s(p.sel), "#2f6fd0");
    EXPECT_EQ(s(p.barText), "#ffffff");
    // The grid's selection fill is the palette's sel colour at 14% opacity rather than a colour of
    // its own.
    const GridTheme g = gridThemeFor(sky);
    EXPECT_EQ(s(g.hdrSelBg.name()), "#b2c8e8");
    EXPECT_EQ(s(g.hdrSelText.name()), "#2659a6");
    EXPECT_EQ(g.selFill.rgb(), QColor("#2f6fd0").rgb());
    EXPECT_NEAR(g.selFill.alphaF(), 0.14, 0.002);
}

TEST(Themes, TwentyEightThemesInTheirGroups) {
    const auto& themes = builtinThemes();
    ASSERT_EQ(themes.size(), 28u);
    int animated = 0, dark = 0;
    for (const ThemeEntry& t : themes) {
        animated += std::string(t.group) == "Animated";
        dark += isDarkLook(t.look);
        // paletteRoles lists pointers to Palette members, so every colour role of every theme is
        // checked for a valid hex string.
        for (const PaletteRole& role : paletteRoles())
            EXPECT_TRUE(isHexColor(t.look.c.*role.field)) << s(t.look.id) << " " << role.id;
    }
    EXPECT_EQ(animated, 10);
    // An unknown id falls back to the classic look.
    EXPECT_EQ(s(builtinLook("nothing").id), "classic");
    EXPECT_EQ(builtinLook("classic").c, classicPalette());
    EXPECT_EQ(builtinLook("dark").c, darkPalette());
    EXPECT_EQ(builtinLook("classic").radius, 0);
    EXPECT_EQ(builtinLook("sky").radius, 2);
    EXPECT_EQ(builtinLook("sunset").radius, 4);
    EXPECT_EQ(builtinLook("blackhole").sheetAlpha, 72);
    EXPECT_EQ(s(builtinLook("neon").font), "consolas");
    EXPECT_TRUE(builtinLook("neon").barGrad.on);
    EXPECT_TRUE(isDecorated(builtinLook("sepia")));
    EXPECT_FALSE(isDecorated(builtinLook("neon")));
}

// What text sits on: an opaque colour, or a see-through one over either end of the wallpaper's
// gradient. (Over the whole wallpaper as the window shows it, animations included, in
// tests/shell/look_contrast_test.cpp.)
std::vector<QString> backgrounds(const Look& look, const QString& surface, double alpha) {
    // Only a decorated look with a gradient wallpaper, under a surface that is not fully opaque,
    // shows the wallpaper through; then text must read on the surface mixed with each gradient
    // end.
    if (!isDecorated(look) || look.wall.mode != u"gradient" || alpha >= 1) return {surface};
    std::vector<QString> out;
    for (const QString& wall : {look.wall.a, look.wall.b})
        out.push_back(mixColor(wall, surface, alpha));
    return out;
}

TEST(Themes, EveryThemeReadsWellLightAndDark) {
    for (const ThemeEntry& t : builtinThemes()) {
        // Each theme is checked as shipped and again as converted to the opposite mode.
        for (const bool flip : {false, true}) {
            Look look = t.look;
            if (flip) {
                // The same accent in the other mode, as Dark Mode makes it; the two defaults
                // switch to each other instead.
                if (look.id == u"classic" || look.id == u"dark") continue;
                look = lookInOtherMode(look, !isDarkLook(t.look));
            }
            SCOPED_TRACE(s(t.look.id) + (flip ? " (other mode)" : ""));
            const double sheet = isDecorated(look) ? look.sheetAlpha / 100 : 1;
            const double ui = isDecorated(look) ? look.uiAlpha / 100 : 1;
            // Body text, ribbon text, menus and headings need 4.5:1; accent, selected-heading and
            // error text need 3.6:1; the top bar needs 3.0:1.
            for (const QString& bg : backgrounds(look, look.c.sheet, sheet))
                EXPECT_GE(contrastRatio(look.c.cellText, bg), 4.5) << "cell text";
            for (const QString& bg : backgrounds(look, look.c.ribbon, ui))
                EXPECT_GE(contrastRatio(look.c.text, bg), 4.5) << "ribbon text";
            EXPECT_GE(contrastRatio(look.c.text, look.c.panel), 4.5) << "menu text";
            EXPECT_GE(contrastRatio(look.c.hdrText, look.c.hdr), 4.5) << "headings";
            const UiColors colors = uiColorsFor(look);
            const GridTheme grid = gridThemeFor(look);
            // Accent-coloured text: page tabs and dialog tabs on the panel, the active ribbon
            // tab on the opaque ribbon colour, selected headings.
            EXPECT_GE(contrastRatio(toHex(colors.accentText), look.c.panel), 3.6) << "accent";
            EXPECT_GE(contrastRatio(toHex(colors.accentText), look.c.ribbon), 3.6)
                << "active ribbon tab";
            EXPECT_GE(contrastRatio(toHex(grid.hdrSelText), toHex(grid.hdrSelBg)), 3.6)
                << "selected headings";
            EXPECT_GE(contrastRatio(toHex(colors.error), look.c.panel), 3.6) << "error lines";
            // The bar's text is chosen against the middle of its gradient.
            const QString bar =
                look.barGrad.on ? mixColor(look.c.bar, look.barGrad.to, 0.5) : look.c.bar;
            EXPECT_GE(contrastRatio(look.c.barText, bar), 3.0) << "top bar";
        }
    }
}

TEST(Themes, DarkModeOfATheme) {
    const Look sky = builtinLook("sky");
    // Switching sky to dark gives a look with the custom id and name, a palette rebuilt from sky's
    // accent in dark mode, and a bar gradient ending at the bar colour mixed with black at 0.25.
    const Look dark = lookInOtherMode(sky, true);
    EXPECT_EQ(s(dark.id), "custom");
    EXPECT_EQ(s(dark.name), "Custom");
    EXPECT_TRUE(isDarkLook(dark));
    EXPECT_EQ(dark.c, paletteFor("#2f6fd0", true, 0.09));
    EXPECT_EQ(s(dark.barGrad.to), s(mixColor(dark.c.bar, "#000000", 0.25)));
}

TEST(LookStore, AStoredLookIsRepairedFieldByField) {
    Look sky = builtinLook("sky");
    sky.sheetAlpha = 5;
    sky.fontSize = 20;
    sky.font = "comic";
    sky.c.border = "#12345";
    sky.c.accent = "#ABCDEF";
    // Each broken field is repaired on its own: sheetAlpha 5 returns as 15, fontSize 20 as 14, the
    // unknown font as segoe, the five-digit border as sky's built-in border, and the upper-case
    // accent in lower case.
    const Look back = sanitizeLook(lookToJson(sky));
    EXPECT_EQ(back.sheetAlpha, 15);
    EXPECT_EQ(back.fontSize, 14);
    EXPECT_EQ(s(back.font), "segoe");
    EXPECT_EQ(s(back.c.border), s(builtinLook("sky").c.border));
    EXPECT_EQ(s(back.c.accent), "#abcdef");

    // Text that is not JSON, or JSON that is not an object, yields the classic look.
    EXPECT_EQ(sanitizeLook("not json").id, "classic");
    EXPECT_EQ(sanitizeLook("[1,2]").id, "classic");
    // A partial object keeps its id and the colour it gives, takes the missing accent from the
    // built-in look with that id, is named Custom, and gets 100 for the non-numeric uiAlpha;
    // motion and quality take their defaults.
    const Look partial = sanitizeLook(R"({"id":"midnight","c":{"sheet":"#000000"},"uiAlpha":"x"})");
    EXPECT_EQ(s(partial.id), "midnight");
    EXPECT_EQ(s(partial.name), "Custom");
    EXPECT_EQ(s(partial.c.sheet), "#000000");
    EXPECT_EQ(s(partial.c.accent), s(builtinLook("midnight").c.accent));
    EXPECT_EQ(partial.uiAlpha, 100);
    EXPECT_TRUE(partial.motion);
    EXPECT_EQ(s(partial.anim.quality), "balanced");
}

TEST(LookStore, EveryThemeSurvivesTheStore) {
    std::vector<Look> all;
    for (const ThemeEntry& t : builtinThemes()) {
        // Every built-in look must come back equal from one JSON round trip, and the whole list
        // from the saved-looks format.
        EXPECT_EQ(sanitizeLook(lookToJson(t.look)), t.look) << s(t.look.id);
        all.push_back(t.look);
    }
    const std::vector<Look> saved = savedLooksFromJson(savedLooksToJson(all));
    ASSERT_EQ(saved.size(), all.size());
    EXPECT_EQ(saved.front(), all.front());
    // A stored empty object yields no saved looks.
    EXPECT_TRUE(savedLooksFromJson("{}").empty());
}

TEST(Derive, OnlyDecoratedLooksAreSeeThrough) {
    Look plain = builtinLook("sky");
    // sheetAlpha has no effect on an undecorated look, so its grid stays fully opaque.
    plain.sheetAlpha = 50;
    EXPECT_EQ(gridThemeFor(plain).bg.alpha(), 255);
    EXPECT_FALSE(gridThemeFor(plain).transparent);
    const Look decorated = builtinLook("sunset");
    EXPECT_LT(gridThemeFor(decorated).bg.alpha(), 255);
    EXPECT_TRUE(gridThemeFor(decorated).transparent);
    EXPECT_LT(uiColorsFor(decorated).chrome.alpha(), 255);
    EXPECT_EQ(uiColorsFor(builtinLook("classic")).accentDark, QColor("#185c37"));
    EXPECT_EQ(gridThemeFor(builtinLook("dark")).hdrSelBg, QColor("#27493a"));
    EXPECT_TRUE(uiColorsFor(builtinLook("dark")).dark);
}

}  // namespace
}  // namespace cellora
