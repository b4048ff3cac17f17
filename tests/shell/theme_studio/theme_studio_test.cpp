// The Appearance panel in the running program: opening and closing, its undo history, named
// themes, the see-through defaults, the picture import and the wallpaper behind the window.

#include "shell/theme_studio/theme_studio.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>

#include "appearance/look_store.h"
#include "appearance/picture.h"
#include "appearance/themes.h"
#include "appearance/wallpaper.h"
#include "grid/grid_widget.h"
#include "shell/backstage/backstage.h"
#include "shell/ribbon/ribbon.h"
#include "shell/ribbon/ribbon_controls.h"
#include "shell/settings_store.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/title_bar.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Adds a fake clock to the app fixture. `now` starts at 1,000,000 ms and only moves when a test
// advances it, so each test decides whether two edits fall within one undo step.
struct StudioFixture : AppFixture {
    ThemeStudio& studio = app.studio();
    qint64 now = 1'000'000;

    StudioFixture() {
        // The studio reads time only through `clock`. The lambda captures `this`, so the clock
        // reports whatever the test last set `now` to.
        studio.clock = [this] { return now; };
        // Forced off so the animation tests do not depend on the motion setting of the machine
        // running them. One test later turns it on on purpose.
        app.wallpaper().overrideReducedMotion(false);
    }
    // A control of the open page by its label.
    template <typename T>
    T* control(const QString& label) {
        // Searches only the widget of the page now shown, so a control on another page gives
        // nullptr. The first control whose label matches wins.
        for (T* c : studio.body().widget()->findChildren<T*>()) {
            if (c->label() == label) return c;
        }
        return nullptr;
    }
    Segmented* segmentedWith(const QString& label) {
        // A segmented control is matched by owning a button with this label, not by a label of its
        // own.
        for (Segmented* s : studio.body().widget()->findChildren<Segmented*>()) {
            if (s->button(label)) return s;
        }
        return nullptr;
    }
    FaceButton* tile(const QString& name) {
        // Tiles are matched by accessible name, such as "Dots", "None", "Snowfall" or "Off".
        for (FaceButton* b : studio.body().widget()->findChildren<FaceButton*>()) {
            if (b->accessibleName() == name) return b;
        }
        return nullptr;
    }
};

TEST(ThemeStudio, OpensBesideTheSheetAndClosesWithEscape) {
    StudioFixture f;
    // Measured before the panel opens, so the later width can be checked as exactly this minus the
    // panel width.
    const int fullGrid = f.app.gridWidget().width();
    f.app.run("appearance");
    ASSERT_TRUE(f.studio.isOpen());
    const int windowWidth = f.app.window().width();
    // It slides in from the right.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.studio.geometry().right() == windowWidth - 1; }));
    const QRect panel = f.studio.geometry();
    EXPECT_EQ(panel.width(), ThemeStudio::Width);
    // Below the title bar and the ribbon's tab row, which keeps the whole width.
    EXPECT_EQ(panel.top(), 60);
    EXPECT_EQ(f.app.ribbon().width(), windowWidth);
    // Nothing is covered: the ribbon's controls and the grid make room.
    QScrollArea& area = f.app.ribbon().area();
    // Maps the right edge of the ribbon's scroll area into window coordinates. It must land on the
    // panel's left edge, windowWidth - Width.
    EXPECT_EQ(area.mapTo(&f.app.window(), QPoint(area.width(), 0)).x(),
              windowWidth - ThemeStudio::Width);
    EXPECT_EQ(f.app.gridWidget().width(), fullGrid - ThemeStudio::Width);
    // Keys pressed in the panel stay there; Escape closes it and gives the grid the focus.
    f.typeKeys("x");
    EXPECT_FALSE(f.app.formulaEditing());
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.studio.isOpen());
    // Waits for the closing slide and the relayout before the widths are compared with their
    // original values.
    f.settle();
    EXPECT_EQ(f.app.gridWidget().width(), fullGrid);
    EXPECT_EQ(area.mapTo(&f.app.window(), QPoint(area.width(), 0)).x(), windowWidth);
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
    // A second argument opens the panel straight at that page.
    f.app.run("appearance", "animation");
    EXPECT_EQ(f.studio.page(), "animation");
}

TEST(ThemeStudio, PageTabsShowTheirWholeLabels) {
    StudioFixture f;
    f.app.run("appearance");
    // These three looks use different font families, and the width a tab label needs depends on
    // the face.
    for (const char* id : {"classic", "sepia", "neon"}) {
        f.studio.pick(builtinLook(id));  // a sans, a serif and a monospace face
        f.settle();
        // Uses the same font and weight as the tab labels. Each label must fit inside its button
        // with 6 pixels to spare.
        const QFontMetrics metrics(uiFont(0, QFont::DemiBold));
        int tabs = 0;
        for (QAbstractButton* b : f.studio.findChildren<QAbstractButton*>()) {
            if (!QStringList{"Themes", "Colors", "Background", "Motion", "Style"}.contains(
                    b->text()))
                continue;
            ++tabs;
            EXPECT_LE(metrics.horizontalAdvance(b->text()), b->width() - 6)
                << id << " " << b->text().toStdString();
        }
        // Exactly five tabs must be found for each look, so a missing tab fails as well as a
        // clipped one.
        EXPECT_EQ(tabs, 5);
    }
}

TEST(ThemeStudio, TheViewTabAndTheCommandSearchOpenIt) {
    StudioFixture f;
    f.app.ribbon().showTab("view");
    f.settle();
    // The cast assumes the control under "view.appearance" is a RibbonButton. The assert only
    // catches a null result.
    auto* button = static_cast<RibbonButton*>(f.app.ribbon().control("view.appearance"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isOn());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mainRect().center());
    f.settle();
    EXPECT_TRUE(f.studio.isOpen());
    EXPECT_TRUE(button->isOn());  // the button shows the open panel
    // A second click on the same button toggles the panel closed, and the button's on state
    // follows.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mainRect().center());
    f.settle();
    EXPECT_FALSE(f.studio.isOpen());
    EXPECT_FALSE(button->isOn());

    // This is the command search route: focus the title bar box, type the command name, then
    // Return runs it.
    f.app.titleBar().searchBox().setFocus();
    f.typeKeys("Appearance");
    f.settle();
    f.key(Qt::Key_Return);
    f.settle();
    EXPECT_TRUE(f.studio.isOpen());
}

TEST(ThemeStudio, ADragIsOneUndoStepAndAPauseStartsAnother) {
    StudioFixture f;
    // Starting from ocean, sheetAlpha is 80 and uiAlpha is 88, the values the undos below must
    // restore.
    f.app.setLook(builtinLook("ocean"));  // decorated, sheet at 80
    f.app.run("appearance", "background");
    SliderRow* sheet = f.control<SliderRow>("Sheet");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(f.app.look.sheetAlpha, 80);
    // Twenty edits, from 78 down to 40 in steps of 2, each 16 ms after the last. All stay within
    // StepMs of each other, so they merge into a single history entry.
    for (int v = 78; v >= 40; v -= 2) {
        f.now += 16;
        f.studio.edit([v](Look& l) { l.sheetAlpha = v; });
    }
    EXPECT_EQ(f.app.look.sheetAlpha, 40);
    EXPECT_EQ(f.app.look.id, "custom");
    EXPECT_EQ(f.app.look.name, "Custom");
    EXPECT_EQ(f.studio.historySize(), 1);
    // Waiting just past StepMs means the next edit opens a second entry.
    f.now += ThemeStudio::StepMs + 1;
    f.studio.edit([](Look& l) { l.uiAlpha = 50; });
    EXPECT_EQ(f.studio.historySize(), 2);
    // The first undo reverts only the later uiAlpha edit. The whole drag stays.
    f.studio.undo();
    EXPECT_EQ(f.app.look.uiAlpha, 88);
    EXPECT_EQ(f.app.look.sheetAlpha, 40);
    // The second undo restores the look from before the drag, its id included. No entries remain,
    // so the undo button is disabled.
    f.studio.undo();
    EXPECT_EQ(f.app.look.sheetAlpha, 80);
    EXPECT_EQ(f.app.look.id, "ocean");
    EXPECT_FALSE(f.studio.undoButton().isEnabled());
}

TEST(ThemeStudio, TheHistoryKeepsTheLast40Looks) {
    StudioFixture f;
    f.app.run("appearance");
    const char* ids[] = {"sky", "rose"};
    // 45 picks alternate between two built-in looks. Setting radius = i tells them apart.
    for (int i = 0; i < 45; ++i) {
        Look theme = builtinLook(ids[i % 2]);
        theme.radius = i;  // tells the picks apart
        f.studio.pick(theme);
    }
    EXPECT_EQ(f.studio.historySize(), ThemeStudio::HistoryLimit);
    // Each pick stored the look it replaced. Only the last 40 were kept, for picks 6 to 45. The
    // oldest surviving entry is therefore the look set by pick 5, whose radius is 4.
    for (int i = 0; i < ThemeStudio::HistoryLimit; ++i) f.studio.undo();
    // The looks before picks 6 to 45 were kept; the oldest five went.
    EXPECT_EQ(f.app.look.radius, 4);
    EXPECT_FALSE(f.studio.undoButton().isEnabled());
    f.studio.undo();  // nothing left: nothing happens
    EXPECT_EQ(f.app.look.radius, 4);
}

TEST(ThemeStudio, EditingAThemeMakesItCustomAndResetFollowsTheMode) {
    StudioFixture f;
    f.app.run("appearance");
    f.studio.pick(builtinLook("ocean"));
    EXPECT_EQ(f.app.look.id, "ocean");
    f.app.run("appearance", "colors");
    ColorControl* accent = f.studio.body().widget()->findChild<ColorControl*>("accent");
    ASSERT_TRUE(accent);
    // An incomplete hex value must leave the look untouched. Only a complete colour makes it
    // custom.
    QTest::keyClick(&accent->field(), Qt::Key_Backspace);  // "#0a84c" is not a colour yet
    EXPECT_EQ(f.app.look.id, "ocean");
    accent->field().selectAll();
    // The colour is typed in capitals and stored in lower case.
    QTest::keyClicks(&accent->field(), "#FF0000");
    EXPECT_EQ(f.app.look.c.accent, "#ff0000");
    EXPECT_EQ(f.app.look.id, "custom");
    EXPECT_EQ(f.app.look.name, "Custom");

    // Reset picks the built-in look for the current mode. It gives "dark" while the look is dark
    // and "classic" after run("theme", false).
    f.studio.fromColor("#7048e8", true);
    EXPECT_TRUE(isDarkLook(f.app.look));
    f.studio.reset();
    EXPECT_EQ(f.app.look.id, "dark");
    f.app.run("theme", false);
    f.studio.reset();
    EXPECT_EQ(f.app.look.id, "classic");
}

TEST(ThemeStudio, SurpriseAlwaysGivesTheTopBarAGradient) {
    StudioFixture f;
    f.app.run("appearance");
    // Each of the six calls is checked, not just the last one.
    for (int i = 0; i < 6; ++i) {
        f.studio.surprise();
        EXPECT_TRUE(f.app.look.barGrad.on);
        EXPECT_EQ(f.app.look.id, "custom");
    }
}

TEST(ThemeStudio, ATextureBringsTheSeeThroughDefaultsAndNoneKeepsThem) {
    StudioFixture f;
    f.app.run("appearance", "background");
    ASSERT_TRUE(f.tile("Dots"));
    // Choosing a texture sets the see-through defaults, sheet 78 and interface 86, and shows the
    // wallpaper. The Strength slider exists only while a texture is chosen.
    f.tile("Dots")->click();
    EXPECT_EQ(f.app.look.texture.id, "dots");
    EXPECT_EQ(f.app.look.sheetAlpha, 78);
    EXPECT_EQ(f.app.look.uiAlpha, 86);
    EXPECT_TRUE(f.app.wallpaper().isVisible());
    EXPECT_TRUE(f.control<SliderRow>("Strength"));
    // None hides the wallpaper but leaves the alpha values where the texture put them.
    f.tile("None")->click();
    EXPECT_EQ(f.app.look.texture.id, "none");
    EXPECT_EQ(f.app.look.sheetAlpha, 78);
    EXPECT_FALSE(f.app.wallpaper().isVisible());
    EXPECT_FALSE(f.control<SliderRow>("Strength"));
}

TEST(ThemeStudio, SavedThemesAreNamedNewestFirstAndAtMost40) {
    StudioFixture f;
    f.app.run("appearance", "colors");
    // `answer` intercepts dialog requests. Prompts get a padded name, which must be stored trimmed
    // as "Work". Any other kind returns nullopt and is shown as usual.
    f.answer = [](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.kind == DialogRequest::Kind::Prompt) return DialogAnswer{{}, QString("  Work  ")};
        return std::nullopt;
    };
    f.studio.saveTheme();
    ASSERT_EQ(f.asked.back().title, "Save theme");
    EXPECT_EQ(f.asked.back().text, "Theme name");
    std::vector<Look> saved = f.studio.savedThemes();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Work");
    // A saved theme gets an id starting "my-", becomes the current look, and the panel switches to
    // the themes page.
    EXPECT_TRUE(saved[0].id.startsWith("my-"));
    EXPECT_EQ(f.app.look.id, saved[0].id);
    EXPECT_EQ(f.studio.page(), "themes");
    EXPECT_EQ(currentToast(&f.app.window()), "Theme saved");
    // The card of a saved theme carries its delete mark.
    EXPECT_TRUE(f.studio.body().widget()->findChild<FaceButton*>("deleteTheme"));

    // An empty name is refused: nothing is kept.
    f.answer = [](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.kind == DialogRequest::Kind::Prompt) return DialogAnswer{{}, QString("   ")};
        return std::nullopt;
    };
    f.studio.saveTheme();
    EXPECT_EQ(f.studio.savedThemes().size(), 1u);

    // 40 more saves, following the one already kept, overflow the 40-theme limit. The list is
    // newest first, so the oldest one, "Work", drops off the end.
    for (int i = 0; i < 40; ++i) {
        f.answer = [i](const DialogRequest& r) -> std::optional<DialogAnswer> {
            if (r.kind == DialogRequest::Kind::Prompt)
                return DialogAnswer{{}, QString("Theme %1").arg(i)};
            return std::nullopt;
        };
        f.now += 1;  // ids differ by their time
        f.studio.saveTheme();
    }
    saved = f.studio.savedThemes();
    ASSERT_EQ(saved.size(), 40u);
    EXPECT_EQ(saved.front().name, "Theme 39");
    EXPECT_EQ(saved.back().name, "Theme 0");  // "Work" was pushed out
    // Deleting the newest theme leaves the one saved just before it at the front.
    f.studio.deleteSavedTheme(saved.front().id);
    EXPECT_EQ(f.studio.savedThemes().front().name, "Theme 38");
}

TEST(ThemeStudio, APictureIsKeptOrRefusedWithItsMessage) {
    StudioFixture f;
    f.app.run("appearance", "background");
    // Writes a file named .png that holds plain text, so decoding fails.
    const QString broken = f.write("broken.png", "not a picture at all");
    // Stands in for the file chooser, so clicking Picture imports this path without showing a
    // dialog.
    f.studio.choosePictureFile = [&] { return broken; };
    f.segmentedWith("Picture")->button("Picture")->click();
    EXPECT_EQ(currentToast(&f.app.window()), "Cellora could not read that picture.");
    EXPECT_EQ(f.app.look.wall.mode, "none");

    // A picture whose header claims 60,000 × 60,000 pixels is refused before it is decoded.
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    const QString huge = f.dir.filePath("huge.png");
    ASSERT_TRUE(tiny.save(huge));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray png = file.readAll();
        // Writes v big-endian into the four bytes starting at `at`.
        const auto put = [&](int at, quint32 v) {
            for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
        };
        put(16, 60000);  // IHDR width and height follow the signature, length and type
        put(20, 60000);
        // The IHDR checksum covers 17 bytes from offset 12: the 4-byte chunk type plus the 13 data
        // bytes. Recomputing it keeps the chunk valid, so the refusal comes from the size check
        // and not from a damaged header.
        put(29, quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)));
        file.seek(0);
        file.write(png);
    }
    f.studio.choosePictureFile = [&] { return huge; };
    f.segmentedWith("Picture")->button("Picture")->click();
    EXPECT_EQ(currentToast(&f.app.window()), "That picture is too large to open.");
    EXPECT_EQ(f.app.look.wall.mode, "none");

    // A readable 900 × 500 picture is kept. It turns on the image wallpaper and brings the
    // see-through sheet value of 78.
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(QColor("#3366aa"));
    const QString good = f.dir.filePath("good.png");
    ASSERT_TRUE(image.save(good));
    f.studio.choosePictureFile = [&] { return good; };
    f.segmentedWith("Picture")->button("Picture")->click();
    EXPECT_EQ(f.app.look.wall.mode, "image");
    EXPECT_EQ(f.app.look.sheetAlpha, 78);
    // The kept picture is stored as a JPEG data URL, even though the source file was a PNG.
    EXPECT_TRUE(
        settingsStore().value("cellora.look.image").toString().startsWith("data:image/jpeg"));
    EXPECT_EQ(f.app.lookImage().size(), QSize(900, 500));
    EXPECT_TRUE(f.app.wallpaper().isVisible());

    // A kept picture that went bad is dropped with the message; the look stays.
    settingsStore().setValue("cellora.look.image", "data:image/png;base64,AAAA");
    f.app.applyLookImage();
    EXPECT_EQ(currentToast(&f.app.window()), "Cellora could not read that picture.");
    EXPECT_TRUE(f.app.lookImage().isNull());
    // A JPEG data URL whose payload alone is MaxStoredPictureChars long exceeds the stored size
    // limit and is refused with its own message.
    settingsStore().setValue("cellora.look.image",
                             "data:image/jpeg;base64," + QString(MaxStoredPictureChars, u'A'));
    f.app.applyLookImage();
    EXPECT_EQ(currentToast(&f.app.window()), "That picture is too large to keep.");
}

TEST(ThemeStudio, ThePanelsChoicesReachTheWallpaper) {
    StudioFixture f;
    // With the default look, no wallpaper is shown and nothing animates.
    EXPECT_FALSE(f.app.wallpaper().isVisible());
    EXPECT_FALSE(f.app.wallpaper().running());
    f.app.run("appearance", "animation");
    ASSERT_TRUE(f.tile("Snowfall"));
    f.tile("Snowfall")->click();
    EXPECT_EQ(f.app.look.anim.id, "snow");
    EXPECT_TRUE(f.app.wallpaper().running());
    // While an animation runs, the grid's theme turns transparent so the wallpaper shows through
    // it.
    EXPECT_TRUE(f.app.grid().theme().transparent);
    f.segmentedWith("Saver")->button("Saver")->click();
    EXPECT_EQ(f.app.look.anim.quality, "eco");
    // The eco quality shrinks the drawing surface to the size surfaceSizeFor gives for the window.
    EXPECT_EQ(f.app.wallpaper().surface().size(),
              surfaceSizeFor(f.app.window().size(), QStringLiteral("eco")));
    // The system asks for stillness: the background stops and the page says why.
    f.app.wallpaper().overrideReducedMotion(true);
    // The page is rebuilt so it can pick up the new motion setting and show its note.
    f.studio.refresh();
    EXPECT_FALSE(f.app.wallpaper().running());
    bool noted = false;
    for (StudioText* t : f.studio.body().widget()->findChildren<StudioText*>())
        noted |= t->text() == "System animation effects are off, so the background stays still.";
    EXPECT_TRUE(noted);
    // Clearing the reduced-motion request while the window is hidden must not restart the
    // animation. It resumes only once the window is shown and active again.
    f.app.window().hide();
    f.app.wallpaper().overrideReducedMotion(false);
    EXPECT_FALSE(f.app.wallpaper().running());
    f.app.window().show();
    QApplication::setActiveWindow(&f.app.window());
    f.settle();
    EXPECT_TRUE(f.app.wallpaper().running());
    f.tile("Off")->click();
    EXPECT_FALSE(f.app.wallpaper().running());
    EXPECT_FALSE(f.app.wallpaper().isVisible());
}

TEST(ThemeStudio, TheFileViewHoldsTheAnimationStill) {
    StudioFixture f;
    Look rain = builtinLook("rainy");
    // Turned off so the animation keeps running whether or not the test window has focus.
    rain.anim.pauseUnfocused = false;
    f.app.setLook(rain);
    // Gives the animation time to start before it is checked.
    QTest::qWait(150);
    ASSERT_TRUE(f.app.wallpaper().running());
    f.app.run("backstage", "info");
    // A short pause lets the backstage view take effect before time and frame count are sampled.
    QTest::qWait(40);
    const double t = f.app.wallpaper().time();
    const int frames = f.app.wallpaper().framesDrawn();
    // For 250 ms with the view open, neither the animation time nor the frame count may move.
    QTest::qWait(250);
    EXPECT_EQ(f.app.wallpaper().time(), t);
    EXPECT_EQ(f.app.wallpaper().framesDrawn(), frames);
    // Started just before the view closes. Its elapsed time bounds how far the animation may have
    // advanced since then.
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    f.app.backstage().hideView();
    // It goes on from where it stood, without the time the view was open (a loaded machine may
    // take a while to draw the next frame).
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.app.wallpaper().time() > t; }, 3000));
    // The allowance is the time since closing plus 0.1 s. This shows that the time the view was
    // open was not added.
    EXPECT_LT(f.app.wallpaper().time(), t + sinceClosed.elapsed() / 1000.0 + 0.1);
}

// Counts the paint events of every widget while it lives.
struct PaintCounter : QObject {
    int paints = 0;
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // Adds one for each paint event. It returns false, so every event still reaches its
        // widget.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Counts paint events across the whole application during a wait of `ms` milliseconds.
int paintsWithin(int ms) {
    PaintCounter counter;
    QTest::qWait(ms);
    return counter.paints;
}

TEST(ThemeStudio, TheWindowPaintsOnlyWhileSomethingMoves) {
    StudioFixture f;
    // A decorated look that stands still: once painted, nothing more.
    Look still = builtinLook("ocean");
    still.texture.id = "dots";
    f.app.setLook(still);
    // The first wait lets the paints from applying the look finish before counting starts.
    QTest::qWait(100);
    EXPECT_EQ(paintsWithin(400), 0);
    // An animation paints its frames...
    Look animated = builtinLook("rainy");
    animated.anim.pauseUnfocused = false;
    f.app.setLook(animated);
    QTest::qWait(100);
    EXPECT_GT(paintsWithin(400), 0);
    // ...but not in a minimised or hidden window.
    f.app.window().showMinimized();
    QTest::qWait(100);
    EXPECT_FALSE(f.app.wallpaper().running());
    EXPECT_EQ(paintsWithin(400), 0);
    f.app.window().hide();
    QTest::qWait(100);
    EXPECT_EQ(paintsWithin(400), 0);
}

}  // namespace
}  // namespace cellora::testing
