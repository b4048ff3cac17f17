/*
 * Checks conversions between cell positions and their text and numeric forms. These cover column
 * letters and zero-based indices, packed cell keys and sheet-qualified keys, A1-style text with $
 * markers, and the parsing of cell and range text including whole-row and whole-column forms. Rows
 * and columns are zero-based in code and one-based in text.
 */
#include "core/address.h"

#include <gtest/gtest.h>

#include "core/text.h"

using namespace cellora;

TEST(Address, ColumnLettersRoundTrip) {
    struct Case {
        int32_t index;
        const char16_t* letters;
    };
    // The cases cover the carries from Z to AA and ZZ to AAA and end at the last column, XFD at
    // index 16383.
    const Case cases[] = {{0, u"A"},    {25, u"Z"},    {26, u"AA"},
                          {701, u"ZZ"}, {702, u"AAA"}, {16383, u"XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(columnLetters(c.index), c.letters);
        EXPECT_EQ(columnIndex(c.letters), c.index);
        std::u16string lower(c.letters);
        // Adding 32 turns the ASCII capitals into lower case, showing that columnIndex ignores
        // case.
        for (auto& ch : lower) ch = static_cast<char16_t>(ch + 32);
        EXPECT_EQ(columnIndex(lower), c.index);
    }
}

TEST(Address, KeysCoverTheWholeSheet) {
    // The expected key equals 1048575 * 16384 + 16383, so the last row and column pack into one
    // key and unpack unchanged.
    EXPECT_EQ(cellKeyOf(1048575, 16383), 17179869183);
    EXPECT_EQ(rowOfKey(17179869183), 1048575);
    EXPECT_EQ(colOfKey(17179869183), 16383);
    GlobalKey g = globalKeyOf(3, cellKeyOf(1048575, 16383));
    EXPECT_EQ(sheetOfGlobal(g), 3);
    EXPECT_EQ(cellOfGlobal(g), 17179869183);
}

TEST(Address, CellText) {
    EXPECT_EQ(cellText(0, 0), u"A1");
    // The third flag makes the row absolute and the fourth the column, as the $ positions show.
    EXPECT_EQ(cellText(0, 0, false, true), u"$A1");
    EXPECT_EQ(cellText(0, 0, true, false), u"A$1");
    EXPECT_EQ(cellText(9, 27, true, true), u"$AB$10");
}

TEST(Address, RectText) {
    // Rect fields run top row, left column, bottom row, right column. A span over every row prints
    // as columns only, and one over every column prints as rows only.
    EXPECT_EQ(rectText({0, 1, 1048575, 1}), u"B:B");
    EXPECT_EQ(rectText({4, 0, 4, 16383}), u"5:5");
    EXPECT_EQ(rectText({0, 0, 1048575, 16383}), u"A:XFD");
    EXPECT_EQ(rectText({0, 0, 0, 0}), u"A1");
    EXPECT_EQ(rectText({0, 0, 2, 2}), u"A1:C3");
    // makeRect swaps corners so the first pair holds the smaller row and column.
    EXPECT_EQ(makeRect(5, 4, 1, 2), (Rect{1, 2, 5, 4}));
}

TEST(Address, ParseCellText) {
    struct Case {
        const char16_t* text;
        std::optional<CellAddress> want;
    };
    // Rows are one-based in text, so A0 is refused. XFE is one past the last column, and ABCD1, 1A
    // and trailing text are refused too.
    const Case cases[] = {
        {u"A1", CellAddress{0, 0}},
        {u" $b$2 ", CellAddress{1, 1}},
        {u"XFD1048576", CellAddress{1048575, 16383}},
        {u"A0", std::nullopt},
        {u"XFE1", std::nullopt},
        {u"A1048577", std::nullopt},
        {u"ABCD1", std::nullopt},
        {u"1A", std::nullopt},
        {u"A", std::nullopt},
        {u"A1B", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCellText(c.text), c.want) << toUtf8(c.text);
    }
}

TEST(Address, ParseRangeText) {
    struct Case {
        const char16_t* text;
        std::optional<Rect> want;
    };
    // Corners given in either order are normalised, and $ and spaces are ignored. A lone column
    // letter or row number, a row past 1048576, or three parts are refused.
    const Case cases[] = {
        {u" $b$2:a1 ", Rect{0, 0, 1, 1}},
        {u"A:XFD", Rect{0, 0, 1048575, 16383}},
        {u"B:D", Rect{0, 1, 1048575, 3}},
        {u"3:5", Rect{2, 0, 4, 16383}},
        {u"C7", Rect{6, 2, 6, 2}},
        {u"1:1048577", std::nullopt},
        {u"A1:B2:C3", std::nullopt},
        {u"B", std::nullopt},
        {u"5", std::nullopt},
        {u"A:XFE", std::nullopt},
        {u"0:3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseRangeText(c.text), c.want) << toUtf8(c.text);
    }
}
