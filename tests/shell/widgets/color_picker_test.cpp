/*
 * Checks the colour arithmetic that lightens or darkens hex colours, and the table of theme
 * swatches built from it. It then checks the popup that pickColor opens below a button: its
 * position, its 60 theme and 10 standard swatches, the answer each entry sends to the callback,
 * and the "More Colors…" chooser, which reports each colour as it changes. Swatches are found by
 * tooltip and sorted into reading order, so an index i means row i / 10 and column i % 10.
 */
#include "shell/widgets/color_picker.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>
#include <QTest>

#include "shell/widgets/menu_row.h"
#include "tests/shell/widgets/widget_harness.h"

namespace cellora {
namespace {

using widgettest::makeWindow;
using widgettest::menuRow;

// A positive factor moves each channel toward 255 and a negative one toward 0, clamped at ±1. For
// example, #000000 by 0.5 gives #808080, and a factor of 1.5 behaves like 1. Upper-case input
// comes out in lower case.
TEST(TintColor, LightensAndDarkensEachChannel) {
    struct Case {
        const char* hex;
        double factor;
        const char* expected;
    };
    const Case cases[] = {
        {"#4472c4", 0.8, "#dae3f3"},  {"#ffffff", -0.05, "#f2f2f2"}, {"#000000", 0.5, "#808080"},
        {"#000000", 0.05, "#0d0d0d"}, {"#4472C4", 0, "#4472c4"},     {"#e7e6e6", -0.9, "#171717"},
        {"#ed7d31", -0.5, "#773f19"}, {"#70ad47", 0.4, "#a9ce91"},   {"#123456", -1, "#000000"},
        {"#123456", 1, "#ffffff"},    {"#123456", 1.5, "#ffffff"},   {"#123456", -1.5, "#000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hex) + " by " + std::to_string(c.factor));
        EXPECT_EQ(tintColor(c.hex, c.factor), c.expected);
    }
}

// themeSwatch(row, column): row 0 is the base colour and the rows below are tints of it. Row 1,
// column 4 equals #4472c4 lightened by 0.8.
TEST(TintColor, ThemeSwatchesFollowTheTable) {
    EXPECT_EQ(themeSwatch(0, 4), "#4472c4");
    EXPECT_EQ(themeSwatch(1, 4), "#dae3f3");
    EXPECT_EQ(themeSwatch(1, 0), "#f2f2f2");
    EXPECT_EQ(themeSwatch(5, 1), "#0d0d0d");  // black lightened by 0.05
    EXPECT_EQ(themeSwatch(2, 2), tintColor("#e7e6e6", -0.25));
    EXPECT_EQ(themeSwatch(4, 9), tintColor("#70ad47", -0.25));
}

// The swatches of the open picker with this tooltip, in reading order.
std::vector<QWidget*> swatches(const QWidget* window, const QString& tip) {
    std::vector<QWidget*> found;
    for (QWidget* menu : openMenus(window)) {
        for (QWidget* w : menu->findChildren<QWidget*>()) {
            if (w->toolTip() == tip) found.push_back(w);
        }
    }
    // Sorts by global position, y first and then x, so the row-major index matches the table.
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    return found;
}

// The picker opens as soon as a Picker is built. `picks` records every answer, with nullopt for
// the "No Fill" entry.
struct Picker {
    std::unique_ptr<QWidget> window = makeWindow();
    QPushButton* fill = new QPushButton("Fill", window.get());
    std::vector<std::optional<QString>> picks;

    Picker() {
        // The button spans y 40 to 64, so the popup is expected at (100, 64), right under it.
        fill->setGeometry(100, 40, 60, 24);
        fill->show();
        pickColor(fill, {"No Fill", [this](std::optional<QString> c) { picks.push_back(c); }});
    }
};

TEST(ColorPicker, ShowsSixtyThemeAndTenStandardSwatchesBelowItsControl) {
    Picker p;
    ASSERT_EQ(openMenus(p.window.get()).size(), 1u);
    EXPECT_EQ(openMenus(p.window.get())[0]->geometry().topLeft(), QPoint(100, 64));
    EXPECT_NE(menuRow(p.window.get(), "No Fill"), nullptr);
    EXPECT_NE(menuRow(p.window.get(), "More Colors\u2026"), nullptr);

    const auto theme = swatches(p.window.get(), "Theme color");
    const auto standard = swatches(p.window.get(), "Standard color");
    ASSERT_EQ(theme.size(), 60u);
    ASSERT_EQ(standard.size(), 10u);
    for (int i = 0; i < 60; ++i) {
        // Each swatch's accessible name holds the hex of its table entry.
        EXPECT_EQ(theme[i]->accessibleName(), themeSwatch(i / 10, i % 10)) << i;
        EXPECT_EQ(theme[i]->size(), QSize(18, 18));
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(standard[i]->accessibleName(), StandardColors[i]);
    // 18-pixel squares 2 pixels apart.
    EXPECT_EQ(theme[1]->x() - theme[0]->x(), 20);
    EXPECT_EQ(theme[10]->y() - theme[0]->y(), 20);
}

TEST(ColorPicker, ASwatchOrTheNoneEntryClosesThePickerAndAnswers) {
    {
        Picker p;
        // Index 14 is row 1, column 4, whose colour the table test gives as #dae3f3.
        QTest::mouseClick(swatches(p.window.get(), "Theme color")[14], Qt::LeftButton);
        EXPECT_FALSE(menusOpen(p.window.get()));
        EXPECT_EQ(p.picks, (std::vector<std::optional<QString>>{"#dae3f3"}));
    }
    {
        Picker p;
        QTest::mouseClick(swatches(p.window.get(), "Standard color")[1], Qt::LeftButton);
        EXPECT_EQ(p.picks, (std::vector<std::optional<QString>>{"#ff0000"}));
    }
    {
        Picker p;
        QTest::mouseClick(menuRow(p.window.get(), "No Fill"), Qt::LeftButton);
        EXPECT_FALSE(menusOpen(p.window.get()));
        EXPECT_EQ(p.picks, (std::vector<std::optional<QString>>{std::nullopt}));
    }
}

TEST(ColorPicker, MoreColorsFollowsTheChooserLiveAndClosesOnConfirm) {
    Picker p;
    QTest::mouseClick(menuRow(p.window.get(), "More Colors\u2026"), Qt::LeftButton);
    auto* chooser = p.window->findChild<QColorDialog*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(menusOpen(p.window.get()));
    // Each change of the chooser sends a pick at once, while the picker stays open.
    chooser->setCurrentColor(QColor("#123456"));
    chooser->setCurrentColor(QColor("#abcdef"));
    ASSERT_GE(p.picks.size(), 2u);
    EXPECT_EQ(p.picks.back(), "#abcdef");
    EXPECT_TRUE(menusOpen(p.window.get()));
    // Confirming closes the picker and sends no different final colour.
    chooser->accept();
    EXPECT_FALSE(menusOpen(p.window.get()));
    EXPECT_EQ(p.picks.back(), "#abcdef");
}

}  // namespace
}  // namespace cellora
