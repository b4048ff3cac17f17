/*
 * Tests the autofilter drop-down that showFilterMenu opens over a column. Each test builds a
 * FilterSheet, opens the drop-down, and drives its list, search field, select-all box and buttons
 * with QTest mouse and key events. It then checks the sheet's filter criterion, its hidden rows,
 * and how often the sort and change callbacks ran. The fixture's context() passes lambdas that
 * record sorts and count changes, so a test can see what the menu asked of the sheet. Widgets are
 * found by type inside the first open menu, so every lookup needs the drop-down to be open.
 */
#include "shell/widgets/filter_menu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QTest>

#include "core/address.h"
#include "core/workbook.h"
#include "shell/widgets/menu_row.h"
#include "tests/shell/widgets/widget_harness.h"
#include "tools/autofilter.h"

namespace cellora {
namespace {

using widgettest::makeWindow;
using widgettest::menuRow;

// A sheet whose column A holds `texts` under the header `header`, with a filter over them.
struct FilterSheet {
    Workbook wb;
    // Declared after wb so the workbook exists when this reference binds; members initialise in
    // declaration order.
    Sheet& sheet = *wb.sheets()[0];
    std::unique_ptr<QWidget> window = makeWindow();
    int changes = 0;
    // Each entry is the (column, ascending) pair that the sort callback received.
    std::vector<std::pair<int32_t, bool>> sorts;

    FilterSheet(const std::u16string& header, const std::vector<std::u16string>& texts) {
        // An empty header leaves the header cell unset; ClearAndSortEntries relies on this to see
        // the column-letter label.
        if (!header.empty()) wb.setCell(sheet, 0, 0, CellRecord::ofValue(Value::text(header)));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Text i goes to row i + 1, under the header. An empty text leaves its cell unset, so
            // the menu lists it as a blank.
            if (!texts[i].empty())
                wb.setCell(sheet, static_cast<int32_t>(i + 1), 0,
                           CellRecord::ofValue(Value::text(texts[i])));
        }
        // The filter range starts at the header and ends at the last text, so with five texts rows
        // 1 to 5 sit under the filter.
        createFilter(wb, sheet, Rect{0, 0, static_cast<int32_t>(texts.size()), 0});
    }

    // The sort callback appends to sorts and the change callback bumps changes. Tests compare
    // these against what they expect the menu to have done.
    FilterMenuContext context() {
        return {&wb, &sheet, [this](int32_t col, bool asc) { sorts.emplace_back(col, asc); },
                [this] { ++changes; }};
    }
    // The rect is the drop-down button. ListsAThousandAndCountsTheRest checks that the panel's
    // right edge is 400 + 18 = 418 and its top is 60 + 18 = 78.
    void open(int32_t col = 0) { showFilterMenu(window.get(), context(), col, {400, 60, 18, 18}); }
    // at(0) throws when no menu is open, so a helper called after the menu closed fails loudly.
    QWidget* panel() const { return openMenus(window.get()).at(0); }
    QListWidget* list() const { return panel()->findChild<QListWidget*>(); }
    QCheckBox* selectAll() const { return panel()->findChild<QCheckBox*>(); }
    void clickSelectAll() const {
        // Clicks 6 pixels in, at mid-height, so the press lands on the box's indicator and not
        // only on its label.
        QTest::mouseClick(selectAll(), Qt::LeftButton, {}, QPoint(6, selectAll()->height() / 2));
    }
    QLineEdit* search() const { return panel()->findChild<QLineEdit*>(); }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    // Returns null when no item matches exactly, so callers can assert before using the item.
    QListWidgetItem* item(const QString& text) const {
        const auto found = list()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    void clickItem(const QString& text) const {
        QListWidgetItem* it = item(text);
        // ASSERT_NE in a void helper ends only this helper; the calling test carries on and
        // reports the failure.
        ASSERT_NE(it, nullptr) << text.toStdString();
        // Clicks the item's centre on the viewport, so the list toggles the check state as it
        // would for a user.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(it).center());
    }
    void press(const QString& label) const {
        for (QAbstractButton* b : panel()->findChildren<QAbstractButton*>()) {
            // Presses the first button whose text matches; if none matches, the test records a
            // failure.
            if (b->text() == label) return QTest::mouseClick(b, Qt::LeftButton);
        }
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    // Starts at row 1, so the header row is never reported.
    std::vector<int> hiddenRows(int last) const {
        std::vector<int> rows;
        for (int r = 1; r <= last; ++r) {
            if (sheet.hiddenRow(r)) rows.push_back(r);
        }
        return rows;
    }
};

std::vector<std::u16string> numberedTexts(int count) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) {
        // Zero-padding to four digits makes text order match numeric order, e.g. 7 becomes "item
        // 0007".
        texts.push_back(u"item " + QString::number(i).rightJustified(4, '0').toStdU16String());
    }
    return texts;
}

// Fifteen hundred distinct texts exceed the list's 1000-entry cap, so the remaining 500 are only
// counted.
TEST(FilterMenu, ListsAThousandAndCountsTheRest) {
    FilterSheet s(u"Name", numberedTexts(1500));
    s.open();
    const QRect frame = s.panel()->geometry();
    EXPECT_EQ(frame.width(), 230);
    EXPECT_EQ(frame.x() + frame.width(), 418);  // right edge at the button's
    EXPECT_EQ(frame.y(), 78);
    EXPECT_EQ(s.list()->count(), 1000);
    EXPECT_LE(s.list()->height(), 200);
    EXPECT_EQ(s.listed().front(), "item 0000");
    QLabel* more = nullptr;
    // Takes the last visible label as the count line.
    for (QLabel* label : s.panel()->findChildren<QLabel*>()) {
        if (label->isVisible()) more = label;
    }
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "500 more not shown. Use search to narrow the list.");
    EXPECT_EQ(s.selectAll()->checkState(), Qt::Checked);

    // Search narrows the list; the count line goes when everything matching is listed.
    QTest::keyClicks(s.search(), "ITEM 14");
    EXPECT_EQ(s.list()->count(), 100);
    EXPECT_FALSE(more->isVisible());
    // Keys are appended, so the search becomes "ITEM 1499" and only one text matches.
    QTest::keyClicks(s.search(), "99");
    EXPECT_EQ(s.listed(), QStringList{"item 1499"});

    // With everything ticked, OK removes the column's criterion.
    s.sheet.filter->cols[0] = {u"item 0001"};
    s.search()->clear();
    s.press("OK");
    EXPECT_FALSE(menusOpen(s.window.get()));
    EXPECT_TRUE(s.sheet.filter->cols.empty());
    EXPECT_EQ(s.changes, 1);
}

TEST(FilterMenu, UntickingATextFiltersItsRowsThroughTheEngine) {
    // The empty third text makes row 3 blank, listed first as "(Blanks)". The duplicate "apple" is
    // listed once, and the rest are sorted.
    FilterSheet s(u"Fruit", {u"pear", u"apple", u"", u"apple", u"fig"});
    s.open();
    EXPECT_EQ(s.listed(), QStringList({"(Blanks)", "apple", "fig", "pear"}));
    EXPECT_TRUE(s.panel()->isAncestorOf(QApplication::focusWidget()));  // the search field
    s.clickItem("apple");
    EXPECT_EQ(s.item("apple")->checkState(), Qt::Unchecked);
    EXPECT_EQ(s.selectAll()->checkState(), Qt::PartiallyChecked);
    s.press("OK");
    ASSERT_TRUE(s.sheet.filter->cols.count(0));
    // The criterion holds the still-ticked texts, with an empty string standing for the blanks.
    EXPECT_EQ(s.sheet.filter->cols.at(0), (std::set<std::u16string>{u"", u"fig", u"pear"}));
    // Rows 2 and 4 hold "apple", so only they are hidden.
    EXPECT_EQ(s.hiddenRows(5), (std::vector<int>{2, 4}));
    EXPECT_EQ(s.changes, 1);

    // Opened again, the drop-down starts from the criterion; Cancel changes nothing.
    s.open();
    EXPECT_EQ(s.item("apple")->checkState(), Qt::Unchecked);
    EXPECT_EQ(s.item("fig")->checkState(), Qt::Checked);
    // Unticking "fig" and then pressing Cancel must leave both the criterion and the change count
    // as they were.
    s.clickItem("fig");
    s.press("Cancel");
    EXPECT_FALSE(menusOpen(s.window.get()));
    EXPECT_EQ(s.sheet.filter->cols.at(0), (std::set<std::u16string>{u"", u"fig", u"pear"}));
    EXPECT_EQ(s.changes, 1);
}

TEST(FilterMenu, SelectAllTicksAndUnticksTheShownTexts) {
    FilterSheet s(u"Fruit", {u"pear", u"apple", u"fig"});
    s.open();
    s.clickSelectAll();
    EXPECT_EQ(s.selectAll()->checkState(), Qt::Unchecked);
    for (const char* t : {"apple", "fig", "pear"})
        EXPECT_EQ(s.item(t)->checkState(), Qt::Unchecked);
    s.clickItem("fig");
    EXPECT_EQ(s.selectAll()->checkState(), Qt::PartiallyChecked);
    s.clickSelectAll();  // partly ticked: ticks all
    EXPECT_EQ(s.selectAll()->checkState(), Qt::Checked);

    // Only the shown texts change.
    s.clickSelectAll();
    // "p" matches "apple" and "pear" but not "fig".
    QTest::keyClicks(s.search(), "p");
    EXPECT_EQ(s.listed(), QStringList({"apple", "pear"}));
    // Ticks only the two shown texts, so "fig" stays unticked once the search is cleared.
    s.clickSelectAll();
    s.search()->clear();
    EXPECT_EQ(s.item("fig")->checkState(), Qt::Unchecked);
    s.press("OK");
    EXPECT_EQ(s.sheet.filter->cols.at(0), (std::set<std::u16string>{u"apple", u"pear"}));
}

TEST(FilterMenu, ClearAndSortEntries) {
    FilterSheet s(u"", {u"b", u"a"});
    s.open();
    MenuRow* clear = menuRow(s.window.get(), "Clear Filter From \"Column A\"");
    ASSERT_NE(clear, nullptr);
    // The Clear entry is disabled while the column has no criterion, so clicking it leaves the
    // menu open.
    EXPECT_TRUE(clear->isDisabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(menusOpen(s.window.get()));

    QTest::mouseClick(menuRow(s.window.get(), "Sort Z to A"), Qt::LeftButton);
    EXPECT_FALSE(menusOpen(s.window.get()));
    // "Sort Z to A" passes column 0 with ascending set to false, and closes the menu.
    EXPECT_EQ(s.sorts, (std::vector<std::pair<int32_t, bool>>{{0, false}}));

    // Sets the criterion without the menu, so the change callback is not run. Row 1 holds "b" and
    // becomes hidden.
    setFilterCriterion(s.wb, s.sheet, 0, std::set<std::u16string>{u"a"});
    EXPECT_EQ(s.hiddenRows(2), std::vector<int>{1});
    s.open();
    clear = menuRow(s.window.get(), "Clear Filter From \"Column A\"");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isDisabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(menusOpen(s.window.get()));
    EXPECT_TRUE(s.sheet.filter->cols.empty());
    EXPECT_TRUE(s.hiddenRows(2).empty());
    // The one change comes from the Clear entry alone.
    EXPECT_EQ(s.changes, 1);
}

TEST(FilterMenu, KeysTypedInTheSearchFieldNeverReachShortcuts) {
    FilterSheet s(u"Fruit", {u"pear"});
    int fired = 0;
    // The window-level shortcut is first shown to fire, so the unchanged count later proves the
    // search field swallowed Ctrl+S.
    auto* shortcut = new QShortcut(QKeySequence("Ctrl+S"), s.window.get());
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    QTest::keyClick(s.window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(fired, 1);

    s.open();
    QTest::keyClick(s.search(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClicks(s.search(), "pe");
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.search()->text(), "pe");
    EXPECT_TRUE(menusOpen(s.window.get()));
}

TEST(FilterMenu, NothingOpensWithoutAFilter) {
    Workbook wb;
    auto window = makeWindow();
    // A fresh workbook's sheet has no filter, so the call opens nothing; the empty callbacks are
    // never needed.
    showFilterMenu(window.get(), {&wb, wb.sheets()[0], {}, {}}, 0, {10, 10, 18, 18});
    EXPECT_FALSE(menusOpen(window.get()));
}

}  // namespace
}  // namespace cellora
