/*
 * Tests the pop-up menu system. It checks menuPosition's placement rules and how showMenuAt
 * places, sizes and scrolls menus. It also covers submenus opening on hover, commands running
 * after the menus close, and disabled items, Escape and outside presses. The rest checks that a
 * new menu replaces the old, that custom controls live as long as the top menu, and that
 * showPopupBelow places pop-ups. entry and withSubmenu build MenuItem values, rectIn maps geometry
 * into an ancestor's coordinates, and KeyCounter records whether Escape reached a field.
 */
#include "shell/widgets/menu.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "shell/widgets/menu_row.h"
#include "tests/shell/widgets/widget_harness.h"

namespace cellora {
namespace {

using widgettest::flushDeletes;
using widgettest::makeWindow;
using widgettest::menuRow;

// The command defaults to empty, for rows that are only clicked or hovered.
MenuItem entry(const QString& label, std::function<void()> cmd = {}) {
    MenuItem item;
    item.label = label;
    item.cmd = std::move(cmd);
    return item;
}

MenuItem withSubmenu(const QString& label, std::vector<MenuItem> submenu) {
    MenuItem item = entry(label);
    item.submenu = std::move(submenu);
    return item;
}

// Maps the widget's top-left into the given ancestor's coordinates; that widget must be an
// ancestor of w.
QRect rectIn(const QWidget* window, const QWidget* w) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// Counts the key presses a widget is given.
struct KeyCounter : QObject {
    int escapes = 0;
    // Returns false so the key still reaches the widget; it only counts Escape presses.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++escapes;
        return false;
    }
};

TEST(MenuPlacement, KeepsMenusInsideTheWindow) {
    // The window is 800 by 600 and the menu 200 by 300.
    const QSize window(800, 600), menu(200, 300);
    struct Case {
        const char* name;
        QPoint at;
        std::optional<int> parentLeft;
        QPoint expected;
    };
    // Worked cases: at x 700 the menu overruns, so x becomes 800 - 4 - 200 = 596. A submenu goes
    // left of its parent's left edge, overlapping by 2: 520 - 200 + 2 = 322. From y 400 it moves
    // up to 600 - 4 - 300 = 296. Negative positions clamp to 2.
    const Case cases[] = {
        {"fits where asked", {100, 50}, {}, {100, 50}},
        {"ends 4 inside the right edge", {700, 50}, {}, {596, 50}},
        {"exactly fits on the right", {596, 50}, {}, {596, 50}},
        {"a submenu goes left of its item", {700, 50}, 520, {322, 50}},
        {"a submenu that fits stays right", {500, 50}, 300, {500, 50}},
        {"moves up from the bottom", {100, 400}, {}, {100, 296}},
        {"at least 2 from the left and top", {-30, -9}, {}, {2, 2}},
        {"a submenu far left stays 2 inside", {700, 50}, 100, {2, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuPosition(c.at, menu, window, c.parentLeft), c.expected);
    }
    // A 700-high menu cannot fit in 600, so it is placed at y 4.
    EXPECT_EQ(menuPosition({10, 100}, {200, 700}, window), QPoint(10, 4));
}

TEST(Menu, ContextMenuNearTheCornerEndsFourPixelsInside) {
    auto window = makeWindow();
    // Opening at (790, 590) pushes the menu back so it ends 4 pixels inside, at 796 and 596.
    showMenuAt(window.get(), {790, 590}, {entry("Cut"), entry("Copy"), entry("Paste")});
    const std::vector<QWidget*> menus = openMenus(window.get());
    ASSERT_EQ(menus.size(), 1u);
    const QRect r = menus[0]->geometry();
    EXPECT_EQ(r.x() + r.width(), 796);
    EXPECT_EQ(r.y() + r.height(), 596);
    EXPECT_GE(r.width(), 190);
    EXPECT_TRUE(menus[0]->isVisible());
    // Rows are at least 24 high, with 3 pixels of space above the first (inside the border).
    MenuRow* cut = menuRow(window.get(), "Cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_GE(cut->height(), 24);
    // The first row sits below the 1-pixel border plus 3 pixels of space.
    EXPECT_EQ(rectIn(menus[0], cut).y(), 1 + 3);
}

TEST(Menu, ALongMenuScrollsWithinTheWindowHeight) {
    // In a 420-high window the menu is capped at 400 and moved up to y 16, ending 4 inside the
    // bottom.
    auto window = makeWindow({600, 420});
    std::vector<MenuItem> items;
    for (int i = 0; i < 40; ++i) items.push_back(entry(QString("Item %1").arg(i)));
    showMenuAt(window.get(), {10, 100}, std::move(items));
    QWidget* menu = openMenus(window.get()).at(0);
    EXPECT_EQ(menu->height(), 420 - 20);
    EXPECT_EQ(menu->y(), 420 - 400 - 4);  // moved up to end 4 inside the bottom
    auto* scroll = menu->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST(Menu, SubmenusOpenOnHoverRightOrLeftAndCloseOnOtherItems) {
    auto window = makeWindow();
    const auto items = [] {
        return std::vector<MenuItem>{entry("Plain"),
                                     withSubmenu("More", {entry("Inner one"), entry("Inner two")})};
    };
    // At x 100 the submenu has room on the right; at x 600 it does not and must open to the left.
    for (const int x : {100, 600}) {
        SCOPED_TRACE(x);
        showMenuAt(window.get(), {x, 100}, items());
        MenuRow* more = menuRow(window.get(), "More");
        ASSERT_NE(more, nullptr);
        QTest::mouseMove(more, QPoint(20, 10));
        ASSERT_EQ(openMenus(window.get()).size(), 2u);
        const QRect item = rectIn(window.get(), more);
        const QRect sub = openMenus(window.get())[1]->geometry();
        if (x == 100) {
            // On the right, the submenu overlaps the item's right edge by 2 pixels and starts 4
            // pixels above the item.
            EXPECT_EQ(sub.topLeft(), QPoint(item.x() + item.width() - 2, item.y() - 4));
        } else {
            // No room on the right: the submenu ends 2 pixels inside the item's left edge.
            EXPECT_EQ(sub.x() + sub.width(), item.x() + 2);
            EXPECT_EQ(sub.y(), item.y() - 4);
        }
        // Hovering a plain item closes the open submenu.
        QTest::mouseMove(menuRow(window.get(), "Plain"), QPoint(20, 10));
        EXPECT_EQ(openMenus(window.get()).size(), 1u);
        closeMenus(window.get());
    }
}

TEST(Menu, ClickingAnItemClosesTheMenusAndThenRunsIt) {
    auto window = makeWindow();
    int ran = 0;
    bool openWhileRunning = true;
    // The command records whether any menu was still open when it ran.
    showMenuAt(window.get(), {50, 50}, {withSubmenu("Sub", {entry("Deep", [&] {
                                                        ++ran;
                                                        openWhileRunning = menusOpen(window.get());
                                                    })})});
    // Clicking a row with a submenu opens the submenu rather than running a command.
    QTest::mouseClick(menuRow(window.get(), "Sub"), Qt::LeftButton);  // opens the submenu
    ASSERT_EQ(openMenus(window.get()).size(), 2u);
    QTest::mouseClick(menuRow(window.get(), "Deep"), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    // The menus close before the command runs.
    EXPECT_FALSE(openWhileRunning);
    EXPECT_FALSE(menusOpen(window.get()));
}

TEST(Menu, DisabledItemsIgnoreClicks) {
    auto window = makeWindow();
    int ran = 0;
    MenuItem off = entry("Off", [&] { ++ran; });
    off.disabled = true;
    showMenuAt(window.get(), {50, 50}, {off, entry("On", [&] { ran += 10; })});
    QTest::mouseClick(menuRow(window.get(), "Off"), Qt::LeftButton);
    EXPECT_EQ(ran, 0);
    // A click on a disabled row neither runs its command nor closes the menu.
    EXPECT_TRUE(menusOpen(window.get()));
    QTest::mouseClick(menuRow(window.get(), "On"), Qt::LeftButton);
    EXPECT_EQ(ran, 10);
}

TEST(Menu, EscapeClosesTheMenusAndGoesNoFurther) {
    auto window = makeWindow();
    // The focused field is where Escape would go if the menus let it through.
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    KeyCounter counter;
    field->installEventFilter(&counter);

    showMenuAt(window.get(), {50, 50}, {entry("A"), withSubmenu("B", {entry("C")})});
    QTest::mouseMove(menuRow(window.get(), "B"), QPoint(5, 5));
    ASSERT_EQ(openMenus(window.get()).size(), 2u);
    // One Escape closes both levels, and the field's filter sees nothing.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(menusOpen(window.get()));
    EXPECT_EQ(counter.escapes, 0);
    // With no menu open Escape is the field's again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(counter.escapes, 1);
}

TEST(Menu, APressOutsideClosesTheMenusAndStillReachesItsTarget) {
    auto window = makeWindow();
    auto* button = new QPushButton("Under", window.get());
    button->setGeometry(500, 400, 100, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    showMenuAt(window.get(), {50, 50}, {entry("A")});
    // A press inside the menu keeps it.
    QTest::mousePress(openMenus(window.get())[0], Qt::LeftButton, {}, QPoint(100, 1));
    EXPECT_TRUE(menusOpen(window.get()));
    // A click outside closes the menus and still reaches the button underneath.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(menusOpen(window.get()));
    EXPECT_EQ(clicks, 1);
}

TEST(Menu, ANewTopMenuReplacesTheOldAndRowsShowTheirParts) {
    auto window = makeWindow();
    MenuItem ticked = entry("Ticked");
    ticked.checked = true;
    MenuItem withKeys = entry("Save");
    withKeys.icon = "save";
    withKeys.shortcut = "Ctrl+S";
    showMenuAt(window.get(), {50, 50},
               {MenuItem::headingRow("Group"), ticked, MenuItem::separator(), withKeys});
    QWidget* first = openMenus(window.get())[0];
    EXPECT_NE(menuRow(window.get(), "Save"), nullptr);
    EXPECT_EQ(first->findChildren<MenuHeading*>().size(), 1);
    EXPECT_EQ(first->findChildren<MenuSeparator*>().size(), 1);
    // The shortcut widens the row past the label alone.
    MenuRow* save = menuRow(window.get(), "Save");
    // The shortcut widens the row by more than 20 pixels compared with a bare "Save" row.
    EXPECT_GT(save->sizeHint().width(), MenuRow({"Save"}, nullptr).sizeHint().width() + 20);

    // Opening a new top menu replaces the old one and its rows.
    showMenuAt(window.get(), {300, 300}, {entry("Other")});
    ASSERT_EQ(openMenus(window.get()).size(), 1u);
    EXPECT_NE(openMenus(window.get())[0], first);
    EXPECT_EQ(menuRow(window.get(), "Save"), nullptr);
}

TEST(Menu, CustomControlsLiveAsLongAsTheTopMenu) {
    auto window = makeWindow();
    // QPointer becomes null when the control is destroyed, so the test can see when it is deleted.
    QPointer<QWidget> control = new QLineEdit;
    MenuItem custom;
    custom.custom = control;
    showMenuAt(window.get(), {50, 50}, {entry("A"), withSubmenu("Sub", {custom})});
    for (int round = 0; round < 2; ++round) {
        QTest::mouseMove(menuRow(window.get(), "Sub"), QPoint(5, 5));
        ASSERT_EQ(openMenus(window.get()).size(), 2u);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(openMenus(window.get())[1]->isAncestorOf(control));
        EXPECT_TRUE(control->isVisible());
        QTest::mouseMove(menuRow(window.get(), "A"), QPoint(5, 5));
        // flushDeletes processes deferred deletions, so a control deleted when the submenu closed
        // would show up here.
        flushDeletes();
        ASSERT_NE(control, nullptr) << "closing the submenu destroyed its control";
    }
    closeMenus(window.get());
    flushDeletes();
    // Closing the top menu destroys the control.
    EXPECT_EQ(control, nullptr);
}

TEST(Menu, PopupsSitBelowTheirControlAndCloseLikeMenus) {
    auto window = makeWindow();
    auto* anchor = new QPushButton("Anchor", window.get());
    anchor->setGeometry(300, 100, 80, 24);
    anchor->show();
    QPointer<QWidget> panel = new QWidget;
    panel->setFixedSize(120, 60);
    showPopupBelow(anchor, panel);
    ASSERT_TRUE(menusOpen(window.get()));
    const QRect frame = openMenus(window.get())[0]->geometry();
    // The frame starts at the anchor's bottom-left: (300, 100 + 24).
    EXPECT_EQ(frame.topLeft(), QPoint(300, 124));
    // The panel has 4 pixels of space inside the frame's 1-pixel border.
    EXPECT_EQ(rectIn(window.get(), panel), QRect(305, 129, 120, 60));

    // A new pop-up replaces the old one and aligns its right edge with the anchor's. The old panel
    // is destroyed once deferred deletions run.
    showPopupBelowRight(anchor, new QWidget);
    EXPECT_EQ(openMenus(window.get())[0]->geometry().right(), anchor->geometry().right());
    flushDeletes();
    EXPECT_EQ(panel, nullptr);  // the old pop-up went with its panel
    closeMenus(window.get());
}

}  // namespace
}  // namespace cellora
