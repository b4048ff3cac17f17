// Every built-in theme, light and dark, reads well where its text really sits: over the
// wallpaper as a 1280 × 800 window shows it behind the see-through sheet and toolbars.
//
// The wallpaper is drawn whole (base, texture and, for an animated look, the frames it reaches
// 2, 5 and 9 seconds after a fresh build) and cut into glyph-sized blocks of 16 × 16 pixels. The
// mean colour of a block, with the surface laid over it at the surface's opacity, is the ground
// a letter there is read against. Each kind of text is measured over the blocks of the part of
// the window that holds it, taken from the running program's own layout.

#include <gtest/gtest.h>

#include "appearance/animations.h"
#include "appearance/colors.h"
#include "appearance/derive.h"
#include "appearance/themes.h"
#include "appearance/wallpaper.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "shell/formula_bar.h"
#include "shell/sheet_bar.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

constexpr int Block = 16;

// Where each kind of text sits in the window.
struct Layout {
    QRect titleBar, ribbon, formulaBar, columnHeadings, rowHeadings, cells, sheetBar, statusBar;
};

Layout layoutOf(App& app) {
    const auto in = [&](QWidget& w) { return QRect(w.mapTo(&app.window(), QPoint()), w.size()); };
    Layout l;
    l.titleBar = in(app.titleBar());
    l.ribbon = in(app.ribbonSlot());
    l.formulaBar = in(app.formulaBar());
    const QRect grid = in(app.gridWidget());
    const int hw = int(app.grid().hw()), hh = int(app.grid().hh());
    l.columnHeadings = QRect(grid.left() + hw, grid.top(), grid.width() - hw, hh);
    l.rowHeadings = QRect(grid.left(), grid.top() + hh, hw, grid.height() - hh);
    l.cells = grid.adjusted(hw, hh, 0, 0);
    l.sheetBar = in(app.sheetBar());
    l.statusBar = in(app.statusBar());
    return l;
}

// The wallpaper's blocks, each with its mean colour.
struct Ground {
    QRect block;
    QColor mean;
};

std::vector<Ground> groundsOf(const Look& look, QSize window) {
    std::vector<Ground> grounds;
    for (double t : {2.0, 5.0, 9.0}) {
        const QImage still = wallpaperStill(look, window, t).convertToFormat(QImage::Format_RGB32);
        for (int by = 0; by < still.height(); by += Block) {
            for (int bx = 0; bx < still.width(); bx += Block) {
                const QRect block = QRect(bx, by, Block, Block) & still.rect();
                int r = 0, g = 0, b = 0;
                for (int y = block.top(); y <= block.bottom(); ++y) {
                    const QRgb* row = reinterpret_cast<const QRgb*>(still.constScanLine(y));
                    for (int x = block.left(); x <= block.right(); ++x)
                        r += qRed(row[x]), g += qGreen(row[x]), b += qBlue(row[x]);
                }
                const int n = block.width() * block.height();
                grounds.push_back({block, QColor(r / n, g / n, b / n)});
            }
        }
        if (!findAnimation(look.anim.id)) break;  // a still wallpaper: once is enough
    }
    return grounds;
}

// The lowest contrast of `text` on `surface`, laid at the opacity of `laid`, over the blocks
// that meet `area`.
double worstContrast(const std::vector<Ground>& grounds, const QRect& area, const QString& text,
                     const QString& surface, const QColor& laid) {
    if (grounds.empty() || laid.alphaF() >= 1) return contrastRatio(text, surface);
    double worst = 21;
    for (const Ground& g : grounds) {
        if (!g.block.intersects(area)) continue;
        const QString ground = mixColor(toHex(g.mean), surface, laid.alphaF());
        worst = std::min(worst, contrastRatio(text, ground));
    }
    return worst;
}

TEST(LookContrast, EveryThemeReadsWellOverItsWallpaperLightAndDark) {
    AppFixture f;
    f.app.window().resize(1280, 800);
    AppFixture::settle();
    const Layout where = layoutOf(f.app);
    ASSERT_GT(where.cells.height(), 400);
    ASSERT_GT(where.ribbon.height(), 60);
    const QSize window = f.app.window().size();
    int decorated = 0;
    for (const ThemeEntry& t : builtinThemes()) {
        for (const bool flip : {false, true}) {
            Look look = t.look;
            if (flip) {
                // Dark Mode and back switch the two defaults to each other instead.
                if (look.id == u"classic" || look.id == u"dark") continue;
                look = lookInOtherMode(look, !isDarkLook(t.look));
            }
            SCOPED_TRACE(t.look.id.toStdString() + (flip ? " (other mode)" : ""));
            decorated += isDecorated(look);
            const std::vector<Ground> grounds =
                isDecorated(look) ? groundsOf(look, window) : std::vector<Ground>();
            const UiColors ui = uiColorsFor(look);
            const GridTheme grid = gridThemeFor(look);
            const Palette& c = look.c;
            const auto worst = [&](const QRect& area, const QString& text, const QString& surface,
                                   const QColor& laid) {
                return worstContrast(grounds, area, text, surface, laid);
            };
            EXPECT_GE(worst(where.cells, c.cellText, c.sheet, grid.bg), 4.5) << "cell text";
            EXPECT_GE(worst(where.ribbon, c.text, c.ribbon, ui.ribbon), 4.5) << "ribbon text";
            EXPECT_GE(worst(where.formulaBar, c.text, c.chrome, ui.chrome), 4.5)
                << "formula bar text";
            EXPECT_GE(worst(where.sheetBar, c.text, c.chrome, ui.chrome), 4.5) << "sheet tabs";
            EXPECT_GE(worst(where.statusBar, c.text, c.status, ui.status), 4.5)
                << "status bar text";
            EXPECT_GE(worst(where.columnHeadings, c.hdrText, c.hdr, grid.hdrBg), 4.5)
                << "column headings";
            EXPECT_GE(worst(where.rowHeadings, c.hdrText, c.hdr, grid.hdrBg), 4.5)
                << "row headings";
            // The title's text is chosen against the middle of the bar's gradient.
            const QString bar = look.barGrad.on ? mixColor(c.bar, look.barGrad.to, 0.5) : c.bar;
            EXPECT_GE(worst(where.titleBar, c.barText, bar, ui.bar), 3.0) << "title bar";
        }
    }
    EXPECT_GT(decorated, 30);  // the wallpapers were measured, not only opaque colours
}

}  // namespace
}  // namespace cellora::testing
