/*
 * Tests the .xlsx writer at three levels. Formula translation and the name map are called
 * directly. The written zip is opened with readZip and searched for exact XML fragments. Whole
 * workbooks are read back through readXlsx and the native serializer, and their state is compared
 * with what was built. Each test fills a Workbook through setValue, setCell, setStyle and the
 * sheet's fields before calling writeXlsx once.
 */
#include "io/xlsx_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/native_format.h"
#include "io/xlsx_reader.h"
#include "io/zip/zip_reader.h"

namespace cellora {
namespace {

// Plain substring search, so an expected fragment must match the writer's attribute order, spacing
// and escaping exactly.
bool has(const std::string& part, const std::string& piece) {
    return part.find(piece) != std::string::npos;
}

TEST(XlsxWriter, FormulaText) {
    // Keys are lowercase, yet "C" in the input is still rewritten to "_C", so name lookup ignores
    // case.
    XlsxNameMap names{{u"c", u"_C"}};
    // The cases show three rewrites: newer functions get _xlfn. with their case kept, ";" argument
    // separators become "," outside strings and array constants, and mapped names are replaced.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"XLOOKUP(A1,B:B,C:C)", u"_xlfn.XLOOKUP(A1,B:B,C:C)"},
        {u"SUM(A1:A3)", u"SUM(A1:A3)"},
        {u"IF(A1;1;\"a;b\")", u"IF(A1,1,\"a;b\")"},
        {u"C*2+stdev.s(A1)", u"_C*2+_xlfn.stdev.s(A1)"},
        // Inside an array constant ";" separates rows and stays.
        {u"IF(A1;SUM({1,2;3,4});0)", u"IF(A1,SUM({1,2;3,4}),0)"},
        {u"SUM({1;2})", u"SUM({1;2})"},
    };
    for (const auto& c : cases) EXPECT_EQ(xlsxFormulaText(c.in, names), c.out);
}

// Formulas with array constants travel as written and read back to the same values.
TEST(XlsxWriter, ArrayConstantsRoundTrip) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    const std::u16string formulas[] = {u"SUMPRODUCT({1,2,3},{4,5,6})",
                                       u"INDEX({1,2;3,4},2,1)",
                                       u"SMALL({5,1,3},2)",
                                       u"LOOKUP(75,{0,50,100},{\"low\",\"mid\",\"high\"})",
                                       u"OR(\"b\"={\"a\",\"b\"})",
                                       u"SUM({1,-2.5;#N/A,TRUE})"};
    for (int r = 0; r < 6; ++r) wb.setCell(s, r, 0, CellRecord::ofFormula(formulas[r]));
    const std::string bytes = writeXlsx(wb);
    const auto parts = readZip(bytes);
    // INDEX({1,2;3,4},2,1) picks row 2, column 1, so the cached value written after the formula is
    // 3.
    EXPECT_TRUE(has(parts.at("xl/worksheets/sheet1.xml"), "<f>INDEX({1,2;3,4},2,1)</f><v>3</v>"));
    auto back = readXlsx(bytes);
    const Sheet& t = *back->sheets()[0];
    for (int r = 0; r < 6; ++r) {
        // Both the formula text and its computed value must match the source sheet, which shows
        // the array constants were not altered by separator conversion.
        EXPECT_EQ(t.get(r, 0)->formula(), formulas[r]);
        EXPECT_EQ(t.get(r, 0)->v, s.get(r, 0)->v) << toUtf8(formulas[r]);
    }
    // LOOKUP finds 50 as the largest key not above 75 and returns the matching "mid".
    EXPECT_EQ(t.get(3, 0)->v, Value::text(u"mid"));
    // The #N/A inside the constant propagates through SUM rather than being skipped.
    EXPECT_EQ(t.get(5, 0)->v, Value::error(ErrorCode::NA));
}

TEST(XlsxWriter, NameMapForRejectedNames) {
    Workbook wb;
    wb.setName(u"C", u"1");
    wb.setName(u"1st Half", u"2");
    wb.setName(u"_C", u"3");
    wb.setName(u"Rate", u"4");
    const XlsxNameMap map = xlsxNameMap(wb);
    // Only rejected names appear. "C" would become "_C", but that name already exists, so it gets
    // "_C_2". "1st Half" gets a leading underscore and its space replaced. "Rate" and "_C" are
    // kept as they are and so are absent.
    EXPECT_EQ(map, (XlsxNameMap{{u"c", u"_C_2"}, {u"1st half", u"_1st_Half"}}));
}

TEST(XlsxWriter, PartsOfASmallWorkbook) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    // Infinity has no numeric form in the file and is expected back as a #NUM! error cell.
    wb.setValue(s, 0, 0, Value::number(std::numeric_limits<double>::infinity()));
    wb.setValue(s, 0, 1, Value::error(ErrorCode::Circ));
    wb.setValue(s, 0, 2, Value::number(1e-7));
    wb.setValue(s, 0, 3, Value::text(u"a_x0041_b"));
    StyleRecord fill;
    fill.fill = u"#ffff00";
    wb.setStyle(s, 1, 0, wb.styleIndex(fill));
    s.cols.set(0, 100);
    // A width of 0 is written as a hidden column that still carries a width. Columns 5 to 7 share
    // one width and collapse into one <col> range.
    s.cols.set(2, 0);
    for (int c = 4; c <= 6; ++c) s.cols.set(c, 80);
    // Sizes are set in the model's units. The expected width and height attributes are in the
    // file's units, so 100 becomes 13.571429 and 40 becomes 30.
    s.rows.set(3, 40);
    s.freezeRows = 1;
    ValidationRecord v;
    v.rects = {Rect{0, 0, 1, 0}};
    v.attrs = {{u"type", u"list"}, {u"prompt", u"one\ntwo\tthree"}};
    v.f1 = u"IF(TRUE;\"a\";\"b\")";
    s.validations.push_back(v);
    // Shows how cell-rule operands are written: "1,000" and "$5" as the numbers 1000 and 5, "abc"
    // as a quoted string, and the unbalanced "=SUM(" is left out entirely.
    for (const auto& [op, v1, v2] :
         {std::tuple{u"between", u"1,000", u"$5"}, {u">", u"abc", u""}, {u">", u"=SUM(", u""}}) {
        CfRule r;
        r.rect = Rect{0, 0, 9, 0};
        r.type = u"cell";
        r.op = op;
        r.v1 = v1;
        r.v2 = v2;
        s.cf.push_back(r);
    }
    const auto parts = readZip(writeXlsx(wb));
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(has(sheet, "<c r=\"A1\" t=\"e\"><v>#NUM!</v></c>"));
    EXPECT_TRUE(has(sheet, "<c r=\"B1\" t=\"e\"><v>#REF!</v></c>"));
    EXPECT_TRUE(has(sheet, "<v>1e-7</v>"));
    EXPECT_TRUE(has(sheet, "<col min=\"1\" max=\"1\" width=\"13.571429\" customWidth=\"1\"/>"));
    EXPECT_TRUE(has(sheet, "<col min=\"3\" max=\"3\" width=\"9.140625\" hidden=\"1\""));
    EXPECT_TRUE(has(sheet, "<col min=\"5\" max=\"7\""));
    EXPECT_TRUE(has(sheet, "<row r=\"4\" ht=\"30\" customHeight=\"1\"/>"));
    EXPECT_TRUE(has(sheet,
                    "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                    "state=\"frozen\"/>"));
    // Newline and tab in attribute values become character references so they survive attribute
    // value normalization.
    EXPECT_TRUE(has(sheet, "prompt=\"one&#10;two&#9;three\""));
    EXPECT_TRUE(has(sheet, "<formula1>IF(TRUE,&quot;a&quot;,&quot;b&quot;)</formula1>"));
    EXPECT_TRUE(has(sheet, "<formula>1000</formula><formula>5</formula>"));
    EXPECT_TRUE(has(sheet, "<formula>&quot;abc&quot;</formula>"));
    EXPECT_FALSE(has(sheet, "SUM("));
    // A literal _x0041_ in text has its underscore escaped as _x005F_, so a reader does not turn
    // it into a character.
    EXPECT_TRUE(has(parts.at("xl/sharedStrings.xml"), ">a_x005F_x0041_b<"));
    const std::string& styles = parts.at("xl/styles.xml");
    // The empty workbook writes 2 fills, so the one yellow style adds a third. Its colour is
    // written as ARGB with an opaque FF alpha.
    EXPECT_TRUE(has(styles, "<fills count=\"3\">"));
    EXPECT_TRUE(has(styles, "<fgColor rgb=\"FFFFFF00\"/>"));
    EXPECT_TRUE(
        has(parts.at("xl/workbook.xml"), "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"));
}

TEST(XlsxWriter, EmptyWorkbook) {
    Workbook wb;
    const auto parts = readZip(writeXlsx(wb));
    const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    // Even with no cells the dimension is A1, and <cols> is omitted when no column has a custom
    // width.
    EXPECT_TRUE(has(sheet, "<dimension ref=\"A1\"/>"));
    EXPECT_TRUE(has(sheet, "<sheetData></sheetData>"));
    EXPECT_TRUE(has(sheet, "defaultRowHeight=\"15\""));
    EXPECT_FALSE(has(sheet, "<cols>"));
    const std::string& styles = parts.at("xl/styles.xml");
    EXPECT_TRUE(has(styles, "<fonts count=\"1\">"));
    EXPECT_TRUE(has(styles, "<fills count=\"2\">"));
    EXPECT_TRUE(has(styles, "<borders count=\"1\">"));
    EXPECT_TRUE(has(styles, "<cellXfs count=\"1\">"));
}

TEST(XlsxWriter, NoteShapeBlocks) {
    Workbook wb;
    Sheet& a = *wb.sheets()[0];
    Sheet& b = wb.addSheet(u"B");
    a.comments.push_back({0, 0, u"me", u"first"});
    a.comments.push_back({0, 0, u"me", u"second on the same cell"});
    for (int i = 0; i < 1500; ++i) b.comments.push_back({i, 1, u"you", u"n"});
    const auto parts = readZip(writeXlsx(wb));
    // Two notes on the same cell keep only the first.
    EXPECT_FALSE(has(parts.at("xl/comments1.xml"), "second"));
    const std::string& vml = parts.at("xl/drawings/vmlDrawing2.vml");
    // Sheet B's 1500 notes need two shape-id blocks of 1024, numbered 2 and 3. Ids start at
    // 2*1024+1 = 2049, and the next block at 3*1024+1 = 3073.
    EXPECT_TRUE(has(vml, "data=\"2,3\""));
    EXPECT_TRUE(has(vml, "id=\"_x0000_s2049\""));
    EXPECT_TRUE(has(vml, "id=\"_x0000_s3073\""));  // the 1025th note opens the second block
}

// Everything the model keeps survives .xlsx -> .cellora -> .xlsx -> .cellora.
TEST(XlsxWriter, RoundTripThroughBothFormats) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    Sheet& t = wb.addSheet(u"Other sheet");
    wb.setValue(s, 0, 0, Value::number(2.5));
    wb.setValue(s, 0, 1, Value::text(u"text & <more>"));
    wb.setValue(s, 0, 2, Value::logical(true));
    wb.setValue(s, 0, 3, Value::error(ErrorCode::NA));
    wb.setValue(s, 1, 0, Value(), std::u16string_view(u"A1*2+'Other sheet'!A1"));
    wb.setValue(s, 1, 1, Value(), std::u16string_view(u"IFS(A1>1,\"big\",TRUE,\"small\")"));
    wb.setValue(t, 0, 0, Value::number(4));
    StyleRecord st;
    st.bold = true;
    st.color = u"#ff0000";
    st.fill = u"#00ff00";
    st.fmt = u"0.00%";
    st.h = u"center";
    st.v = u"middle";
    st.wrap = true;
    st.bb = BorderEdge{u"double", u"#0000ff"};
    wb.setStyle(s, 0, 0, wb.styleIndex(st));
    s.cols.set(1, 120);
    s.rows.set(2, 33);
    s.rows.set(5, 0);
    s.merges = {Rect{3, 0, 4, 1}};
    s.freezeCols = 1;
    s.showGrid = false;
    s.tabColor = u"#123456";
    s.filter = FilterState{Rect{0, 0, 9, 3}, {}};
    s.hyperlinks.push_back(
        {Rect{0, 1, 0, 1}, u"https://example.com/?a=1&b=2", std::nullopt, u"Example", u"tip"});
    s.hyperlinks.push_back(
        {Rect{0, 2, 0, 2}, std::nullopt, u"'Other sheet'!A1", std::nullopt, std::nullopt});
    s.comments.push_back({0, 0, u"Ann", u"line one\nline two"});
    s.validations.push_back({{Rect{0, 0, 3, 0}},
                             {{u"type", u"whole"}, {u"operator", u"between"}, {u"prompt", u"a\nb"}},
                             u"1",
                             u"10"});
    CfRule rule;
    rule.rect = Rect{0, 0, 9, 0};
    rule.type = u"cell";
    rule.op = u"between";
    rule.v1 = u"1";
    rule.v2 = u"=$B$1";
    rule.style = CfStyle{u"#9c0006", u"#ffc7ce", true, std::nullopt};
    s.cf.push_back(rule);
    CfRule scale;
    scale.rect = Rect{0, 1, 9, 1};
    scale.type = u"scale";
    scale.colors = std::vector<std::u16string>{u"#ff0000", u"#ffff00", u"#00ff00"};
    s.cf.push_back(scale);
    wb.setName(u"Rate", u"0.5");
    wb.setName(u"Local", u"Sheet1!$A$1", s.id);
    // Computes formula results before writing, so the values read back can be compared.
    wb.recalcAll();

    auto first = readXlsx(writeXlsx(wb));
    const std::string native1 = serializeBook(*first, 0);
    // The book rebuilt from native bytes is written and read again. Serializing it must give the
    // same native text, so a second pass through .xlsx changes nothing.
    auto second = readXlsx(writeXlsx(*deserializeBook(native1).wb));
    EXPECT_EQ(serializeBook(*second, 0), native1);

    const Sheet& r = *first->sheets()[0];
    EXPECT_EQ(first->sheets()[1]->name, u"Other sheet");
    EXPECT_EQ(r.get(1, 0)->formula(), u"A1*2+'Other sheet'!A1");
    // A1*2 + 'Other sheet'!A1 = 2.5*2 + 4 = 9.
    EXPECT_EQ(first->getValue(r, 1, 0), Value::number(9));
    // A1 is 2.5 > 1, so IFS takes its first branch.
    EXPECT_EQ(first->getValue(r, 1, 1), Value::text(u"big"));
    EXPECT_EQ(first->getValue(r, 0, 1), Value::text(u"text & <more>"));
    EXPECT_EQ(first->styleOf(r.get(0, 0)->s), st);
    EXPECT_EQ(r.cols.size(1), 120);
    EXPECT_EQ(r.rows.size(2), 33);
    // A row height of 0 comes back as a hidden row.
    EXPECT_TRUE(r.hiddenRow(5));
    EXPECT_EQ(r.merges, s.merges);
    EXPECT_EQ(r.freezeCols, 1);
    EXPECT_FALSE(r.showGrid);
    EXPECT_EQ(r.tabColor, s.tabColor);
    EXPECT_EQ(r.filter, s.filter);
    EXPECT_EQ(r.hyperlinks, s.hyperlinks);
    EXPECT_EQ(r.comments, s.comments);
    EXPECT_EQ(r.validations, s.validations);
    ASSERT_EQ(r.cf.size(), 2u);
    // The second operand keeps its leading "=" as a formula reference through the round trip.
    EXPECT_EQ(r.cf[0].v2, u"=$B$1");
    EXPECT_EQ(r.cf[0].style, rule.style);
    EXPECT_EQ(r.cf[1].colors, scale.colors);
    // The comparison includes the sheet-scoped "Local" name as well as the workbook-level "Rate".
    EXPECT_EQ(first->names(), wb.names());
}

}  // namespace
}  // namespace cellora
