// The ribbon as the user meets it: every control, found through the ribbon's own table, runs a
// command the controller knows with the argument the table gives; the controls mirror the active
// cell after every selection change; the quick access toolbar and the tooltips.

#include "shell/ribbon/ribbon.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

#include "core/style.h"
#include "shell/chrome_button.h"
#include "shell/commands.h"
#include "shell/ribbon/ribbon_controls.h"
#include "shell/ribbon/ribbon_menus.h"
#include "shell/ribbon/ribbon_tip.h"
#include "shell/title_bar.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

struct Ran {
    QString id;
    QVariant arg;
};

// The program with the ribbon's commands recorded instead of run.
struct RibbonFixture : AppFixture {
    std::vector<Ran> ran;
    RibbonFixture() {
        // Replacing runCommand sends every ribbon action into `ran` instead of the controller, so
        // clicks in these checks change no cell or view state.
        app.ribbon().runCommand = [this](const QString& id, const QVariant& arg) {
            ran.push_back({id, arg});
        };
    }
    Ribbon& ribbon() { return app.ribbon(); }
    // The tab is the part of the control id before the first dot, so "home.bold" gives "home".
    QString tabOf(const RibbonControl& c) { return c.id.section(u'.', 0, 0); }
    template <typename T = QWidget>
    T* widget(const RibbonControl& c) {
        // The control's tab is shown and settled first, because a control on a hidden tab is not
        // visible and the visibility assertion in the every-control check would fail; qobject_cast
        // gives null when the control is not a T.
        ribbon().showTab(tabOf(c));
        settle();
        return qobject_cast<T*>(ribbon().control(c.id));
    }
    // The rows of the open menus, top menu first.
    std::vector<MenuRow*> rows() {
        // Rows of every open menu are gathered, so an empty result means no menu is open, which is
        // how a closed menu is checked after a click.
        std::vector<MenuRow*> out;
        for (QWidget* menu : openMenus(&app.window())) {
            for (MenuRow* r : menu->findChildren<MenuRow*>()) out.push_back(r);
        }
        return out;
    }
};

// The walk is depth first: an entry's own command comes before its submenu's, and entries with an
// empty cmd (headings, separators, submenu parents) add nothing, though their submenus are still
// walked.
void collectCommands(const std::vector<RibbonMenuEntry>& entries, std::vector<QString>& out) {
    for (const RibbonMenuEntry& e : entries) {
        if (!e.cmd.isEmpty()) out.push_back(e.cmd);
        collectCommands(e.submenu, out);
    }
}

// The first entry of a menu that a click runs: enabled, with a command, no submenu.
const RibbonMenuEntry* firstRunnable(const std::vector<RibbonMenuEntry>& entries) {
    for (const RibbonMenuEntry& e : entries) {
        if (e.sep || !e.heading.isEmpty()) continue;
        // Only the first real entry decides: if it has no command, is disabled or opens a submenu,
        // the result is null rather than a later entry, so the check below only compares menus
        // whose first runnable row is also their first real entry.
        return !e.cmd.isEmpty() && !e.disabled && e.submenu.empty() ? &e : nullptr;
    }
    return nullptr;
}

// Each control is checked once: its id must be new, its command and every command in its menu must
// be found by findCommand, a menu control's menu must not be empty, its tip needs a title and a
// named icon must exist.
TEST(RibbonModel, EveryControlAndMenuEntryNamesACommandOfTheTable) {
    AppFixture f;
    QStringList ids;
    // Counts controls with neither a command nor a menu; exactly one is allowed below.
    int inert = 0;
    for (const RibbonControl* c : allControls()) {
        EXPECT_FALSE(ids.contains(c->id)) << c->id.toStdString();
        ids << c->id;
        if (!c->cmd.isEmpty()) {
            EXPECT_TRUE(findCommand(c->cmd)) << c->id.toStdString();
        }
        std::vector<QString> fromMenu;
        collectCommands(ribbonMenu(c->menu, f.app), fromMenu);
        for (const QString& id : fromMenu) EXPECT_TRUE(findCommand(id)) << id.toStdString();
        if (c->menu != RibbonMenu::None) {
            EXPECT_FALSE(ribbonMenu(c->menu, f.app).empty());
        }
        if (c->cmd.isEmpty() && c->menu == RibbonMenu::None) ++inert;
        EXPECT_FALSE(tipOf(*c).title.isEmpty()) << c->id.toStdString();
        if (!c->icon.isEmpty()) {
            EXPECT_TRUE(hasIcon(c->icon)) << c->icon.toStdString();
        }
    }
    // Normal is the one control that only shows: the only view there is.
    EXPECT_EQ(inert, 1);
    ASSERT_TRUE(findControl("view.normal"));
    EXPECT_TRUE(findControl("view.normal")->cmd.isEmpty());
}

// For each control the record is cleared, menus left by the previous control are closed, its tab
// is shown, and it is worked by its kind; the recorded call must then match the table's cmd and
// arg.
TEST(Ribbon, EveryControlRunsItsCommandWithItsArgument) {
    RibbonFixture f;
    for (const RibbonControl* c : allControls()) {
        SCOPED_TRACE(c->id.toStdString());
        f.ran.clear();
        // Without closing, a menu left open by the previous control would still give rows and the
        // first-row search below would land in the wrong menu.
        closeMenus(&f.app.window());
        QWidget* w = f.widget(*c);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        switch (c->kind) {
            case ControlKind::Button:
            case ControlKind::Split: {
                auto* b = qobject_cast<RibbonButton*>(w);
                // The click goes to mainRect's centre rather than the widget's, so a split button
                // runs its main command instead of opening its menu.
                QTest::mouseClick(b, Qt::LeftButton, {}, b->mainRect().center());
                // A button without a command (view.normal, per the model check) must record
                // nothing.
                if (c->cmd.isEmpty()) {
                    EXPECT_TRUE(f.ran.empty());
                    break;
                }
                ASSERT_EQ(f.ran.size(), 1u);
                EXPECT_EQ(f.ran[0].id, c->cmd);
                EXPECT_EQ(f.ran[0].arg, c->arg);
                break;
            }
            case ControlKind::ColorSplit: {
                auto* b = qobject_cast<RibbonButton*>(w);
                QTest::mouseClick(b, Qt::LeftButton, {}, b->mainRect().center());
                ASSERT_EQ(f.ran.size(), 1u);
                EXPECT_EQ(f.ran[0].id, c->cmd);
                // The colour splits send a colour rather than the table's arg: the expected value
                // is #ffff00 for fillColor and #ff0000 for the other colour split.
                EXPECT_EQ(f.ran[0].arg.toString(),
                          c->cmd == "fillColor" ? QString("#ffff00") : QString("#ff0000"));
                break;
            }
            case ControlKind::Check:
                qobject_cast<QCheckBox*>(w)->click();
                ASSERT_EQ(f.ran.size(), 1u);
                EXPECT_EQ(f.ran[0].id, c->cmd);
                break;
            case ControlKind::Combo: {
                auto& field = static_cast<RibbonCombo*>(w)->field();
                // A combo commits its typed text on Return: the Size combo gets "14", any other
                // combo "Arial", and the recorded argument is that same text.
                field.setText(c->value == RibbonValue::Size ? "14" : "Arial");
                QTest::keyClick(&field, Qt::Key_Return);
                ASSERT_EQ(f.ran.size(), 1u);
                EXPECT_EQ(f.ran[0].id, c->cmd);
                EXPECT_EQ(f.ran[0].arg.toString(), c->value == RibbonValue::Size ? "14" : "Arial");
                break;
            }
            case ControlKind::Menu:
            case ControlKind::NumberFormat:
                // The click near the top edge, at y 6, opens the control's menu; nothing is
                // expected in `ran` from it, and the menu is checked below.
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 6));
                break;
        }
        // A control without a menu is finished here; for the rest a menu must be open, which a
        // Split opens through its caret just below.
        if (c->menu == RibbonMenu::None) continue;
        // The caret of a split button, the whole of a menu button: the menu opens under it and
        // its first entry runs that entry's command.
        if (c->kind == ControlKind::Split) {
            auto* b = qobject_cast<RibbonButton*>(w);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->caretRect().center());
        }
        // Remembers the calls so far (one from a Split's main click) so the menu click must add
        // exactly one.
        const std::vector<MenuItem>::size_type before = f.ran.size();
        ASSERT_FALSE(f.rows().empty());
        const std::vector<RibbonMenuEntry> entries = ribbonMenu(c->menu, f.app);
        const RibbonMenuEntry* first = firstRunnable(entries);
        // When firstRunnable finds nothing there is no single runnable first row to compare, so
        // the control is left here.
        if (!first) continue;  // "(no names defined)", a submenu first
        MenuRow* row = nullptr;
        // The first enabled row without a submenu stands for the menu's first runnable entry, and
        // its label must match the table's.
        for (MenuRow* r : f.rows()) {
            if (!r->isDisabled() && !r->hasSubmenu()) {
                row = r;
                break;
            }
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->label(), first->label);
        // x 10 at half the row height lands inside the row; after the click, the menu must have
        // closed.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
        ASSERT_EQ(f.ran.size(), before + 1);
        EXPECT_EQ(f.ran.back().id, first->cmd);
        EXPECT_EQ(f.ran.back().arg, first->arg);
        EXPECT_TRUE(f.rows().empty());
    }
}

// The File tab sends "backstage" with "info"; each group launcher sends "formatCells" with the
// group name in lower case, so "Alignment" sends "alignment".
TEST(Ribbon, FileTabAndGroupLaunchersRunTheirCommands) {
    RibbonFixture f;
    auto* file = f.app.window().findChild<QAbstractButton*>("tab.file");
    ASSERT_TRUE(file);
    file->click();
    ASSERT_EQ(f.ran.size(), 1u);
    EXPECT_EQ(f.ran[0].id, "backstage");
    EXPECT_EQ(f.ran[0].arg.toString(), "info");
    for (const char* group : {"Font", "Alignment", "Number"}) {
        f.ran.clear();
        auto* launcher = qobject_cast<QAbstractButton*>(f.ribbon().launcher(group));
        ASSERT_TRUE(launcher) << group;
        launcher->click();
        ASSERT_EQ(f.ran.size(), 1u);
        EXPECT_EQ(f.ran[0].id, "formatCells");
        EXPECT_EQ(f.ran[0].arg.toString(), QString::fromLatin1(group).toLower());
    }
}

TEST(Ribbon, TabsShowTheirPanels) {
    AppFixture f;
    Ribbon& r = f.app.ribbon();
    EXPECT_EQ(r.current(), "home");
    // For each tab clicked, the first control of every tab (its first group, block and line) must
    // be visible only when that tab is the current one.
    for (const RibbonTab& tab : ribbonTabs()) {
        r.tabButton(tab.id)->click();
        f.settle();
        EXPECT_EQ(r.current(), tab.id);
        EXPECT_TRUE(r.tabButton(tab.id)->isActive());
        for (const RibbonTab& other : ribbonTabs()) {
            QWidget* firstControl = r.control(other.groups[0].blocks[0].lines[0][0].id);
            EXPECT_EQ(firstControl->isVisible(), other.id == tab.id) << other.id.toStdString();
        }
    }
}

// Real commands style A1 here, since this fixture does not record; the controls must show A1's
// style, then the defaults once A2 is selected.
TEST(Ribbon, MirrorsTheActiveCell) {
    AppFixture f;
    Ribbon& r = f.app.ribbon();
    f.type(0, 0, "1");
    f.type(1, 0, "2");
    f.grid().selectRect({0, 0, 0, 0});
    f.app.run("bold");
    f.app.run("font", "Georgia");
    f.app.run("size", 14);
    f.app.run("numFmt", QString::fromUtf8("[$€-2] #,##0.00"));
    f.app.run("halign", "center");
    f.settle();
    const auto on = [&](const char* id) {
        return static_cast<RibbonButton*>(r.control(id))->isOn();
    };
    const auto field = [&](const char* id) {
        return static_cast<RibbonCombo*>(r.control(id))->field().text();
    };
    const auto number = [&] {
        return static_cast<NumberFormatBox*>(r.control("home.numberFormat"))->text();
    };
    EXPECT_TRUE(on("home.bold"));
    EXPECT_FALSE(on("home.italic"));
    EXPECT_TRUE(on("home.center"));
    // Bottom is expected on although no vertical alignment was set.
    EXPECT_TRUE(on("home.bottom"));
    EXPECT_EQ(field("home.font"), "Georgia");
    EXPECT_EQ(field("home.size"), "14");
    // The code [$€-2] #,##0.00 is named Currency, the same case as in NumberFormatNames.
    EXPECT_EQ(number(), "Currency");

    f.grid().selectRect({1, 0, 1, 0});
    f.settle();
    EXPECT_FALSE(on("home.bold"));
    EXPECT_FALSE(on("home.center"));
    // An unstyled cell shows Calibri, 11 and General.
    EXPECT_EQ(field("home.font"), "Calibri");
    EXPECT_EQ(field("home.size"), "11");
    EXPECT_EQ(number(), "General");

    // The Filter buttons of Insert and Data follow the active sheet's filter.
    EXPECT_FALSE(on("insert.filter"));
    f.app.run("filter");
    f.settle();
    EXPECT_TRUE(on("insert.filter"));
    EXPECT_TRUE(on("data.filter"));
    // The filter state belongs to the active sheet: the sheet addSheet makes has no filter, so
    // data.filter goes off.
    f.app.run("addSheet");
    f.settle();
    EXPECT_FALSE(on("data.filter"));

    // Check boxes follow the view toggles, however they were changed.
    auto* gridlines = qobject_cast<QCheckBox*>(r.control("view.gridlines"));
    EXPECT_TRUE(gridlines->isChecked());
    // Run as a command rather than clicked, the gridlines toggle still clears both the View and
    // the Page Layout check boxes.
    f.app.run("gridlines");
    f.settle();
    EXPECT_FALSE(gridlines->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(r.control("layout.gridlines"))->isChecked());
}

TEST(Ribbon, NumberFormatNames) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"", "General"},
        {"General", "General"},
        {"0.00", "Number"},
        {"#,##0", "Number"},
        {"@", "Text"},
        {"m/d/yyyy", "Date"},
        {"0%", "Percentage"},
        {"0.0%", "Percentage"},
        {"0.00E+00", "Scientific"},
        {"# ?/?", "Fraction"},
        {"h:mm:ss AM/PM", "Time"},
        {"mmmm", "Date"},
        {"h:mm", "Custom"},
        {"h AM/PM", "Time"},
        {"[$€-2] #,##0.00", "Currency"},
        {"\"$\"#,##0.00", "Currency"},
        {"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", "Accounting"},
        {"0.0E-5", "Scientific"},
        {"#,##0;[Red]-#,##0", "Custom"},
        {"\"d\"0", "Custom"},
    };
    // The cases pin down how the codes map: empty and "General" give General; "h:mm" is Custom
    // while "h:mm:ss AM/PM" and "h AM/PM" are Time; a [Red] section or a quoted literal before the
    // digits gives Custom.
    for (const auto& c : cases) EXPECT_EQ(formatName(QString::fromUtf8(c.code)), c.name) << c.code;
}

TEST(Ribbon, SizeComboTakesOnlySizesAboveZeroUpTo409) {
    AppFixture f;
    auto& field = static_cast<RibbonCombo*>(f.app.ribbon().control("home.size"))->field();
    // Each refused entry leaves the cell with no size and puts "11" back in the field; 10.5 is
    // then taken as above zero and at most 409, and the focus goes back to the grid.
    for (const char* refused : {"0", "-2", "abc", "410", ""}) {
        field.setFocus();
        field.setText(refused);
        QTest::keyClick(&field, Qt::Key_Return);
        f.settle();
        EXPECT_FALSE(f.app.activeStyle().size) << refused;
        EXPECT_EQ(field.text(), "11") << refused;
    }
    field.setText("10.5");
    QTest::keyClick(&field, Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.app.activeStyle().size, 10.5);
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
    // Escape puts the current value back.
    field.setFocus();
    field.setText("30");
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(field.text(), "10.5");
    EXPECT_EQ(f.app.activeStyle().size, 10.5);
}

TEST(Ribbon, NoFillKeepsTheLastColourAndAColourPickedBecomesIt) {
    AppFixture f;
    Ribbon& r = f.app.ribbon();
    auto* fill = static_cast<RibbonButton*>(r.control("home.fillColor"));
    // The green goes in through the command, not the menu, and No Fill afterwards leaves lastFill
    // and the button strip at #ffff00, not green.
    f.app.run("fillColor", "#00ff00");
    QTest::mouseClick(fill, Qt::LeftButton, {}, fill->caretRect().center());
    const auto row = [&](const QString& label) -> MenuRow* {
        for (QWidget* menu : openMenus(&f.app.window())) {
            for (MenuRow* m : menu->findChildren<MenuRow*>())
                if (m->label() == label) return m;
        }
        return nullptr;
    };
    ASSERT_TRUE(row("No Fill"));
    QTest::mouseClick(row("No Fill"), Qt::LeftButton, {}, QPoint(10, 8));
    f.settle();
    EXPECT_FALSE(f.app.activeStyle().fill);
    EXPECT_EQ(r.lastFill, "#ffff00");
    EXPECT_EQ(fill->strip(), QColor("#ffff00"));
    // The main part applies the last colour.
    QTest::mouseClick(fill, Qt::LeftButton, {}, fill->mainRect().center());
    f.settle();
    EXPECT_EQ(f.app.activeStyle().fill, std::u16string(u"#ffff00"));
}

TEST(Ribbon, AClickNeverTakesTheKeyboardFocus) {
    AppFixture f;
    // Pressing A starts editing A1; the tab, the check box and then Bold are clicked while the
    // edit is open.
    f.key(Qt::Key_A);
    ASSERT_TRUE(f.app.formulaEditing());
    QWidget* editorField = QApplication::focusWidget();
    Ribbon& r = f.app.ribbon();
    // A tab, a check box and a button: the cell editor keeps the focus.
    QTest::mouseClick(r.tabButton("view"), Qt::LeftButton);
    qobject_cast<QCheckBox*>(r.control("view.headings"))->click();
    f.settle();
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(QApplication::focusWidget(), editorField);
    // Bold writes to the cell: the edit is committed there first, then the cell is bold.
    r.showTab("home");
    auto* bold = static_cast<RibbonButton*>(r.control("home.bold"));
    QTest::mouseClick(bold, Qt::LeftButton, {}, bold->rect().center());
    f.settle();
    // After Bold the focus is outside the ribbon, and A1 exists and is bold, which means the typed
    // edit was committed before the style was applied.
    EXPECT_FALSE(r.isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(f.sheet().get(0, 0));
    EXPECT_TRUE(f.app.wb().styleOf(f.sheet().get(0, 0)->s).bold.value_or(false));
}

TEST(Ribbon, TooltipBoxPlacementAndContent) {
    const struct {
        QRect control;
        int windowWidth;
        QPoint expected;
    } cases[] = {
        {{100, 50, 40, 24}, 1280, {100, 80}},
        {{1200, 50, 40, 24}, 1280, {1010, 80}},  // no further right than width − 270
        {{0, 50, 40, 24}, 200, {4, 80}},         // no further left than 4
    };
    // placeFor puts the tip at the control's left, held between 4 and windowWidth − 270, so a
    // control at 1200 in a 1280-wide window goes to 1010; a control at y 50 with height 24 gets y
    // 80 in every case.
    for (const auto& c : cases)
        EXPECT_EQ(RibbonTips::placeFor(c.control, c.windowWidth), c.expected);

    AppFixture f;
    RibbonTips& tips = f.app.ribbon().tips();
    QWidget* bold = f.app.ribbon().control("home.bold");
    // Enter only makes the tip pending; it is visible after DelayMs, and Leave hides it straight
    // away.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bold, &enter);
    EXPECT_TRUE(tips.pending());
    QTest::qWait(RibbonTips::DelayMs + 100);
    ASSERT_TRUE(tips.box().isVisible());
    EXPECT_EQ(tips.box().tip().title, "Bold");
    EXPECT_EQ(tips.box().tip().shortcut, "Ctrl+B");
    EXPECT_LE(tips.box().width(), TipBox::MaxWidth);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bold, &leave);
    EXPECT_FALSE(tips.box().isVisible());

    // The quick access toolbar shows its plain tips in the same box.
    QApplication::sendEvent(&f.app.titleBar().saveButton(), &enter);
    QTest::qWait(RibbonTips::DelayMs + 100);
    EXPECT_EQ(tips.box().tip().title, "Save (Ctrl+S)");
}

TEST(Ribbon, QuickAccessToolbarFollowsTheHistory) {
    AppFixture f;
    TitleBar& bar = f.app.titleBar();
    // Undo starts disabled with the plain label; after typing it names the step, "Undo Typing",
    // and after undoing, Redo names it too.
    EXPECT_EQ(bar.saveButton().size(), QSize(26, 26));
    EXPECT_FALSE(bar.undoButton().isEnabled());
    EXPECT_EQ(bar.undoButton().toolTip(), "Undo");
    f.type(0, 0, "5");
    f.settle();
    EXPECT_TRUE(bar.undoButton().isEnabled());
    EXPECT_EQ(bar.undoButton().toolTip(), "Undo Typing");
    QTest::mouseClick(&bar.undoButton(), Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(f.sheet().get(0, 0));
    EXPECT_EQ(bar.redoButton().toolTip(), "Redo Typing");
}

TEST(Ribbon, NarrowWindowsScrollThePanelSideways) {
    AppFixture f;
    QScrollArea& area = f.app.ribbon().area();
    f.app.window().resize(1280, 800);
    f.settle();
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0) << "the Home tab fits at 1280";
    f.app.window().resize(700, 800);
    f.settle();
    QScrollBar* bar = area.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The wheel turns by −240 on the vertical axis (two notches of 120), and the panel must scroll
    // sideways, as the horizontal scroll bar's value shows.
    QWheelEvent wheel(QPointF(50, 40), area.viewport()->mapToGlobal(QPointF(50, 40)), {},
                      QPoint(0, -240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

}  // namespace
}  // namespace cellora::testing
