// The wallpaper layer on its own: textures, animations and their surfaces, the layer's run
// state (frames only while an animation runs in a shown, focused window that may move), and the
// picture kept for it with its limits.

#include "appearance/wallpaper.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QBuffer>
#include <QTest>

#include "appearance/animation_builders.h"
#include "appearance/animations.h"
#include "appearance/picture.h"
#include "appearance/textures.h"
#include "appearance/themes.h"

namespace cellora {
namespace {

// Pixels that are not fully transparent, and the number of different colours among them.
struct Ink {
    int pixels = 0;
    int colors = 0;
};
// Converts to straight ARGB32 first so each scan line can be read as QRgb values whatever the
// input format.
Ink inkOf(const QImage& image) {
    Ink ink;
    QSet<QRgb> seen;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            ++ink.pixels;
            // The set stops growing at 64 entries, so colors never exceeds 64; the tests only need
            // to tell one colour from many.
            if (seen.size() < 64) seen.insert(row[x]);
        }
    }
    ink.colors = int(seen.size());
    return ink;
}

TEST(Textures, EveryTileHoldsItsDrawingInTheInkOfItsMode) {
    // Each texture is drawn in both modes; its tile must be square at its own size and must hold
    // some ink.
    ASSERT_EQ(textures().size(), 12u);
    for (const TextureKind& kind : textures()) {
        SCOPED_TRACE(kind.id);
        for (bool dark : {false, true}) {
            const QImage tile = textureTile(QLatin1String(kind.id), dark);
            ASSERT_EQ(tile.size(), QSize(kind.tile, kind.tile));
            EXPECT_GT(inkOf(tile).pixels, 0);
            // White ink on a dark look, black on a light one.
            const QRgb sample = [&] {
                const QImage argb = tile.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < argb.height(); ++y)
                    for (int x = 0; x < argb.width(); ++x)
                        if (qAlpha(argb.pixel(x, y)) > 0) return argb.pixel(x, y);
                return QRgb(0);
            }();
            EXPECT_EQ(qRed(sample), dark ? 255 : 0);
        }
    }
    // An unknown texture id gives a null image rather than a fallback tile.
    EXPECT_TRUE(textureTile(QStringLiteral("velvet"), false).isNull());
}

TEST(Textures, NoiseIsTheSameOnEveryRun) {
    // The first argument bounds x and y and the second sets the number of specks.
    const std::vector<Speck> specks = noiseSpecks(160, 1500);
    ASSERT_EQ(specks.size(), 1500u);
    // The first number of the minimal standard generator from 7919 is 7919 × 16807.
    EXPECT_DOUBLE_EQ(specks[0].opacity, 0.08 + 0.3 * 133094633.0 / 2147483647.0);
    for (const Speck& s : specks) {
        ASSERT_GE(s.opacity, 0.08);
        ASSERT_LE(s.opacity, 0.38);
        ASSERT_LT(s.x, 160);
        ASSERT_LT(s.y, 160);
    }
    // A second call from scratch must repeat the sequence down to its last speck.
    const std::vector<Speck> again = noiseSpecks(160, 1500);
    EXPECT_EQ(again.back().x, specks.back().x);
    EXPECT_EQ(again.back().y, specks.back().y);
}

TEST(Animations, SurfacesFollowTheQualityLevels) {
    struct Case {
        QSize window;
        const char* quality;
        QSize surface;
    } cases[] = {
        {{1920, 1080}, "smooth", {1600, 900}},    // never more than 1600 across
        {{1920, 1080}, "balanced", {1286, 724}},  // 0.67
        {{1920, 1080}, "eco", {960, 540}},        // 0.5
        {{1280, 800}, "smooth", {1280, 800}},    {{1280, 800}, "unknown", {858, 536}},  // balanced
        {{200, 120}, "eco", {160, 100}},  // never less than 160 × 100
    };
    // Worked cases: balanced scales by 0.67, so 1920 × 1080 gives 1286.4 × 723.6, which comes out
    // as 1286 × 724. Smooth caps the width at 1600 and keeps the aspect ratio, since 1080 × 1600 /
    // 1920 = 900. An unknown quality gives 1280 × 0.67 = 857.6, which comes out as 858, as
    // balanced does. Eco on 200 × 120 would be 100 × 60 and is raised to 160 × 100.
    for (const Case& c : cases) {
        EXPECT_EQ(surfaceSizeFor(c.window, QLatin1String(c.quality)), c.surface) << c.quality;
    }
    EXPECT_EQ(qualityLevel(QStringLiteral("eco")).fps, 20);
    EXPECT_EQ(qualityLevel(QStringLiteral("balanced")).fps, 30);
    EXPECT_EQ(qualityLevel(QStringLiteral("smooth")).fps, 60);
}

TEST(Animations, EveryAnimationDrawsAtEveryScale) {
    // Every animation is drawn in a dark look and a light one, at the surface size of each quality
    // level for a 640 × 400 window.
    ASSERT_EQ(animations().size(), 10u);
    for (bool dark : {true, false}) {
        Look look = builtinLook(dark ? QStringLiteral("midnight") : QStringLiteral("sky"));
        for (const AnimationKind& kind : animations()) {
            for (const QualityLevel& level : qualityLevels()) {
                SCOPED_TRACE(std::string(kind.id) + " " + level.id + (dark ? " dark" : " light"));
                const QSize size = surfaceSizeFor(QSize(640, 400), QLatin1String(level.id));
                QImage surface(size, QImage::Format_ARGB32_Premultiplied);
                surface.fill(Qt::transparent);
                // The built frame function draws onto the surface it is handed, taking a time and
                // the step since the previous frame.
                const FrameFn frame =
                    kind.build(size.width(), size.height(), animationColors(look), 1);
                // Three close frames with a step of 1/30 must leave more than 20 pixels of ink in
                // more than one colour.
                for (double t : {0.5, 0.53, 0.56}) frame(surface, t, 1.0 / 30);
                const Ink ink = inkOf(surface);
                EXPECT_GT(ink.pixels, 20);
                EXPECT_GT(ink.colors, 1);
            }
        }
    }
}

TEST(Animations, AFrameIsTheSameOnTheSurfaceThatHeldTheLastAsOnAFreshOne) {
    // Backdrops are laid again only where things move: whatever else the last frame left must
    // be what a whole backdrop would give.
    const Look look = builtinLook(QStringLiteral("midnight"));
    for (const AnimationKind& kind : animations()) {
        SCOPED_TRACE(kind.id);
        // The warp's streaks are as long as the step, so a frame without one differs.
        if (kind.id == std::string_view("warp")) continue;
        const QSize size = surfaceSizeFor(QSize(900, 560), QStringLiteral("balanced"));
        QImage surface(size, QImage::Format_ARGB32_Premultiplied);
        // Both surfaces start transparent, so any difference between them comes from the frames
        // alone.
        surface.fill(Qt::transparent);
        const FrameFn frame = kind.build(size.width(), size.height(), animationColors(look), 1);
        for (double t : {0.5, 1.5, 2.5, 3.5}) frame(surface, t, 1.0 / 30);
        QImage fresh(size, QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        frame(fresh, 3.5, 0);  // no step: everything stands where the last frame left it
        // Image equality compares every pixel, so any trace an earlier frame left behind fails the
        // test.
        EXPECT_EQ(fresh, surface);
    }
}

TEST(Animations, TranslucentLinesBlendOnceAPixelAndStopAtTheEdges) {
    QImage surface(20, 10, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    const QColor halfWhite(255, 255, 255, 128);
    // The surface is black under half-white, so a pixel blended once reads 128 in red, while one
    // blended twice would read about 192.
    blendLines(surface,
               {QLineF(2, 5, 12, 5), QLineF(0, 0, 4, 4),
                // Far outside, and across the whole surface from far away: cut to the edges.
                QLineF(-1e9, -1e9, -1e9 + 5, -1e9), QLineF(-1e7, 8, 1e7, 8)},
               halfWhite);
    const auto grey = [&](int x, int y) { return qRed(surface.pixel(x, y)); };
    // The horizontal line covers x 2 to 11: its start pixel is drawn and its end pixel is not.
    for (int x = 2; x < 12; ++x) EXPECT_EQ(grey(x, 5), 128) << x;
    EXPECT_EQ(grey(1, 5), 0);
    EXPECT_EQ(grey(12, 5), 0);  // a line's end point is the next line's start
    // The diagonal likewise covers (0,0) to (3,3) and nothing beside it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grey(i, i), 128) << i;
    EXPECT_EQ(grey(1, 0), 0);
    // The line spanning ±1e7 is cut to the surface yet still touches each of its 20 columns
    // exactly once, and row 9 below it stays black.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(grey(x, 8), 128) << x;
    EXPECT_EQ(grey(19, 9), 0);
    // Over transparency the colour stays premultiplied.
    QImage clear(4, 4, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    blendLines(clear, {QLineF(0, 1, 4, 1)}, halfWhite);
    // Over a transparent pixel the result is the colour's premultiplied form, not a blend with
    // black.
    EXPECT_EQ(clear.pixel(0, 1), qPremultiply(halfWhite.rgba()));
}

TEST(Animations, BandsDrawTheSamePictureAsOneBlend) {
    // A turned and squashed image added to a surface, as the black hole's disk is: drawn whole,
    // and again band by band.
    QImage sprite(300, 300, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        // Arcs of varied hue, radius and start angle fill the sprite with many colours, so any
        // seam between bands would show.
        for (int r = 20; r < 150; r += 7) {
            p.setPen(QPen(QColor::fromHsv(r % 360, 200, 255, 90), 2));
            p.drawArc(QRectF(150 - r, 150 - r, 2 * r, 2 * r), r * 16, 200 * 16);
        }
    }
    const auto draw = [&](bool banded) {
        QImage surface(400, 300, QImage::Format_ARGB32_Premultiplied);
        surface.fill(QColor(10, 10, 30));
        QPainter p(&surface);
        // Plus composition adds colours, so a pixel drawn twice where bands overlap would come out
        // brighter than in the single drawing.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.translate(200, 150);
        p.rotate(-11.5);
        p.scale(1, 0.4);
        p.rotate(37);
        // The banded path draws the same image through inBands, over the reach that reachOf gives
        // for the sprite under the current transform.
        if (banded) {
            inBands(p, reachOf(p, -150, -150, sprite), [&] { p.drawImage(-150, -150, sprite); });
        } else {
            p.drawImage(-150, -150, sprite);
        }
        return surface;
    };
    const QImage whole = draw(false);
    EXPECT_EQ(draw(true), whole);
    // More than ten colours in the result keep the comparison from passing on a nearly empty
    // image.
    EXPECT_GT(inkOf(whole).colors, 10);
}

TEST(Animations, PreviewsLayAFrameOverTheBase) {
    Look look = builtinLook(QStringLiteral("rainy"));
    for (const AnimationKind& kind : animations()) {
        SCOPED_TRACE(kind.id);
        QImage plain(148, 84, QImage::Format_ARGB32_Premultiplied);
        // The "none" animation gives the bare base, so every real animation must change the
        // preview.
        drawAnimationPreview(plain, QStringLiteral("none"), look);
        QImage still(148, 84, QImage::Format_ARGB32_Premultiplied);
        drawAnimationPreview(still, QLatin1String(kind.id), look);
        EXPECT_NE(still, plain);
    }
    // Without a gradient the base is the accent sunk towards a deep blue-black.
    look.wall.mode = QStringLiteral("none");
    QImage plain(10, 10, QImage::Format_ARGB32_Premultiplied);
    drawAnimationPreview(plain, QStringLiteral("none"), look);
    // With the wallpaper mode set to none, the whole preview is the one colour animationBase
    // gives.
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(animationBase(look)));
}

// ---- The layer ---------------------------------------------------------------------------

struct LayerFixture {
    QWidget window;
    // Created as a child of the window, so the window deletes it when the fixture goes.
    Wallpaper* wallpaper = new Wallpaper(&window);

    LayerFixture() {
        window.resize(640, 400);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QApplication::setActiveWindow(&window);
        // Reduced motion is forced off so animations can run; tests switch it on explicitly where
        // they need it.
        wallpaper->overrideReducedMotion(false);
    }
    // The rainy look with its animation replaced by the given id, rain by default.
    static Look animated(const char* id = "rain") {
        Look look = builtinLook(QStringLiteral("rainy"));
        look.anim.id = QLatin1String(id);
        return look;
    }
};

TEST(WallpaperLayer, APlainLookShowsNothingAndDrawsNoFrames) {
    LayerFixture f;
    f.wallpaper->apply(builtinLook(QStringLiteral("sky")), QImage());
    // sky is undecorated, so the layer stays hidden, has no animation and draws nothing.
    EXPECT_FALSE(f.wallpaper->isVisible());
    EXPECT_FALSE(f.wallpaper->animated());
    EXPECT_FALSE(f.wallpaper->running());
    // A decorated look without animation: shown, still no frames.
    f.wallpaper->apply(builtinLook(QStringLiteral("ocean")), QImage());
    EXPECT_TRUE(f.wallpaper->isVisible());
    EXPECT_FALSE(f.wallpaper->running());
    QTest::qWait(120);
    // A decorated look without an animation draws no frame even across 120 ms of event processing.
    EXPECT_EQ(f.wallpaper->framesDrawn(), 0);
}

TEST(WallpaperLayer, AnAnimationRunsOnlyWhileTheWindowShowsAndMayMove) {
    LayerFixture f;
    f.wallpaper->apply(LayerFixture::animated(), QImage());
    // The surface is sized from the 640 × 400 window at the look's balanced quality.
    EXPECT_EQ(f.wallpaper->surface().size(), surfaceSizeFor(QSize(640, 400), "balanced"));
    EXPECT_TRUE(f.wallpaper->running());
    QTest::qWait(200);
    EXPECT_GT(f.wallpaper->framesDrawn(), 0);
    const double t = f.wallpaper->time();
    EXPECT_GT(t, 0);

    f.window.hide();
    // Hiding the window stops the frames at once, before any further event processing.
    EXPECT_FALSE(f.wallpaper->running());
    f.window.show();
    (void)QTest::qWaitForWindowExposed(&f.window);
    // Shown again, the window gets the focus back (as a desktop gives it).
    QApplication::setActiveWindow(&f.window);
    QApplication::processEvents();
    EXPECT_TRUE(f.wallpaper->running());

    // Reduced motion: no frames, the first one stays.
    f.wallpaper->overrideReducedMotion(true);
    EXPECT_FALSE(f.wallpaper->running());
    const int frames = f.wallpaper->framesDrawn();
    QTest::qWait(120);
    EXPECT_EQ(f.wallpaper->framesDrawn(), frames);
    EXPECT_GT(inkOf(f.wallpaper->surface()).pixels, 0);
    f.wallpaper->overrideReducedMotion(false);
    // Lifting reduced motion restarts the frames without a new apply.
    EXPECT_TRUE(f.wallpaper->running());

    // A minimised window counts as not shown.
    f.window.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(f.wallpaper->running());
}

TEST(WallpaperLayer, MostlyOpaqueToolbarsFollowEveryFourthFrame) {
    LayerFixture f;
    // The sheet area comes from a callback; here it spans window rows 100 to 349 across the full
    // width.
    f.wallpaper->setSheetArea([] { return QRect(0, 100, 640, 250); });
    Look look = LayerFixture::animated();
    // Not pausing when unfocused keeps focus changes on the test desktop from disturbing the frame
    // counts.
    look.anim.pauseUnfocused = false;
    ASSERT_GE(look.uiAlpha, 70);
    f.wallpaper->apply(look, QImage());
    QTest::qWait(400);
    int frames = f.wallpaper->framesDrawn();
    ASSERT_GT(frames, 4);
    // Over 400 ms, a full frame is drawn about once every ToolbarFrameStep frames, give or take
    // one.
    EXPECT_NEAR(f.wallpaper->fullFrames(), double(frames) / Wallpaper::ToolbarFrameStep, 1);
    // Toolbars that show more of the wallpaper follow every frame.
    look.uiAlpha = 50;
    f.wallpaper->apply(look, QImage());
    const int full = f.wallpaper->fullFrames();
    frames = f.wallpaper->framesDrawn();
    QTest::qWait(300);
    // At uiAlpha 50 every new frame is a full one, so both counts grow by the same amount.
    EXPECT_EQ(f.wallpaper->fullFrames() - full, f.wallpaper->framesDrawn() - frames);
}

TEST(WallpaperLayer, AFrameRepaintsOnlyTheWindowOverWhatItChanged) {
    LayerFixture f;
    // A see-through widget in the window's corner, far from the black hole in the middle.
    QWidget corner(&f.window);
    corner.setGeometry(2, 2, 24, 24);
    corner.show();
    corner.raise();
    // Counts the corner widget's paint events without consuming them.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    corner.installEventFilter(&count);
    for (const char* id : {"blackhole", "rain"}) {
        SCOPED_TRACE(id);
        Look look = LayerFixture::animated(id);
        look.anim.pauseUnfocused = false;
        f.wallpaper->apply(look, QImage());
        QTest::qWait(150);  // the first frame on a new surface changes all of it
        // The count restarts after the first frame's full repaint so only the later frames are
        // measured.
        count.paints = 0;
        const int frames = f.wallpaper->framesDrawn();
        QTest::qWait(300);
        const int drawn = f.wallpaper->framesDrawn() - frames;
        ASSERT_GT(drawn, 3);
        if (id == std::string_view("blackhole")) {
            // While the black hole runs, no paint reaches the corner at all.
            EXPECT_EQ(count.paints, 0);
        } else {
            // Rain changes the corner on almost every frame; the slack of one allows for a frame
            // whose repaint falls outside the wait.
            EXPECT_GE(count.paints, drawn - 1);
        }
    }
}

TEST(WallpaperLayer, PausesWhenAnotherWindowHasTheFocusUnlessToldNotTo) {
    LayerFixture f;
    f.wallpaper->apply(LayerFixture::animated(), QImage());
    ASSERT_TRUE(f.wallpaper->running());
    QWidget other;
    other.show();
    (void)QTest::qWaitForWindowExposed(&other);
    // Activating another window pauses the layer under the look's default of pausing when
    // unfocused.
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_FALSE(f.wallpaper->running());
    Look keepGoing = LayerFixture::animated();
    keepGoing.anim.pauseUnfocused = false;
    // Applying a look that does not pause restarts the frames while the other window still has the
    // focus.
    f.wallpaper->apply(keepGoing, QImage());
    EXPECT_TRUE(f.wallpaper->running());
    // Back on the default look, the frames resume once the main window is active again.
    f.wallpaper->apply(LayerFixture::animated(), QImage());
    QApplication::setActiveWindow(&f.window);
    QApplication::processEvents();
    EXPECT_TRUE(f.wallpaper->running());
}

TEST(WallpaperLayer, RebuildsOnlyWhenTheAnimationsMakingChanges) {
    LayerFixture f;
    Look look = LayerFixture::animated();
    f.wallpaper->apply(look, QImage());
    // The key reflects what the animation is built from, so an unchanged key means the apply kept
    // the built animation.
    const QString key = f.wallpaper->rebuildKey();
    look.sheetAlpha = 40;  // see-through changes nothing the animation is made of
    f.wallpaper->apply(look, QImage());
    EXPECT_EQ(f.wallpaper->rebuildKey(), key);
    // A new quality changes the key and resizes the surface to that level in the same apply.
    look.anim.quality = QStringLiteral("eco");
    f.wallpaper->apply(look, QImage());
    EXPECT_NE(f.wallpaper->rebuildKey(), key);
    EXPECT_EQ(f.wallpaper->surface().size(), surfaceSizeFor(QSize(640, 400), "eco"));
    // A resize builds the surface again once the resizing has stopped.
    f.window.resize(800, 500);
    QApplication::processEvents();
    // The layer's geometry follows the window at once; only the surface waits for the resizing to
    // stop.
    EXPECT_EQ(f.wallpaper->geometry(), QRect(0, 0, 800, 500));
    // The extra 120 ms gives the delayed rebuild time to run.
    QTest::qWait(Wallpaper::RebuildAfterResizeMs + 120);
    EXPECT_EQ(f.wallpaper->surface().size(), surfaceSizeFor(QSize(800, 500), "eco"));
}

TEST(WallpaperLayer, TexturesAreLaidAtTheirScaleAndStrength) {
    LayerFixture f;
    Look look = builtinLook(QStringLiteral("classic"));
    look.texture = {QStringLiteral("paper"), 40, 100};
    f.wallpaper->apply(look, QImage());
    // paper with 40 and 100 gives a 160-pixel tile at opacity 0.22, and raising the scale to 250
    // gives 400 pixels.
    EXPECT_EQ(f.wallpaper->texturePixels(), 160);
    EXPECT_DOUBLE_EQ(f.wallpaper->textureOpacity(), 0.22);
    look.texture.scale = 250;
    f.wallpaper->apply(look, QImage());
    EXPECT_EQ(f.wallpaper->texturePixels(), 400);
    look.texture.id = QStringLiteral("unknown");
    f.wallpaper->apply(look, QImage());
    // An unknown texture id lays nothing, so the opacity is 0.
    EXPECT_EQ(f.wallpaper->textureOpacity(), 0);
}

// ---- Pictures ----------------------------------------------------------------------------

QByteArray encoded(const QImage& image, const char* format) {
    // Encodes the image into a byte array through a QBuffer in the given format.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The copy gives QBuffer the non-const array it needs; the bytes are then read as a device by
// readPicture.
PictureRead readBytes(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer);
}

// A PNG whose header claims a size its few bytes could never hold.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = encoded(small, "png");
    // The IHDR chunk follows the 8-byte signature: length (4), type (4), width, height, ...
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // Width and height are big-endian 32-bit words at offsets 16 and 20.
    put(16, width);
    put(20, height);
    // The chunk's CRC covers its type and 13 data bytes, 17 bytes from offset 12, and sits right
    // after them at 29, so a reader finds the chunk valid and sees the claimed size.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    put(29, crc);
    return png;
}

TEST(Pictures, AreKeptAtMost1600PixelsAcross) {
    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    // 4000 × 3000 is scaled to 1600 across with its aspect ratio kept: 3000 × 1600 / 4000 = 1200.
    const PictureRead big = readBytes(encoded(large, "jpeg"));
    ASSERT_EQ(big.problem, PictureRead::Problem::None);
    EXPECT_EQ(big.image.size(), QSize(1600, 1200));
    // The kept picture is stored as a JPEG data URL and reads back at the same size.
    const QString url = pictureDataUrl(big.image);
    EXPECT_TRUE(url.startsWith("data:image/jpeg;base64,"));
    EXPECT_EQ(pictureFromDataUrl(url).image.size(), QSize(1600, 1200));

    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    // A picture already within the limit keeps its size.
    EXPECT_EQ(readBytes(encoded(small, "png")).image.size(), QSize(800, 600));
}

TEST(Pictures, BrokenOrHugeOnesAreRefusedWithoutDecoding) {
    struct Case {
        const char* what;
        QByteArray bytes;
        PictureRead::Problem problem;
    } cases[] = {
        {"not a picture", QByteArray("hello, world"), PictureRead::Problem::Unreadable},
        {"empty", QByteArray(), PictureRead::Problem::Unreadable},
        {"60000 × 60000", pngClaiming(60000, 60000), PictureRead::Problem::TooLarge},
        {"header of a real size, no data", pngClaiming(400, 300), PictureRead::Problem::Unreadable},
    };
    // The claimed 60000 × 60000 is refused from the header alone, while a plausible size with no
    // pixel data fails as unreadable; neither case yields an image.
    for (const Case& c : cases) {
        const PictureRead read = readBytes(c.bytes);
        EXPECT_EQ(read.problem, c.problem) << c.what;
        EXPECT_TRUE(read.image.isNull()) << c.what;
    }
    // A data URL fails as unreadable when its type is not an image or its data does not decode to
    // one.
    EXPECT_EQ(pictureFromDataUrl("data:text/plain;base64,aGk=").problem,
              PictureRead::Problem::Unreadable);
    EXPECT_EQ(pictureFromDataUrl("data:image/png;base64,AAAA").problem,
              PictureRead::Problem::Unreadable);
    // A data URL longer than MaxStoredPictureChars is refused as too large.
    EXPECT_EQ(
        pictureFromDataUrl("data:image/png;base64," + QString(MaxStoredPictureChars, u'A')).problem,
        PictureRead::Problem::TooLarge);
}

}  // namespace
}  // namespace cellora
