// The native format: exact text for known workbooks, round trips of everything the model holds,
// the reader's fallbacks, and its messages for files it refuses.

#include "io/native_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "format/number_format.h"
#include "io/file_error.h"
#include "io_test_util.h"

using namespace cellora;
using namespace cellora::test;

namespace {

// A one-sheet file around the given cell entries (and extra sheet keys).
std::string fileWithCells(const std::string& cells, const std::string& extra = "",
                          const std::string& styles = "[{}]") {
    // Builds a version-1 document with one sheet named "S" around the given cell entries. `extra`
    // is spliced in after "freeze", inside the sheet object, so passing a key that is already
    // written (such as "cols") makes a duplicate key. The default styles list holds one empty
    // style, so style 0 always exists.
    return R"({"v":1,"styles":)" + styles + R"(,"names":[],"sheets":[{"name":"S","cells":[)" +
           cells + R"(],"cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0])" + extra + "}]}";
}

// Returns the FileReadError text, or "(no failure)" when the text loads. Any other exception type
// is not caught and fails the calling test, so each refusal checked here must come as a
// FileReadError.
std::string readFailure(std::string_view text) {
    try {
        deserializeBook(text);
    } catch (const FileReadError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Takes sheet 0 without a check, so the book must hold at least one sheet.
const Sheet& first(const LoadedBook& book) {
    return *book.wb->sheets()[0];
}

}  // namespace

// The exact text of a fresh workbook fixes the key order and the written defaults ("active",
// "defRow", "defCol", "grid", "sel"). fileWithCells leaves those keys out and its files still
// load.
TEST(NativeFormat, NewWorkbookText) {
    Workbook wb;
    EXPECT_EQ(serializeBook(wb),
              R"({"v":1,"styles":[{}],"names":[],"active":0,"sheets":[{"name":"Sheet1","cells":[],)"
              R"("cols":[],"rows":[],"defRow":20,"defCol":64,"merges":[],"cf":[],"freeze":[0,0],)"
              R"("grid":true,"sel":[0,0,0,0]}]})");
}

// Styles a, b and c are interned in turn after the default style 0, so c gets id 3, the style the
// "[1,0,4,\"A1*2\",3]" and "[7,1,null,null,3]" entries expect.
TEST(NativeFormat, CellEntries) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    StyleRecord a, b, c;
    a.bold = true;
    b.italic = true;
    c.size = 9;
    wb.styleIndex(a);
    wb.styleIndex(b);
    const StyleId three = wb.styleIndex(c);
    wb.putRaw(s, cellKeyOf(2, 1), CellRecord::ofValue(Value::number(2.5)));
    // A formula entry keeps its cached value beside the text, as [row, column, value, formula,
    // style]. A missing formula and style 0 are both written as null.
    wb.putRaw(s, cellKeyOf(1, 0), CellRecord::ofFormula(u"A1*2", Value::number(4), three));
    // Infinity is not written as a number: it becomes the {"e":"#NUM!"} entry and reads back as
    // ErrorCode::Num.
    wb.putRaw(s, cellKeyOf(3, 1),
              CellRecord::ofValue(Value::number(std::numeric_limits<double>::infinity())));
    // Negative zero is written as plain 0, and 1e-7 is written as 1e-07.
    wb.putRaw(s, cellKeyOf(4, 1), CellRecord::ofValue(Value::number(-0.0)));
    wb.putRaw(s, cellKeyOf(5, 1), CellRecord::ofValue(Value::number(1e-7)));
    wb.putRaw(s, cellKeyOf(6, 1), CellRecord::ofValue(Value::error(ErrorCode::Div0)));
    // An empty value with a non-default style is still written, so styled blank cells survive a
    // save.
    wb.putRaw(s, cellKeyOf(7, 1), CellRecord::ofValue(Value(), three));
    const std::string text = serializeBook(wb);
    for (const char* entry :
         {"[2,1,2.5,null,null]", R"([1,0,4,"A1*2",3])", R"([3,1,{"e":"#NUM!"},null,null])",
          "[4,1,0,null,null]", "[5,1,1e-07,null,null]", R"([6,1,{"e":"#DIV/0!"},null,null])",
          "[7,1,null,null,3]"}) {
        // Each entry is searched for as a substring, so the order of the cells in the text is not
        // part of this check.
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text;
    }
    LoadedBook back = deserializeBook(text);
    EXPECT_EQ(first(back).get(3, 1)->v, Value::error(ErrorCode::Num));
}

TEST(NativeFormat, RoundTripKeepsEverything) {
    auto wb = richBook();
    // Saved with sheet 1 active. Reading the text back and saving it again must give the same
    // bytes, which checks both that writing is deterministic and that reading loses nothing the
    // writer puts out.
    const std::string text = serializeBook(*wb, 1);
    LoadedBook back = deserializeBook(text);
    EXPECT_EQ(back.active, 1);
    expectSameBook(*wb, *back.wb);
    EXPECT_EQ(serializeBook(*back.wb, back.active), text);
    // A loaded book starts with no undo history.
    EXPECT_FALSE(back.wb->canUndo());
    // Formulas are live: recalculated on reading, names and sheet references included.
    const Sheet& data = *back.wb->sheets()[0];
    EXPECT_EQ(data.get(6, 1)->v, Value::number(42));
    EXPECT_EQ(data.get(7, 1)->v, Value::number(210));
    EXPECT_EQ(data.get(4, 0)->v, Value::error(ErrorCode::Num));
    const Sheet& q1 = *back.wb->sheets()[1];
    // The array formula anchored at (1,3) on the second sheet is rebuilt as an array, not just as
    // its cached cells.
    ASSERT_NE(back.wb->arrayAt(q1, 1, 3), nullptr);
    EXPECT_EQ(q1.get(1, 3)->v, Value::number(42));
}

TEST(NativeFormat, NumbersReadBackExactly) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    // The generator is seeded, so the same 2000 bit patterns are drawn on every run.
    std::mt19937_64 rng(7);
    // Fixed edge cases: the smallest subnormal, the largest finite double, a negative subnormal
    // and values that need many significant digits to read back exactly.
    std::vector<double> numbers = {0.1,
                                   1.0 / 3,
                                   5e-324,
                                   1.7976931348623157e308,
                                   -2.5e-310,
                                   123456789012345680.0,
                                   9007199254740993.0};
    for (int i = 0; i < 2000; ++i) {
        double d;
        const uint64_t bits = rng();
        std::memcpy(&d, &bits, sizeof d);
        // Random 64-bit patterns reinterpreted as doubles cover every sign, exponent and
        // subnormal. NaN and the infinities are dropped, because infinity is written as an error
        // entry.
        if (std::isfinite(d)) numbers.push_back(d);
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        wb.putRaw(s, cellKeyOf(static_cast<int32_t>(i), 0),
                  CellRecord::ofValue(Value::number(numbers[i])));
    }
    LoadedBook back = deserializeBook(serializeBook(wb));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The comparison is exact ==, so any digit the writer loses fails here, and the streamed
        // index names the first such row.
        ASSERT_EQ(first(back).get(static_cast<int32_t>(i), 0)->v.asNumber(), numbers[i]) << i;
    }
}

TEST(NativeFormat, ReaderDecodesValuesAndFallsBack) {
    // Per column: "#n/a" is matched regardless of case; an unknown error and a non-error object
    // fall back to #VALUE!; 1.8e308 is past the largest double; a numeric formula is ignored;
    // style 7 and style "1" fall back to 0; "A1+" keeps its text; "2*3" replaces the stored 99;
    // 1e-999 underflows to 0; a non-whole style is dropped; true with {} and [] stays a logical.
    const std::string text = fileWithCells(
        R"([0,0,{"e":"#n/a"},null,null],[0,1,{"e":"#OOPS"},null,null],[0,2,{"x":1},null,null],)"
        R"([0,3,1.8e308,null,null],[0,4,"t",5,null],[0,5,"s",null,7],[0,6,"s",null,"1"],)"
        R"([0,7,99,"A1+",null],[0,8,99,"2*3",null],[0,9,1e-999,null,1.5],[0,10,true,{},[]])",
        "", R"([{},{"bold":true}])");
    // The text starts with a UTF-8 byte order mark, which the reader must skip before parsing.
    LoadedBook book = deserializeBook("\xEF\xBB\xBF" + text);
    const Sheet& s = first(book);
    EXPECT_EQ(s.get(0, 0)->v, Value::error(ErrorCode::NA));
    EXPECT_EQ(s.get(0, 1)->v, Value::error(ErrorCode::Value));
    EXPECT_EQ(s.get(0, 2)->v, Value::error(ErrorCode::Value));
    EXPECT_EQ(s.get(0, 3)->v, Value::error(ErrorCode::Num));  // beyond a double
    EXPECT_FALSE(s.get(0, 4)->hasFormula());                  // a formula must be text
    EXPECT_EQ(s.get(0, 5)->s, 0u);                            // no such style
    EXPECT_EQ(s.get(0, 6)->s, 0u);
    EXPECT_EQ(s.get(0, 7)->v, Value::error(ErrorCode::Name));  // kept, does not parse
    EXPECT_EQ(s.get(0, 8)->v, Value::number(6));               // stored value recalculated
    EXPECT_EQ(s.get(0, 9)->v, Value::number(0));
    EXPECT_EQ(s.get(0, 9)->s, 0u);
    EXPECT_EQ(s.get(0, 10)->v, Value::logical(true));
}

TEST(NativeFormat, ReaderRepairsSheetsNamesAndSizes) {
    struct Case {
        std::vector<std::string> names;  // JSON of each sheet's "name" key, or "" for none
        std::vector<std::string> expected;
    };
    // Cases: "/" becomes "_"; names are cut to 31 characters; a name of only apostrophes becomes
    // "Sheet". "Data" and "data" clash regardless of case, and "Data" is the one renamed. Missing
    // or empty names get numbered "Sheet" names that skip names already taken.
    const Case cases[] = {
        {{R"("Q1/Q2")"}, {"Q1_Q2"}},
        {{R"("1234567890123456789012345678901234567890")"}, {"1234567890123456789012345678901"}},
        {{R"("'''")"}, {"Sheet"}},
        {{R"("Data")", R"("data")"}, {"Data (2)", "data"}},
        {{"", R"("")"}, {"Sheet1", "Sheet2"}},
        {{R"("Sheet2")", ""}, {"Sheet2", "Sheet3"}},
    };
    for (const auto& c : cases) {
        std::string sheets;
        for (const auto& n : c.names) {
            if (!sheets.empty()) sheets += ",";
            sheets += '{';
            if (!n.empty()) sheets += R"("name":)" + n + ",";
            // A sheet object with a name key only when the case gives one; every other required
            // sheet key is present, so only the names vary.
            sheets += R"("cells":[],"cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0]})";
        }
        LoadedBook book =
            deserializeBook(R"({"v":1,"styles":[{}],"names":[],"sheets":[)" + sheets + "]}");
        std::vector<std::string> got;
        for (const Sheet* s : book.wb->sheets()) got.push_back(u8(s->name));
        EXPECT_EQ(got, c.expected) << sheets;
    }

    // "active" 7 is past the three sheets. "defRow" 0 is not accepted. Name "Tax" points at sheet
    // 5, which does not exist, and "Mine" points at sheet 1.
    const std::string three =
        R"({"v":1,"styles":[{}],"active":7,"names":[["Tax","Sheet1!$B$1",5],["Mine","A1",1]],)"
        R"("sheets":[{"cells":[],"cols":[[2,0],[3,80]],"rows":[[1,20],[2,0],[3,33]],"defRow":0,)"
        R"("merges":[],"cf":[],"freeze":[0,0]},)"
        R"({"cells":[],"cols":[],"rows":[[1,24],[2,30]],"defRow":24,"merges":[],"cf":[],"freeze":[0,0]},)"
        R"({"cells":[],"cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0]}]})";
    LoadedBook book = deserializeBook(three);
    // An out-of-range active index is clamped to the last sheet, index 2.
    EXPECT_EQ(book.active, 2);
    const Sheet& s = first(book);
    // The rejected default of 0 falls back to 20, and row 1's size of 20 then equals the default,
    // so it is not stored.
    EXPECT_EQ(s.rows.def(), 20);
    EXPECT_EQ(s.rows.sizes(), (std::map<int32_t, double>{{2, 0}, {3, 33}}));  // 20 dropped
    // A size of 0 marks the row, and likewise column 2, as hidden.
    EXPECT_TRUE(s.hiddenRow(2));
    EXPECT_TRUE(s.hiddenCol(2));
    // On the second sheet, row 1's 24 equals that sheet's own default of 24, so only row 2 is
    // kept.
    EXPECT_EQ(book.wb->sheets()[1]->rows.sizes(), (std::map<int32_t, double>{{2, 30}}));
    ASSERT_NE(book.wb->getName(u"Tax"), nullptr);
    // The name whose sheet index does not exist is kept with workbook scope instead of being
    // dropped.
    EXPECT_FALSE(book.wb->getName(u"Tax")->scope.has_value());
    EXPECT_EQ(book.wb->getName(u"Mine", book.wb->sheets()[1])->scope, book.wb->sheets()[1]->id);
}

TEST(NativeFormat, IdenticalStylesMergeAndLateStylesApply) {
    // Styles after the sheets, with a duplicate: both cells end up on one interned style.
    const std::string text =
        R"({"v":1,"names":[],"sheets":[{"cells":[[0,0,1,null,1],[0,1,2,null,2],[0,2,null,null,9]],)"
        R"("cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0]}],)"
        R"("styles":[{},{"bold":true,"unknown":1},{"bold":true}],"future":{"x":[[[]]]}})";
    // The styles arrive after the sheets, so the cells' style indices can only be resolved once
    // the whole document is read. The unknown top-level "future" key is skipped.
    LoadedBook book = deserializeBook(text);
    const Sheet& s = first(book);
    // Style 1 without its unknown key equals style 2, so both intern to one style next to the
    // default, two in all.
    EXPECT_EQ(book.wb->styles().size(), 2u);
    EXPECT_EQ(s.get(0, 0)->s, 1u);
    EXPECT_EQ(s.get(0, 1)->s, 1u);
    // Style 9 does not exist and falls back to 0; with a null value the cell is empty and is not
    // stored.
    EXPECT_EQ(s.get(0, 2), nullptr);  // only an unknown style: nothing left to store
    // Because that cell is not stored, the used extent stops at column 1.
    EXPECT_EQ(s.maxCol, 1);
}

TEST(NativeFormat, ReaderMessages) {
    // 100 nested arrays, past the reader's limit of 64 levels.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case {
        std::string text;
        std::string message;
    };
    // Parser errors carry a byte offset; structural errors name the sheet and the entry, counting
    // from 1. A version given as the string "1" is refused like version 2. Row 1048576 and column
    // -1 are each one past their range, and the 0.5 row is not whole.
    const Case cases[] = {
        {"", "The document is empty. (at byte 0)"},
        {R"({"v":1,)", "Missing a name for object member. (at byte 7)"},
        {"[1]", "The file is not a Cellora workbook."},
        {R"({"v":2,"styles":[{}],"names":[],"sheets":[]})", "Unsupported Cellora file version"},
        {R"({"v":"1","styles":[{}],"names":[],"sheets":[]})", "Unsupported Cellora file version"},
        {R"({"v":1,"names":[],"sheets":[]})", R"(The Cellora file has no "styles".)"},
        {R"({"v":1,"styles":[{}],"names":[],"sheets":[{"cells":[]}]})",
         R"(Sheet 1 of the Cellora file has no "cols".)"},
        {fileWithCells("[1048576,0,1,null,null]"),
         "The Cellora file is damaged: in sheet 1, the row of cell entry 1 is not a whole number "
         "from 0 to 1048575."},
        {fileWithCells("[0,0,1,null,null],[0,-1,1,null,null]"),
         "The Cellora file is damaged: in sheet 1, the column of cell entry 2 is not a whole "
         "number from 0 to 16383."},
        {fileWithCells("[0.5,0,1,null,null]"),
         "The Cellora file is damaged: in sheet 1, the row of cell entry 1 is not a whole number "
         "from 0 to 1048575."},
        {fileWithCells("[0,0,1,null]"),
         "The Cellora file is damaged: in sheet 1, cell entry 1 is not [row, column, value, "
         "formula, style]."},
        {fileWithCells("[0,0,1,null,null,7]"),
         "The Cellora file is damaged: in sheet 1, cell entry 1 is not [row, column, value, "
         "formula, style]."},
        {fileWithCells(R"({"r":0})"),
         "The Cellora file is damaged: in sheet 1, cell entry 1 is not [row, column, value, "
         "formula, style]."},
        {fileWithCells("[0,0,[1],null,null]"),
         "The Cellora file is damaged: in sheet 1, the value of cell entry 1 is a list."},
        {fileWithCells("", R"(,"cols":[[0,-5]])"),
         R"(The Cellora file is damaged: in sheet 1, the key "cols" appears twice.)"},
        {R"({"v":1,"styles":[{}],"names":[],"sheets":[{"cells":[],"cols":[[0,1e6]],"rows":[],)"
         R"("merges":[],"cf":[],"freeze":[0,0]}]})",
         R"(The Cellora file is damaged: in sheet 1, entry 1 of "cols" is not a number from 0 to 100000.)"},
        {fileWithCells("", R"(,"sel":[0,0,0])"),
         R"(The Cellora file is damaged: in sheet 1, "sel" is not [row, column, row, column].)"},
        {fileWithCells("", R"(,"links":[{"target":"x"}])"),
         R"(The Cellora file is damaged: in sheet 1, link 1 has no "rect".)"},
        {fileWithCells("", R"(,"notes":[{"r":0,"c":0,"text":5}])"),
         R"(The Cellora file is damaged: in sheet 1, "text" of note 1 is not text.)"},
        {fileWithCells("", R"(,"filter":{"rect":{"r1":0,"c1":0,"r2":5}})"),
         R"(The Cellora file is damaged: in sheet 1, "rect" of "filter" has no "c2".)"},
        {fileWithCells("", R"(,"tab":7)"),
         R"(The Cellora file is damaged: in sheet 1, "tab" is not text.)"},
        {fileWithCells("[0,0,1e999,null,null]"),
         "Number too big to be stored in double. (at byte 68)"},
        {R"({"v":1,"styles":[{},{"size":"big"}],"names":[],"sheets":[]})",
         R"(The Cellora file is damaged: "size" of style 1 is not a number.)"},
        {R"({"v":1,"styles":[{}],"names":[["x"]],"sheets":[]})",
         "The Cellora file is damaged: name entry 1 is not [name, definition] or [name, "
         "definition, sheet]."},
        {R"({"v":1,"styles":[{}],"names":[],"sheets":{}})",
         R"(The Cellora file is damaged: "sheets" is not a list of sheets.)"},
        {R"({"v":1,"styles":[{}],"names":[],"sheets":[],"x":)" + deep + "}",
         "The Cellora file is damaged: its values are nested more than 64 levels deep."},
    };
    for (const auto& c : cases) EXPECT_EQ(readFailure(c.text), c.message) << c.text;
}

// Random damage to a valid file gives a workbook or a message, never anything else.
TEST(NativeFormat, FuzzedFilesLoadOrFailWithAMessage) {
    // The valid starting text comes from richBook, so the damage hits every kind of key the writer
    // puts out.
    const std::string valid = serializeBook(*richBook());
    const std::string tokens[] = {"[",    "]",     "{",     "}",     ",",       ":",
                                  "\"",   "0",     "-1",    "1e999", "1048576", "null",
                                  "true", "\"e\"", "\\u00", "\xff"};
    // Seeded, so any failing round can be replayed.
    std::mt19937 rng(2024);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        // Each round applies one to four edits: overwrite a byte, erase up to 12 bytes, insert a
        // token, or copy up to 40 bytes from elsewhere in the text.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0:
                    text[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 12);
                    break;
                case 2:
                    text.insert(at, tokens[rng() % std::size(tokens)]);
                    break;
                default:
                    text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 40));
                    break;
            }
        }
        try {
            LoadedBook book = deserializeBook(text);
            // A book that loads must have an active index inside its sheets and must save again
            // without throwing.
            ASSERT_LT(book.active, static_cast<int>(book.wb->sheets().size()));
            serializeBook(*book.wb, book.active);
            ++loaded;
        } catch (const FileReadError& e) {
            // A refusal must be a FileReadError with a non-empty message; any other exception
            // escapes and fails the test.
            ASSERT_FALSE(e.message().empty());
            ++refused;
        }
    }
    // Both counts must be positive, so the damage exercises both the loading path and the refusing
    // path.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
