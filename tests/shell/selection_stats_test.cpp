// The status bar's statistics of the selection, and how numbers and counts are written there.

#include "shell/selection_stats.h"

#include <gtest/gtest.h>

#include "core/workbook.h"

namespace cellora::testing {
namespace {

TEST(SelectionStats, EntriesAppearOnlyWhenTheyMeanSomething) {
    Workbook wb;
    Sheet& s = *wb.sheets().front();
    // Column A holds numbers, a text, small fractions and an empty text; each case selects a range
    // of it.
    wb.setValue(s, 0, 0, Value::number(10));
    wb.setValue(s, 1, 0, Value::number(20));
    wb.setValue(s, 2, 0, Value::text(u"x"));
    wb.setValue(s, 3, 0, Value::number(0.1));
    wb.setValue(s, 4, 0, Value::number(0.2));
    wb.setValue(s, 5, 0, Value::number(1234567));
    wb.setValue(s, 6, 0, Value::text(u""));
    const struct {
        Rect range;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0}, ""},  // one number
        {{0, 0, 1, 0}, "Average: 15    Count: 2    Min: 10    Max: 20    Sum: 30"},
        {{1, 0, 2, 0}, "Average: 20    Count: 2    Sum: 20"},  // a number and a text
        {{2, 0, 2, 0}, ""},
        {{3, 0, 4, 0}, "Average: 0.15    Count: 2    Min: 0.1    Max: 0.2    Sum: 0.3"},
        {{5, 0, 6, 0}, ""},  // an empty text is no value
        {{5, 0, 6, 1}, ""},
        {{0, 0, 5, 0},
         "Average: 246,919.46    Count: 6    Min: 0.1    Max: 1,234,567    Sum: 1,234,597.3"},
    };
    // An empty result comes when fewer than two cells hold values; Count counts text cells but
    // Average and Sum use only numbers, and Min and Max appear only with two or more numbers, as
    // the 20-and-"x" case shows.
    for (const auto& c : cases) {
        EXPECT_EQ(statsText(selectionStats(s, {c.range})).toStdString(), c.text)
            << std::string(rectText(c.range).begin(), rectText(c.range).end());
    }
}

TEST(SelectionStats, OverlapsCountTwiceAndHiddenCellsNotAtAll) {
    Workbook wb;
    Sheet& s = *wb.sheets().front();
    for (int r = 0; r < 4; ++r) wb.setValue(s, r, 0, Value::number(r + 1));
    wb.setValue(s, 0, 1, Value::number(100));
    // Each rectangle is counted on its own, so A2, where they overlap, counts twice: count 4 and
    // sum 1 + 2 + 2 + 3 = 8.
    const SelectionStats twice = selectionStats(s, {{0, 0, 1, 0}, {1, 0, 2, 0}});
    EXPECT_EQ(twice.count, 4);
    EXPECT_EQ(twice.sum, 1 + 2 + 2 + 3);

    // With row 2 and column B at size zero, the A1:B4 range counts only A1, A3 and A4 (1 + 3 + 4);
    // the 100 in B1 is left out.
    s.rows.set(1, 0);  // row 2 hidden
    s.cols.set(1, 0);  // column B hidden
    const SelectionStats shown = selectionStats(s, {{0, 0, 3, 1}});
    EXPECT_EQ(shown.count, 3);
    EXPECT_EQ(shown.sum, 1 + 3 + 4);
}

TEST(SelectionStats, AWholeSheetIsTwoToTheThirtyFourCells) {
    const Rect all{0, 0, MaxRows - 1, MaxCols - 1};
    // Two whole-sheet rectangles count twice, so the area needs 64 bits: 2^35 would not fit in 32.
    EXPECT_EQ(selectionArea({all}), int64_t(1) << 34);
    EXPECT_EQ(selectionArea({all, all}), int64_t(1) << 35);
    EXPECT_EQ(usCount(selectionArea({all})), "17,179,869,184");
}

TEST(SelectionStats, NumbersAsTheStatusBarWritesThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3, "0.6666666667"},
        {1234.56789012345, "1,234.56789"},
        {-0.5, "-0.5"},
        {1e-12, "0"},
        {123456789.123, "123,456,789.1"},
    };
    // The cases fit rounding to ten significant digits and ten decimal places, with trailing zeros
    // dropped and thousands grouped: 2/3 gives 0.6666666667, 123456789.123 gives 123,456,789.1,
    // and 1e-12 gives 0.
    for (const auto& c : cases) EXPECT_EQ(statsNumber(c.value).toStdString(), c.text) << c.value;
}

}  // namespace
}  // namespace cellora::testing
