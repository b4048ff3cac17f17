// The command search: the index holds every ribbon command by label in the ribbon's order, the
// box lists the first ten matches as a menu under it, Enter runs the first (or the one marked
// with the arrows), and the box is one key away from the sheet.

#include "shell/ribbon/command_search.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include "shell/ribbon/ribbon.h"
#include "shell/title_bar.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

QStringList labels(const std::vector<const SearchEntry*>& entries) {
    QStringList out;
    for (const SearchEntry* e : entries) out << e->label;
    return out;
}

struct SearchFixture : AppFixture {
    QLineEdit& box() { return app.titleBar().searchBox(); }
    QStringList shown() {
        QStringList out;
        for (QWidget* menu : openMenus(&app.window())) {
            for (MenuRow* r : menu->findChildren<MenuRow*>())
                out << (r->isDisabled() ? "(disabled) " + r->label() : r->label());
        }
        return out;
    }
    // Types into the search box as the keyboard does.
    void typeInBox(const QString& text) {
        box().setFocus();
        typeKeys(text);
        settle();
    }
};

TEST(CommandSearch, TheIndexHoldsEveryRibbonCommandInRibbonOrder) {
    AppFixture f;
    QStringList index;
    for (const SearchEntry& e : f.app.commandIndex()) index << e.label;
    const QStringList expected = {
        // Home
        "Paste", "Cut", "Copy", "Format Painter", "Fill Color", "Font Color", "Wrap Text",
        "Merge & Center", "Conditional Formatting", "Cell Styles", "Insert", "Delete", "Format",
        "AutoSum", "Fill", "Clear", "Sort & Filter", "Find & Select",
        // Insert
        "New Sheet", "Duplicate Sheet", "Insert Rows", "Insert Columns", "Insert Cells", "Filter",
        "Insert Date", "Insert Time",
        // Page Layout
        "Light", "Dark", "Orientation", "View Gridlines", "View Headings", "Print Gridlines",
        "Print / PDF",
        // Formulas
        "Insert Function", "AutoSum", "Logical", "Text", "Date & Time", "Lookup & Reference",
        "Math & Trig", "Statistical", "Name Manager", "Define Name", "Use in Formula",
        "Show Formulas", "Calculate Now", "Options",
        // Data
        "Sort A to Z", "Sort Z to A", "Sort", "Filter", "Clear", "Reapply", "From CSV", "To CSV",
        // Review
        "Workbook Statistics", "About Cellora",
        // View
        "Normal", "Formula Bar", "Gridlines", "Headings", "Zoom", "100%", "Zoom to Selection",
        "Freeze Panes", "Appearance", "Dark Mode"};
    EXPECT_EQ(index, expected);
}

TEST(CommandSearch, MatchesLabelsInIndexOrderUpToTen) {
    AppFixture f;
    const std::vector<SearchEntry>& index = f.app.commandIndex();
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"fil", {"Fill Color", "Fill", "Sort & Filter", "Filter", "Filter"}},
        {"  FIL  ", {"Fill Color", "Fill", "Sort & Filter", "Filter", "Filter"}},
        {"gridlines", {"View Gridlines", "Print Gridlines", "Gridlines"}},
        {"zoom", {"Zoom", "Zoom to Selection"}},
        {"nothing like it", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labels(searchCommands(index, QString::fromLatin1(c.query))), c.expected)
            << c.query;
    // Common letters stop at ten.
    EXPECT_EQ(searchCommands(index, "e").size(), 10u);
    EXPECT_EQ(labels(searchCommands(index, "e")).first(), "Paste");
}

TEST(CommandSearch, TypingListsMatchesAndKeepsTheFocus) {
    SearchFixture f;
    f.typeInBox("fil");
    EXPECT_TRUE(f.box().hasFocus());
    EXPECT_EQ(f.shown(), QStringList({"Fill Color", "Fill", "Sort & Filter", "Filter", "Filter"}));
    // Keys typed there never reach the shortcuts: Ctrl+B is the box's, not Bold.
    f.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(f.app.activeStyle().bold);
    f.box().clear();
    f.settle();
    EXPECT_FALSE(f.shown().isEmpty()) << "clearing the box leaves the list open";
    f.typeInBox("qqq");
    EXPECT_EQ(f.shown(), QStringList({"(disabled) No commands found"}));
}

TEST(CommandSearch, EnterRunsTheFirstResult) {
    SearchFixture f;
    ASSERT_TRUE(f.app.gridlines);
    f.typeInBox("Gridlines");
    f.key(Qt::Key_Return);
    f.settle();
    // "View Gridlines" is first: it toggles the gridlines as the View tab's box does.
    EXPECT_FALSE(f.app.gridlines);
    EXPECT_TRUE(f.shown().isEmpty());
    EXPECT_TRUE(f.box().text().isEmpty());
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
    // The box's clear button goes with the text.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QToolButton* b : f.box().findChildren<QToolButton*>()) {
            if (b->isVisible()) return false;
        }
        return true;
    }));
}

TEST(CommandSearch, ArrowsMarkAResultAndAClickRunsOne) {
    SearchFixture f;
    f.typeInBox("bold");  // nothing: Bold is an icon-only button
    EXPECT_EQ(f.shown(), QStringList({"(disabled) No commands found"}));
    f.box().clear();
    f.typeInBox("head");
    ASSERT_EQ(f.shown(), QStringList({"View Headings", "Headings"}));
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);  // stays on the last
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Down);
    ASSERT_TRUE(f.app.headings);
    f.key(Qt::Key_Return);
    f.settle();
    EXPECT_FALSE(f.app.headings);

    f.typeInBox("wrap");
    MenuRow* row = nullptr;
    for (QWidget* menu : openMenus(&f.app.window())) row = menu->findChild<MenuRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label(), "Wrap Text");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 8));
    f.settle();
    EXPECT_TRUE(f.app.activeStyle().wrap.value_or(false));
}

TEST(CommandSearch, AMenuButtonFoundOpensItsMenuOnItsTab) {
    SearchFixture f;
    f.typeInBox("freeze");
    f.key(Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.app.ribbon().current(), "view");
    EXPECT_EQ(f.shown(), QStringList({"Freeze Panes", "Freeze Top Row", "Freeze First Column",
                                      "Unfreeze Panes"}));
}

TEST(CommandSearch, AltQReachesTheBoxAndEscapeGoesBack) {
    SearchFixture f;
    f.key(Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(f.box().hasFocus());
    f.key(Qt::Key_Escape);
    EXPECT_TRUE(f.app.gridWidget().hasFocus());
}

}  // namespace
}  // namespace cellora::testing
