#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/workbook.h"

using namespace cellora;

TEST(AxisSizes, OffsetsAndPositionsSkipHiddenIndices) {
    AxisSizes a(20);
    a.set(3, 40);
    a.set(5, 0);
    EXPECT_EQ(a.top(3), 60);
    EXPECT_EQ(a.top(4), 100);
    EXPECT_EQ(a.top(5), 120);
    EXPECT_EQ(a.top(6), 120);
    EXPECT_EQ(a.top(10), 200);
    EXPECT_EQ(a.at(119, 100), 4);
    EXPECT_EQ(a.at(120, 100), 6);
    EXPECT_EQ(a.at(0, 100), 0);
    EXPECT_EQ(a.at(-5, 100), 0);
    a.set(3, 20);  // back to the default: the override goes
    EXPECT_EQ(a.sizes().count(3), 0u);
    EXPECT_EQ(a.top(4), 80);
}

TEST(Sheet, HiddenOnlyAtExplicitZero) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    s.rows.set(2, 0);
    EXPECT_TRUE(s.hiddenRow(2));
    s.rows.set(2, 20);
    EXPECT_FALSE(s.hiddenRow(2));
    EXPECT_FALSE(s.hiddenCol(0));
}

TEST(Styles, InterningByTypedFields) {
    Workbook wb;
    StyleRecord bold;
    bold.bold = true;
    StyleId a = wb.styleIndex(bold);
    EXPECT_EQ(wb.styleIndex(bold), a);
    EXPECT_NE(a, 0u);
    StyleRecord boldSized = bold;
    boldSized.size = 11;
    EXPECT_NE(wb.styleIndex(boldSized), a);
    EXPECT_EQ(wb.styleIndex(StyleRecord{}), 0u);

    StylePatch unbold;
    unbold.clear(StyleField::Bold);
    EXPECT_EQ(wb.patchStyle(a, unbold), 0u);

    StylePatch fill;
    fill.set.fill = u"#ff0000";
    StyleId filled = wb.patchStyle(a, fill);
    EXPECT_EQ(wb.styleOf(filled).fill, u"#ff0000");
    EXPECT_EQ(wb.styleOf(filled).bold, true);
    EXPECT_EQ(wb.styleOf(9999).bold, std::nullopt);  // out of range falls back to style 0

    // Texts that only a careless key would confuse stay apart.
    StyleRecord f1, f2;
    f1.font = u"A";
    f1.fmt = u"B";
    f2.font = u"AfmtB";
    EXPECT_NE(wb.styleIndex(f1), wb.styleIndex(f2));
}

TEST(Workbook, CellSettersAndBounds) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    uint64_t v0 = wb.dataVersion();
    wb.setCell(s, 0, 0, CellRecord{Value(), nullptr, 0});
    EXPECT_EQ(s.cells.size(), 0u);  // an empty record stores nothing
    wb.setValue(s, 4, 2, Value::number(5));
    wb.setValue(s, 1, 1, Value::text(u"x"));
    EXPECT_EQ(s.maxRow, 4);
    EXPECT_EQ(s.maxCol, 2);
    EXPECT_EQ(wb.getValue(s, 4, 2), Value::number(5));
    EXPECT_GT(wb.dataVersion(), v0);

    wb.setCell(s, 4, 2, CellRecord{});  // blank record on the last row: bounds shrink after flush
    EXPECT_EQ(s.maxRow, 1);
    EXPECT_EQ(s.maxCol, 1);
    EXPECT_EQ(s.usedRect(), (Rect{1, 1, 1, 1}));
}

// Cells holding only a style never widen the data bounds; clearing the last filled cell to a
// style shrinks them.
TEST(Workbook, StylesAloneAreNoData) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    StyleRecord fill;
    fill.fill = u"#ffff00";
    const StyleId f = wb.styleIndex(fill);
    wb.setStyle(s, MaxRows - 1, MaxCols - 1, f);
    wb.setStyle(s, 0, 9, f);
    EXPECT_EQ(s.maxRow, -1);
    EXPECT_EQ(s.dataRect(), std::nullopt);
    EXPECT_EQ(s.usedRect(), (Rect{0, 9, MaxRows - 1, MaxCols - 1}));
    wb.setValue(s, 2, 1, Value::number(1));
    wb.setCell(s, 5, 3, CellRecord::ofFormula(u"1", Value(), f));
    EXPECT_EQ(s.maxRow, 5);
    EXPECT_EQ(s.maxCol, 3);
    EXPECT_EQ(s.dataRect(), (Rect{2, 1, 5, 3}));
    wb.clearCell(s, 5, 3);  // keeps its style, loses its formula
    EXPECT_EQ(s.maxRow, 2);
    EXPECT_EQ(s.maxCol, 1);
    EXPECT_EQ(s.dataRect(), (Rect{2, 1, 2, 1}));
}

TEST(CellStore, ContentBoundsSkipStyleOnlyCells) {
    const CellRecord styled = CellRecord::ofValue(Value(), 3);
    struct Case {
        std::vector<std::pair<int, int>> filled, styled;
        std::optional<Rect> want;
    };
    const Case cases[] = {
        {{}, {{0, 0}, {MaxRows - 1, MaxCols - 1}}, std::nullopt},
        {{{5, 2}}, {{0, 0}, {4, 2}, {6, 2}, {MaxRows - 1, 2}}, Rect{5, 2, 5, 2}},
        // Styled cells above and below in the same page, and whole pages of them in between.
        {{{64, 1}, {200, 1}, {3, 4}},
         {{65, 1}, {63, 1}, {130, 1}, {1000, 1}, {2, 5}},
         Rect{3, 1, 200, 4}},
    };
    for (const Case& c : cases) {
        CellStore store;
        for (auto [r, col] : c.styled) store.put(r, col, styled);
        for (auto [r, col] : c.filled) store.put(r, col, CellRecord::ofValue(Value::number(r)));
        EXPECT_EQ(store.contentBounds(), c.want);
    }
}

TEST(Workbook, StyleAndClearKeepWhatTheyShould) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    StyleRecord bold;
    bold.bold = true;
    StyleId b = wb.styleIndex(bold);
    wb.setValue(s, 0, 0, Value::number(1), std::u16string_view(u"1+0"));
    const Formula* before = s.get(0, 0)->f.get();
    wb.setStyle(s, 0, 0, b);
    EXPECT_EQ(s.get(0, 0)->f.get(), before);  // restyling shares the formula and its parse
    EXPECT_EQ(s.get(0, 0)->s, b);
    wb.setValue(s, 0, 0, Value::number(2));
    EXPECT_EQ(s.get(0, 0)->s, b);  // a new value keeps the cell's style
    EXPECT_FALSE(s.get(0, 0)->hasFormula());

    wb.clearCell(s, 0, 0);
    ASSERT_NE(s.get(0, 0), nullptr);
    EXPECT_TRUE(s.get(0, 0)->v.isBlank());
    wb.clearCell(s, 0, 0, false);
    EXPECT_EQ(s.get(0, 0), nullptr);
    wb.setStyle(s, 3, 3, 0);  // styling an absent cell with the default stores nothing
    EXPECT_EQ(s.cells.size(), 0u);
}

// Sheet names change behind the workbook's back (renames, reordering, undo), and a lookup by
// name must follow every change however it came.
TEST(Workbook, SheetByNameFollowsRenamesMovesAndRemovals) {
    Workbook wb;
    Sheet& a = *wb.sheets()[0];
    a.name = u"Alpha";
    Sheet& b = wb.addSheet(u"Beta");
    Sheet& c = wb.addSheet(u"\u00c4rger");  // Ärger
    EXPECT_EQ(wb.sheetByName(u"beta"), &b);
    EXPECT_EQ(wb.sheetByName(u"\u00e4RGER"), &c);

    b.name = u"Gamma";  // renamed
    EXPECT_EQ(wb.sheetByName(u"BETA"), nullptr);
    EXPECT_EQ(wb.sheetByName(u"gamma"), &b);

    // Moved to the front, then taken out of the list.
    auto& list = wb.sheetList();
    std::rotate(list.begin(), list.begin() + 2, list.end());
    EXPECT_EQ(wb.sheetByName(u"\u00c4RGER"), &c);
    EXPECT_EQ(wb.sheetByName(u"alpha"), &a);
    list.erase(list.begin() + 1);  // Alpha
    EXPECT_EQ(wb.sheetByName(u"alpha"), nullptr);
    EXPECT_EQ(wb.sheetByName(u"Gamma"), &b);

    // A new sheet takes a freed name; swapping two names keeps the list's count.
    Sheet& again = wb.addSheet(u"ALPHA");
    EXPECT_EQ(wb.sheetByName(u"alpha"), &again);
    std::swap(b.name, again.name);
    EXPECT_EQ(wb.sheetByName(u"alpha"), &b);
    EXPECT_EQ(wb.sheetByName(u"gamma"), &again);
    EXPECT_EQ(wb.sheetByName(u"Nowhere"), nullptr);
}

TEST(Workbook, SheetsAndUniqueNames) {
    Workbook wb;
    wb.addSheet(u"Sheet3");
    EXPECT_EQ(wb.addSheet().name, u"Sheet4");  // tries Sheet3 first, which is taken
    Sheet& first = wb.addSheet(u"First", 0);
    EXPECT_EQ(wb.sheets()[0], &first);
    EXPECT_EQ(wb.sheetByName(u"sheet3")->name, u"Sheet3");
    EXPECT_EQ(wb.sheetById(first.id), &first);

    wb.addSheet(u"Report");
    EXPECT_EQ(wb.uniqueSheetName(u"Report"), u"Report (2)");
    wb.addSheet(u"Report (2)");
    EXPECT_EQ(wb.uniqueSheetName(u"report"), u"report (3)");  // the base keeps its own case
    const std::u16string long31(31, u'x');
    wb.addSheet(long31);
    EXPECT_EQ(wb.uniqueSheetName(long31), std::u16string(27, u'x') + u" (2)");
}

TEST(SheetNames, SanitizeAndValidate) {
    EXPECT_EQ(sanitizeSheetName(u" 'a/b:c' "), u"a_b_c");
    EXPECT_EQ(sanitizeSheetName(u"'''"), u"Sheet");
    EXPECT_EQ(sanitizeSheetName(u"tab\there"), u"tab_here");
    // A surrogate pair straddling the 31st unit is dropped whole.
    std::u16string emoji = std::u16string(30, u'a') + u"\U0001F600";
    EXPECT_EQ(truncateUnits(emoji, 31), std::u16string(30, u'a'));

    Workbook wb;
    struct Case {
        const char16_t* name;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"  ", u"The sheet name cannot be blank."},
        {u"0123456789012345678901234567890x", u"The sheet name must be 31 characters or fewer."},
        {u"a[1]", u"The sheet name cannot contain any of the following characters: \\ / ? * [ ] :"},
        {u"'quoted", u"The sheet name cannot begin or end with an apostrophe."},
        {u"SHEET1", u"That name is already in use. Try a different name."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheetNameProblem(wb, c.name, nullptr), std::u16string(c.message));
    }
    EXPECT_EQ(sheetNameProblem(wb, u"Sheet1", wb.sheets()[0]), std::nullopt);
    EXPECT_EQ(sheetNameProblem(wb, u"Budget 2025", nullptr), std::nullopt);
}

TEST(DefinedNames, Validity) {
    struct Case {
        const char16_t* name;
        bool valid;
    };
    const Case cases[] = {
        {u"Tax_Rate", true}, {u"_x", true},       {u"A1", false},    {u"AB12", false},
        {u"XFE1", true},     {u"A1048577", true}, {u"R1C1", false},  {u"r2c3", false},
        {u"R", false},       {u"C", false},       {u"RC", false},    {u"Rate?", true},
        {u"1st", false},     {u"", false},        {u"\\path", true}, {u"Prix.été", true},
        {u"TRUE", false},    {u"false", false},   {u"a b", false},   {u"Sales2024", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidDefinedName(c.name), c.valid) << toUtf8(c.name);
    }
    EXPECT_FALSE(isValidDefinedName(std::u16string(256, u'a')));
}

TEST(DefinedNames, ScopedNamesShadowWorkbookNames) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.setName(u"sales", u"Sheet1!$A$1");
    wb.setName(u"Sales", u"Sheet1!$B$1", s.id);
    EXPECT_EQ(wb.getName(u"SALES", &s)->refers, u"Sheet1!$B$1");
    EXPECT_EQ(wb.getName(u"SALES")->refers, u"Sheet1!$A$1");
    wb.setName(u"SALES", u"Sheet1!$C$1");  // same key: replaced, not added
    EXPECT_EQ(wb.names().size(), 2u);
    EXPECT_EQ(wb.getName(u"sales")->name, u"SALES");
    EXPECT_TRUE(wb.deleteName(u"sales", s.id));
    EXPECT_EQ(wb.getName(u"sales", &s)->refers, u"Sheet1!$C$1");
    EXPECT_FALSE(wb.deleteName(u"nothing"));

    wb.setName(u"bad", u"1+");
    EXPECT_EQ(wb.nameAst(*wb.getName(u"bad")), nullptr);
    EXPECT_NE(wb.nameAst(*wb.getName(u"sales")), nullptr);
}

TEST(CellStore, CopiesShareUntilWritten) {
    CellStore a;
    for (int r = 0; r < 200; ++r) a.put(r, 3, CellRecord::ofValue(Value::number(r)));
    CellStore b = a;
    b.put(5, 3, CellRecord::ofValue(Value::number(-1)));
    b.erase(150, 3);
    EXPECT_EQ(a.get(5, 3)->v, Value::number(5));
    EXPECT_EQ(a.get(150, 3)->v, Value::number(150));
    EXPECT_EQ(b.get(5, 3)->v, Value::number(-1));
    EXPECT_EQ(b.get(150, 3), nullptr);
    EXPECT_EQ(a.size(), 200u);
    EXPECT_EQ(b.size(), 199u);
}

TEST(CellStore, WalksInBothOrders) {
    CellStore s;
    const std::pair<int, int> cells[] = {{70, 0},          {0, 2},  {0, 0},
                                         {1048575, 16383}, {65, 2}, {3, 1}};
    for (auto [r, c] : cells) s.put(r, c, CellRecord::ofValue(Value::number(r * 100 + c)));

    // Each visit hands over the record of its own cell, wherever the walk starts in a page.
    auto own = [](int r, int c, const CellRecord& rec) {
        EXPECT_EQ(rec.v, Value::number(r * 100 + c)) << r << "," << c;
    };
    std::vector<std::pair<int, int>> rowMajor;
    s.forEachRowMajor(Rect{0, 0, MaxRows - 1, MaxCols - 1},
                      [&](int r, int c, const CellRecord& rec) {
                          rowMajor.emplace_back(r, c);
                          own(r, c, rec);
                      });
    const std::vector<std::pair<int, int>> wantRows = {{0, 0},  {0, 2},  {3, 1},
                                                       {65, 2}, {70, 0}, {1048575, 16383}};
    EXPECT_EQ(rowMajor, wantRows);

    std::vector<std::pair<int, int>> inRect;
    s.forEachInRect(Rect{1, 0, 70, 2}, [&](int r, int c, const CellRecord& rec) {
        inRect.emplace_back(r, c);
        own(r, c, rec);
    });
    const std::vector<std::pair<int, int>> wantRect = {{70, 0}, {3, 1}, {65, 2}};
    EXPECT_EQ(inRect, wantRect);
    // Starting past a page's first records, in both orders.
    s.put(1, 0, CellRecord::ofValue(Value::number(100)));
    s.put(2, 0, CellRecord::ofValue(Value::number(200)));
    std::vector<std::pair<int, int>> fromRow2, fromRow2RowMajor;
    s.forEachInRect(Rect{2, 0, 3, 2}, [&](int r, int c, const CellRecord& rec) {
        fromRow2.emplace_back(r, c);
        own(r, c, rec);
    });
    s.forEachRowMajor(Rect{2, 0, 3, 2}, [&](int r, int c, const CellRecord& rec) {
        fromRow2RowMajor.emplace_back(r, c);
        own(r, c, rec);
    });
    const std::vector<std::pair<int, int>> wantFromRow2 = {{2, 0}, {3, 1}};
    EXPECT_EQ(fromRow2, wantFromRow2);
    EXPECT_EQ(fromRow2RowMajor, wantFromRow2);
    EXPECT_EQ(s.bounds(), (Rect{0, 0, 1048575, 16383}));
}

// The appender gives the store that put() would, whatever order the cells come in: row-major
// runs, a row going back, a cell met twice (the later wins), a page that already exists, an
// empty record (which erases).
TEST(CellStore, AppenderMatchesPut) {
    struct Put {
        int r, c;
        double v;  // NaN: an empty record
    };
    const double none = std::nan("");
    const struct {
        const char* what;
        std::vector<Put> puts;
    } cases[] = {
        {"row-major over pages",
         {{0, 0, 1}, {0, 3, 2}, {1, 0, 3}, {63, 3, 4}, {64, 0, 5}, {200, 3, 6}}},
        {"row going back in a page", {{10, 0, 1}, {5, 0, 2}, {11, 0, 3}, {7, 0, 4}}},
        {"row going back a page", {{130, 1, 1}, {2, 1, 2}, {131, 1, 3}, {3, 1, 4}}},
        {"cell met twice", {{4, 2, 1}, {4, 2, 7}, {5, 2, 3}}},
        {"empty record erases", {{1, 0, 1}, {2, 0, 2}, {1, 0, none}, {3, 0, 3}}},
        {"far rows and columns", {{1048575, 16383, 1}, {0, 0, 2}, {1048575, 0, 3}}},
    };
    auto record = [](double v) {
        return std::isnan(v) ? CellRecord{} : CellRecord::ofValue(Value::number(v));
    };
    for (const auto& c : cases) {
        CellStore plain;
        CellStore loaded;
        loaded.put(3, 1, record(99));  // a page the appender meets again in one case
        plain.put(3, 1, record(99));
        CellStore::Appender a(loaded);
        for (const Put& p : c.puts) {
            plain.put(p.r, p.c, record(p.v));
            a.put(p.r, p.c, record(p.v));
        }
        a.finish();
        std::vector<std::tuple<int, int, double>> want, got;
        plain.forEach([&](int r, int col, const CellRecord& rec) {
            want.emplace_back(r, col, rec.v.asNumber());
        });
        loaded.forEach([&](int r, int col, const CellRecord& rec) {
            got.emplace_back(r, col, rec.v.asNumber());
        });
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(loaded.size(), plain.size()) << c.what;
    }
}

// A record's style shares the value's last bytes: no write of the value may disturb it, whatever
// kind it held and whatever kind comes in, nor may a computed value stored into the record.
TEST(CellRecord, WritingTheValueKeepsTheStyle) {
    const Value kinds[] = {Value(), Value::number(-2.5), Value::text(u"some text"),
                           Value::logical(true), Value::error(ErrorCode::NA)};
    constexpr StyleId style = 0xA5C3E1F7;
    for (const Value& from : kinds) {
        for (const Value& to : kinds) {
            CellRecord rec(from, nullptr, style);
            rec.v = to;
            EXPECT_EQ(rec.s, style);
            rec.v = from;
            Value moved = to;
            rec.v = std::move(moved);
            EXPECT_EQ(rec.s, style);
            Value other = from;
            std::swap(rec.v, other);
            EXPECT_EQ(rec.s, style);
            EXPECT_EQ(rec.v, from);
            EXPECT_EQ(other, to);

            CellStore store;
            store.put(4, 2, CellRecord(from, FormulaRef::make(u"1+1"), style));
            store.storeComputedValue(4, 2, to);
            EXPECT_EQ(store.get(4, 2)->s, style);
            EXPECT_EQ(store.get(4, 2)->v, to);
        }
    }
}
