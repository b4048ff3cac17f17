// The look in the running program: where it comes from at start, Dark Mode and back, and the
// quiet save to the settings store.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include "appearance/colors.h"
#include "appearance/look_store.h"
#include "appearance/themes.h"
#include "grid/grid_widget.h"
#include "shell/ribbon/ribbon.h"
#include "shell/ribbon/ribbon_controls.h"
#include "shell/settings_store.h"
#include "shell/sheet_tabs.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "shell/widgets/ui_colors.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

TEST(AppLook, StartsFromTheStoreOrTheDefaultOfTheMode) {
    QTemporaryDir dir;
    // The store is pointed at a new file in an empty temporary directory, so values left by other
    // tests or runs cannot decide the first expectation.
    useSettingsFile(dir.filePath("settings.ini"));
    EXPECT_EQ(App::storedLook().id, "classic");  // the offscreen desktop is light
    settingsStore().setValue("cellora.theme", "dark");
    EXPECT_EQ(App::storedLook().id, "dark");
    EXPECT_EQ(App::storedLook().name, "Cellora Dark");
    Look sky = builtinLook("sky");
    sky.c.sheet = "#12345";  // damaged: the base theme's colour comes back
    settingsStore().setValue("cellora.look", QString::fromStdString(lookToJson(sky)));
    const Look read = App::storedLook();
    EXPECT_EQ(read.id, "sky");
    EXPECT_EQ(read.c.sheet, builtinLook("sky").c.sheet);
    settingsStore().setValue("cellora.look", "{broken");
    EXPECT_EQ(App::storedLook().id, "classic");
    // The store is pointed back before the temporary directory, and the file in it, is deleted at
    // the end of scope.
    useSettingsFile({});
}

// run("theme", true) forces dark, and run("theme") with no argument toggles. Coming back must
// restore the exact light sheet colour captured before.
TEST(AppLook, DarkModeAndBackRestoresTheLookAsItWasLeft) {
    AppFixture f;
    EXPECT_EQ(f.app.look.id, "classic");
    const QColor lightSheet = f.grid().theme().bg;
    f.app.run("theme", true);
    EXPECT_EQ(f.app.look.id, "dark");
    EXPECT_TRUE(f.app.dark);
    EXPECT_TRUE(uiColors().dark);
    EXPECT_NE(f.grid().theme().bg, lightSheet);
    EXPECT_EQ(f.grid().theme().bg, QColor("#1f1f1f"));
    f.app.run("theme");  // flip
    EXPECT_EQ(f.app.look.id, "classic");
    EXPECT_EQ(f.grid().theme().bg, lightSheet);
}

TEST(AppLook, DarkModeFromTheCommandSearchAndBackKeepsAnEditedLook) {
    AppFixture f;
    Look edited = builtinLook("classic");
    edited.id = "custom";
    edited.name = "Custom";
    edited.radius = 6;
    edited.c.hover = "#ddeeff";
    f.app.setLook(edited);
    const QColor lightSheet = f.grid().theme().bg;
    const auto darkMode = [&] {
        f.app.titleBar().searchBox().setFocus();
        f.typeKeys("Dark Mode");
        AppFixture::settle();
        f.key(Qt::Key_Return);
        AppFixture::settle();
    };
    darkMode();
    EXPECT_TRUE(f.app.dark);
    // Only the darkness of the sheet is checked here, luminance below 0.3, not a fixed colour.
    EXPECT_LT(luminance(toHex(f.grid().theme().bg)), 0.3);
    darkMode();
    EXPECT_FALSE(f.app.dark);
    EXPECT_EQ(f.app.look, edited);
    EXPECT_EQ(f.grid().theme().bg, lightSheet);
}

TEST(AppLook, RibbonFieldsAndCheckBoxesFollowTheMode) {
    AppFixture f;
    f.app.run("theme", true);
    AppFixture::settle();
    // qobject_cast yields null for a control of the wrong type, which the ASSERT catches; the
    // static_cast to RibbonCombo does no such check.
    auto* gridlines = qobject_cast<QCheckBox*>(f.app.ribbon().control("view.gridlines"));
    auto* font = static_cast<RibbonCombo*>(f.app.ribbon().control("home.font"));
    ASSERT_TRUE(gridlines && font);
    // Light text on the dark ribbon, the font box on the dark sheet colour.
    EXPECT_EQ(gridlines->palette().color(QPalette::WindowText), uiColors().text);
    EXPECT_EQ(font->field().palette().color(QPalette::Base), uiColors().sheet);
    EXPECT_EQ(font->field().palette().color(QPalette::Text), uiColors().text);
    f.app.run("theme", false);
    AppFixture::settle();
    // uiColors() is read again after the switch, so this compares against the light text colour
    // now in effect.
    EXPECT_EQ(gridlines->palette().color(QPalette::WindowText), uiColors().text);
    EXPECT_EQ(font->field().palette().color(QPalette::Base), QColor("#ffffff"));
}

TEST(AppLook, TheInterfaceFontFollowsTheLook) {
    AppFixture f;
    // QFontInfo reports the family actually resolved, so the comparison holds whichever serif or
    // monospace face the machine has installed.
    const auto faceOf = [](const QFont& font) { return QFontInfo(font).family(); };
    // "Paper" asks for Georgia, else any serif face; "Neon" for Consolas, else any monospace.
    QFont serif(QStringLiteral("serif"));
    serif.setStyleHint(QFont::Serif);
    f.app.setLook(builtinLook("sepia"));
    EXPECT_EQ(faceOf(uiFont()), faceOf(serif));
    // Labels built with a size of their own take the new face and keep the size.
    QLabel* mode = f.app.statusBar().findChild<QLabel*>();
    ASSERT_TRUE(mode);
    EXPECT_EQ(faceOf(mode->font()), faceOf(serif));
    // The status label keeps its own 12-pixel size while taking the new face.
    EXPECT_EQ(mode->font().pixelSize(), 12);
    f.app.setLook(builtinLook("neon"));
    EXPECT_EQ(faceOf(uiFont()), faceOf(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    f.app.setLook(builtinLook("classic"));
    EXPECT_EQ(faceOf(uiFont()), faceOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
    // Sheet tabs are measured again in each face: "Sheet1" keeps its whole name.
    SheetTabs* tabs = f.app.window().findChild<SheetTabs*>();
    ASSERT_TRUE(tabs);
    for (const char* id : {"sepia", "neon", "classic"}) {
        f.app.setLook(builtinLook(id));
        QFont bold = tabs->font();
        bold.setBold(true);
        // The tab's width is checked against a bold copy of the tab bar's font, for each of the
        // three faces in turn.
        EXPECT_GE(tabs->tabRect(0).width(), QFontMetrics(bold).horizontalAdvance("Sheet1")) << id;
    }
}

// Dark Mode from sky yields a derived look with id custom that keeps the accent #2f6fd0. Asking
// for dark again changes nothing, light brings back sky, and dark again returns the same custom
// look.
TEST(AppLook, DarkModeOfAThemeIsItsAccentInTheDark) {
    AppFixture f;
    f.app.setLook(builtinLook("sky"));
    f.app.run("theme", true);
    EXPECT_EQ(f.app.look.id, "custom");
    EXPECT_EQ(f.app.look.c.accent, "#2f6fd0");
    EXPECT_TRUE(f.app.dark);
    f.app.run("theme", true);  // already dark: nothing
    EXPECT_EQ(f.app.look.id, "custom");
    f.app.run("theme", false);
    EXPECT_EQ(f.app.look.id, "sky");
    f.app.run("theme", true);
    EXPECT_EQ(f.app.look.id, "custom");  // the dark one made before, remembered
}

TEST(AppLook, ALookIsSavedOnceAfterABurstOfChanges) {
    AppFixture f;
    for (const char* id : {"sky", "rose", "violet"}) f.app.setLook(builtinLook(id));
    // Three quick changes write nothing at once: saving waits.
    EXPECT_FALSE(settingsStore().contains("cellora.look"));
    // qWait runs the event loop for 400 ms, long enough for the pending save to happen; only the
    // last look of the burst, violet, is stored, with light recorded as the mode.
    QTest::qWait(400);
    EXPECT_EQ(sanitizeLook(settingsStore().value("cellora.look").toString().toStdString()).id,
              "violet");
    EXPECT_EQ(settingsStore().value("cellora.theme").toString(), "light");
}

}  // namespace
}  // namespace cellora::testing
