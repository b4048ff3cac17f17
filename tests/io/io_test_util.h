/*
 * Builds what the file tests share: a workbook that fills every record the model keeps, a
 * field-by-field comparison of two workbooks, a throwaway folder per test, and raw byte and
 * process helpers for files and cellora-cli. A typical round trip builds richBook, saves it to
 * bytes, loads those bytes and passes original and copy to expectSameBook. runCli hands its
 * arguments to a shell unchanged, so callers quote paths themselves.
 */
#pragma once
// Shared pieces of the file tests: a workbook that uses every record the model holds, a
// field-by-field comparison of two workbooks, scratch folders and a runner for cellora-cli.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/workbook.h"

namespace cellora::test {

// Converts UTF-16 sheet names and cell labels to UTF-8 so gtest messages and traces can print
// them.
inline std::string u8(std::u16string_view s) {
    return toUtf8(s);
}

// Everything a sheet can hold, on two sheets, with a name of each scope. Rule ids are taken
// from the workbook's counter in order, as a load gives them, so a save of the loaded copy can
// match the original byte for byte.
inline std::unique_ptr<Workbook> richBook() {
    auto wb = std::make_unique<Workbook>();
    Sheet& a = *wb->sheets()[0];
    a.name = u"Data";
    // A name with a space and accented letters, so formulas and links that point at this sheet
    // must quote it, as the formula on B7 does.
    Sheet& b = wb->addSheet(u"Q1 \u00e9t\u00e9");

    StyleRecord bold;
    bold.bold = true;
    bold.size = 14;
    StyleRecord money;
    money.fmt = u"\"$\"#,##0.00";
    money.fill = u"#ffeeaa";
    money.h = u"right";
    money.indent = 2;
    money.bb = BorderEdge{u"double", u"#112233"};
    money.bl = BorderEdge{u"thin", u"#000000"};
    const StyleId boldId = wb->styleIndex(bold);
    const StyleId moneyId = wb->styleIndex(money);

    wb->putRaw(a, cellKeyOf(0, 0), CellRecord::ofValue(Value::text(u"Item"), boldId));
    wb->putRaw(a, cellKeyOf(0, 1), CellRecord::ofValue(Value::text(u"Price"), boldId));
    wb->putRaw(a, cellKeyOf(1, 0),
               CellRecord::ofValue(Value::text(u"caf\u00e9 \"x\"\n\ttab \U0001F600")));
    wb->putRaw(a, cellKeyOf(1, 1), CellRecord::ofValue(Value::number(1234.5), moneyId));
    // Numbers whose text is easy to get wrong on a round trip: 0.1 + 0.2 is 0.30000000000000004,
    // not 0.3, and the next two are a tiny negative and a large power of ten.
    wb->putRaw(a, cellKeyOf(2, 1), CellRecord::ofValue(Value::number(0.1 + 0.2)));
    wb->putRaw(a, cellKeyOf(3, 1), CellRecord::ofValue(Value::number(-1.5e-300)));
    wb->putRaw(a, cellKeyOf(4, 1), CellRecord::ofValue(Value::number(1e21)));
    wb->putRaw(a, cellKeyOf(5, 1), CellRecord::ofFormula(u"SUM(B2:B5)", Value(), moneyId));
    // Reads A1 of the second sheet, 21, so after recalcAll this cell holds 42; the next formula
    // goes through the name Rate to the same cell and gets 210.
    wb->putRaw(a, cellKeyOf(6, 1), CellRecord::ofFormula(u"'Q1 \u00e9t\u00e9'!A1*2"));
    wb->putRaw(a, cellKeyOf(7, 1), CellRecord::ofFormula(u"Rate*10"));
    wb->putRaw(a, cellKeyOf(2, 0), CellRecord::ofValue(Value::logical(true)));
    wb->putRaw(a, cellKeyOf(3, 0), CellRecord::ofValue(Value::error(ErrorCode::NA)));
    wb->putRaw(a, cellKeyOf(4, 0), CellRecord::ofValue(Value::error(ErrorCode::Num)));
    // A cell with a style but no value, which every format must keep as a cell rather than drop.
    wb->putRaw(a, cellKeyOf(9, 3), CellRecord::ofValue(Value(), boldId));  // styled, empty
    // The grid's last row and column, so the bounds and any limits on cell addresses are reached.
    wb->putRaw(a, cellKeyOf(MaxRows - 1, MaxCols - 1), CellRecord::ofValue(Value::text(u"far")));
    wb->putRaw(b, cellKeyOf(0, 0), CellRecord::ofValue(Value::number(21)));
    wb->putRaw(b, cellKeyOf(1, 0), CellRecord::ofFormula(u"1/0"));
    // An array formula over C1:D2: its cells share one formula knowing the rectangle.
    const FormulaRef array = FormulaRef::make(u"A1*{1,2}", Rect{0, 2, 1, 3});
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 2; c < 4; ++c)
            wb->putRaw(b, cellKeyOf(r, c), CellRecord{Value(), array, 0});
    }

    a.cols.set(0, 120);
    // A width of 0 and, two lines down, a height of 0 are sizes set on purpose, kept apart from
    // sizes left unset.
    a.cols.set(2, 0);
    a.rows.set(4, 0);
    a.rows.set(0, 31.5);
    b.cols.setDef(80);
    b.rows.setDef(24);
    b.rows.set(3, 40);
    // A11:C12 and E14:F14.
    a.merges = {Rect{10, 0, 11, 2}, Rect{13, 4, 13, 5}};

    CfRule cell;
    // The five ids are taken in the order cell, top, above, scale, bar, although bar lands on the
    // second sheet.
    cell.id = wb->takeRuleId();
    cell.rect = Rect{1, 1, 8, 1};
    cell.type = u"cell";
    cell.op = u"between";
    cell.v1 = u"10";
    cell.v2 = u"=$B$2*2";
    cell.style = CfStyle{u"#9c0006", u"#ffc7ce", true, std::nullopt};
    cell.stop = true;
    CfRule top;
    top.id = wb->takeRuleId();
    top.rect = Rect{1, 1, 8, 1};
    top.type = u"top";
    top.n = 3;
    top.percent = true;
    CfRule above;
    above.id = wb->takeRuleId();
    above.rect = Rect{0, 0, 20, 0};
    above.type = u"above";
    above.equal = true;
    above.stdDev = -2;
    CfRule scale;
    scale.id = wb->takeRuleId();
    scale.rect = Rect{0, 1, 99, 1};
    scale.type = u"scale";
    scale.colors = std::vector<std::u16string>{u"#ff0000", u"#ffff00", u"#00ff00"};
    CfRule bar;
    bar.id = wb->takeRuleId();
    bar.rect = Rect{0, 1, 99, 1};
    bar.type = u"bar";
    bar.barColor = u"#638ec6";
    a.cf = {cell, top, above, scale};
    b.cf = {bar};

    // The URL holds "&" and "?" so writers that escape markup are tested; the second link points
    // inside the book, to the quoted sheet.
    a.hyperlinks = {HyperlinkRecord{Rect{1, 0, 1, 0}, u"https://example.com/?a=1&b=2", std::nullopt,
                                    u"Example", u"Open it"},
                    HyperlinkRecord{Rect{2, 0, 3, 0}, std::nullopt, u"'Q1 \u00e9t\u00e9'!A1",
                                    std::nullopt, std::nullopt}};
    // The second comment has an empty author and an empty text, an edge case a reader must not
    // drop.
    a.comments = {CommentRecord{1, 1, u"Ann", u"Checked.\nTwice."}, CommentRecord{0, 0, u"", u""}};
    ValidationRecord list;
    list.rects = {Rect{1, 4, 50, 4}, Rect{1, 6, 50, 6}};
    list.attrs = {{u"type", u"list"}, {u"allowBlank", u"1"}, {u"prompt", u"Pick one"}};
    list.f1 = u"$A$2:$A$5";
    ValidationRecord whole;
    whole.rects = {Rect{0, 7, 0, 7}};
    whole.attrs = {{u"type", u"whole"}, {u"operator", u"between"}};
    whole.f1 = u"1";
    whole.f2 = u"10";
    a.validations = {list, whole};

    a.freezeRows = 1;
    a.freezeCols = 2;
    a.tabColor = u"#4472c4";
    b.showGrid = false;
    a.filter =
        FilterState{Rect{0, 0, 8, 1}, {{0, {u"", u"caf\u00e9", u"Item"}}, {1, {u"1,234.50"}}}};
    a.sel = Selection{3, 1, 5, 2};
    b.sel = Selection{0, 0, 0, 0};

    wb->setName(u"Rate", u"'Q1 \u00e9t\u00e9'!$A$1");
    wb->setName(u"Local", u"Data!$B$2:$B$5", b.id);

    // Bounds, dependencies and formula values are worked out from the cells placed above, so the
    // book that gets saved and compared carries the computed results.
    a.recomputeBounds();
    b.recomputeBounds();
    wb->rebuildDeps();
    wb->recalcAll();
    return wb;
}

// Every field the model keeps, sheet by sheet; rule ids excepted, which a load renews.
inline void expectSameBook(const Workbook& x, const Workbook& y) {
    // ASSERT so that a count mismatch stops the test before y's sheets are indexed by x's count.
    ASSERT_EQ(x.sheets().size(), y.sheets().size());
    EXPECT_EQ(x.styles().all(), y.styles().all());
    auto names = [](const Workbook& wb) {
        std::vector<std::tuple<std::u16string, std::u16string, int32_t>> out;
        for (const auto& n : wb.names()) {
            out.emplace_back(n.name, n.refers,
                             n.scope ? wb.sheetIndex(wb.sheetById(*n.scope)) : -1);
        }
        return out;
    };
    EXPECT_EQ(names(x), names(y));
    for (std::size_t i = 0; i < x.sheets().size(); ++i) {
        const Sheet& a = *x.sheets()[i];
        const Sheet& b = *y.sheets()[i];
        SCOPED_TRACE(u8(a.name));
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.cells.size(), b.cells.size());
        a.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            const CellRecord* other = b.get(r, c);
            // Inside the lambda this ASSERT leaves only the current cell's call, so forEach goes
            // on to check the cells after it.
            ASSERT_NE(other, nullptr) << u8(cellText(r, c));
            // Equal sizes together with every cell of a being found in b mean both sheets hold the
            // same set of cells.
            EXPECT_TRUE(rec == *other) << u8(cellText(r, c));
        });
        EXPECT_EQ(a.maxRow, b.maxRow);
        EXPECT_EQ(a.maxCol, b.maxCol);
        EXPECT_TRUE(a.cols == b.cols);
        EXPECT_TRUE(a.rows == b.rows);
        EXPECT_EQ(a.merges, b.merges);
        ASSERT_EQ(a.cf.size(), b.cf.size());
        for (std::size_t k = 0; k < a.cf.size(); ++k) {
            // Copies, so the ids can be zeroed for the comparison without touching either book.
            CfRule ra = a.cf[k], rb = b.cf[k];
            ra.id = rb.id = 0;
            EXPECT_EQ(ra, rb) << "rule " << k;
        }
        EXPECT_EQ(a.hyperlinks, b.hyperlinks);
        EXPECT_EQ(a.comments, b.comments);
        EXPECT_EQ(a.validations, b.validations);
        EXPECT_EQ(a.freezeRows, b.freezeRows);
        EXPECT_EQ(a.freezeCols, b.freezeCols);
        EXPECT_EQ(a.tabColor, b.tabColor);
        EXPECT_EQ(a.filter, b.filter);
        EXPECT_EQ(a.showGrid, b.showGrid);
        EXPECT_EQ(a.sel, b.sel);
    }
}

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device rd;
        // Two random_device draws form the folder name, so tests that run at the same time do not
        // share a folder.
        path_ = std::filesystem::temp_directory_path() /
                ("cellora-io-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // Returns a string so tests can pass the result straight to the readers and writers or append
    // a suffix such as ".cellora-tmp".
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, std::string_view bytes) {
    // Binary mode, so "\n" and "\r\n" reach the file exactly as given; an existing file is
    // truncated first.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CliRun {
    std::string out;  // standard output and standard error together
    int status = -1;
};

// `args` are already quoted for the shell.
// `shellBefore` runs in the same shell first, e.g. "ulimit -v 60000; " to limit its memory.
inline CliRun runCli(const std::string& args, const std::string& shellBefore = "") {
    // The CLI path is single-quoted, and standard error is sent into the same pipe, so out holds
    // both streams in the order they were written.
    const std::string command = shellBefore + "'" + CELLORA_CLI_PATH + "' " + args + " 2>&1";
    CliRun r;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, the result keeps status -1 and empty output.
    if (!pipe) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    // A process ended by a signal gets -1, which no exit code matches; otherwise status is the
    // process's exit code, 0 to 255.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace cellora::test
