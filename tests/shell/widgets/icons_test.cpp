/*
 * Checks the named icon set. Every name in Names must exist and draw at one and two times device
 * resolution. Unknown names and a zero size must give null results. Strokes and accent marks must
 * follow the colour argument and the interface colours. iconSet and paintIcon must honour the
 * device pixel ratio. The helpers inked and hasColour scan pixels in ARGB32 form, and the last
 * test renders the title-bar glyphs straight from their resource files.
 */
#include "shell/widgets/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "shell/widgets/ui_colors.h"

namespace cellora {
namespace {

// EveryNameDrawsAtOneAndTwoTimes checks that this list has exactly 90 names, so adding an icon
// means extending both the list and that count.
const char* const Names[] = {"bdBottom",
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

// Pixels with any coverage.
int inked(const QPixmap& pixmap) {
    // Converting to ARGB32 lets qAlpha read straight alpha whatever the pixmap's own format.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any nonzero alpha counts, so faint antialiased edges add to the total.
            if (qAlpha(image.pixel(x, y)) > 0) ++count;
        }
    }
    return count;
}

// Whether some pixel is close to `colour` and mostly opaque.
bool hasColour(const QPixmap& pixmap, QColor colour) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel matches when its alpha is above 200 and each channel is within 23 of the
            // target. For example, (190, 10, 5) matches red (200, 0, 0).
            if (qAlpha(p) > 200 && std::abs(qRed(p) - colour.red()) < 24 &&
                std::abs(qGreen(p) - colour.green()) < 24 &&
                std::abs(qBlue(p) - colour.blue()) < 24)
                return true;
        }
    }
    return false;
}

TEST(Icons, EveryNameDrawsAtOneAndTwoTimes) {
    EXPECT_EQ(std::size(Names), 90u);
    for (const char* name : Names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasIcon(QLatin1String(name)));
        const QPixmap one = iconPixmap(QLatin1String(name), 16, 1);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.size(), QSize(16, 16));
        const int oneInk = inked(one);
        EXPECT_GT(oneInk, 0);

        // Rendered at the device resolution, not scaled up: four times the pixels carry ink.
        const QPixmap two = iconPixmap(QLatin1String(name), 16, 2);
        ASSERT_FALSE(two.isNull());
        EXPECT_EQ(two.size(), QSize(32, 32));
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        // At twice the ratio the 32 by 32 pixmap has four times the area. Requiring more than
        // twice the one-times ink is a loose lower bound on that.
        EXPECT_GT(inked(two), 2 * oneInk);
    }
}

TEST(Icons, UnknownNamesDrawNothing) {
    // Lookup is case-sensitive: "Save" and "bdbottom" differ from known names only in case.
    for (const char* name : {"", "nosuch", "cellora", "Save", "bdbottom"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hasIcon(QLatin1String(name)));
        EXPECT_TRUE(iconPixmap(QLatin1String(name)).isNull());
        EXPECT_TRUE(iconSet(QLatin1String(name)).isNull());
    }
    // A size of zero yields a null pixmap even for a known name.
    EXPECT_TRUE(iconPixmap(QStringLiteral("save"), 0).isNull());
}

TEST(Icons, StrokesTakeTheTextColourAndMarksTheAccent) {
    const QColor red(200, 0, 0), blue(0, 0, 200);
    // The colour argument sets the stroke colour, so a blue rendering has no pixel near red.
    EXPECT_TRUE(hasColour(iconPixmap(QStringLiteral("minimize"), 24, 2, red), red));
    EXPECT_FALSE(hasColour(iconPixmap(QStringLiteral("minimize"), 24, 2, blue), red));
    // The default is the interface text colour.
    EXPECT_TRUE(hasColour(iconPixmap(QStringLiteral("plus"), 24, 2), uiColors().text));

    // The interface colours are global, so the test saves them and restores them before it ends.
    // This keeps the changed accent from leaking into other tests.
    const UiColors saved = uiColors();
    UiColors look = saved;
    look.accent = QColor(0x10, 0x60, 0xe0);
    setUiColors(look);
    // The accent fill is at 55% over nothing: compare its unpremultiplied colour.
    const QImage save =
        iconPixmap(QStringLiteral("save"), 24, 2).toImage().convertToFormat(QImage::Format_ARGB32);
    // The 24-pixel icon at ratio 2 is 48 by 48. About 55% of 255 gives the expected alpha near
    // 140.
    const QRgb mark = save.pixel(24, 34);  // inside the label of the floppy disk
    EXPECT_NEAR(qAlpha(mark), 140, 10);
    EXPECT_NEAR(qBlue(mark), 0xe0, 12);
    setUiColors(saved);
    // Once the colours are restored, the test accent no longer appears.
    EXPECT_FALSE(hasColour(iconPixmap(QStringLiteral("save"), 24, 2), QColor(0x10, 0x60, 0xe0)));
}

TEST(Icons, IconSetAndPaintIconDrawAtTheDeviceRatio) {
    const QIcon icon = iconSet(QStringLiteral("copy"), 16);
    ASSERT_FALSE(icon.isNull());
    // Asking for 16 by 16 at ratio 2 must give 32 by 32 real pixels.
    const QPixmap crisp = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(crisp.size(), QSize(32, 32));
    EXPECT_GT(inked(crisp), 0);
    // The disabled mode must still draw something.
    EXPECT_GT(inked(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled)), 0);

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    // At ratio 2 the 64-pixel canvas is 32 logical pixels, so the box covers it all and pixel (32,
    // 32) is its centre.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        paintIcon(p, QStringLiteral("plus"), QRectF(0, 0, 32, 32), 16, Qt::black);
    }
    // Centred: the plus's cross sits in the middle of the box.
    EXPECT_GT(qAlpha(canvas.pixel(32, 32)), 200);
    // The corner stays transparent, showing the glyph is centred and not stretched to the box.
    EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 0);
}

TEST(Icons, WindowGlyphsStillDrawStraightFromTheirFiles) {
    // The title bar renders these files itself and tints what they cover.
    for (const char* name : {"cellora", "minimize", "maximize", "restore", "close"}) {
        SCOPED_TRACE(name);
        // Loads the SVG from the resource path directly, bypassing the named icon lookup.
        QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
        ASSERT_TRUE(renderer.isValid());
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        renderer.render(&p);
        p.end();
        EXPECT_GT(inked(QPixmap::fromImage(image)), 0);
    }
}

}  // namespace
}  // namespace cellora
