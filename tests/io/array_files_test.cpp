// Array formulas in files: read from .xlsx as other programs write them (t="array" with its
// ref, in the top-left cell), written back the same way, kept by the native format under the
// sheet key "arrays", and shown by cellora-cli cat --formulas in braces.

#include <gtest/gtest.h>

#include "formula/structure.h"
#include "input/input.h"
#include "io/file_error.h"
#include "io/native_format.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_writer.h"
#include "io/zip/zip_reader.h"
#include "tests/io/io_test_util.h"
#include "tests/io/xlsx_test_package.h"

namespace cellora {
namespace {

// Builds an inline-string cell in column A of the given row. The text is inserted unescaped, so
// only plain words belong here.
std::string word(int row, const char* text) {
    return "<c r=\"A" + std::to_string(row) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The words a, bb, ccc, dd, eeee in A1:A5; {=SUM(LEN(A1:A5))} in B1 and {=LEN(A1:A5)*10} over
// C1:C5, with cached values that are wrong (3 is what SUM(LEN(...)) gives without arrays) and
// C4 left out, as a writer may do with a cell of an array.
const std::string Fixture = test::xlsxPackage(
    "<sheetData>"
    "<row r=\"1\">" +
    word(1, "a") +
    "<c r=\"B1\"><f t=\"array\" ref=\"B1\">SUM(LEN(A1:A5))</f><v>3</v></c>"
    "<c r=\"C1\"><f t=\"array\" ref=\"C1:C5\">LEN(A1:A5)*10</f><v>99</v></c></row>"
    "<row r=\"2\">" +
    word(2, "bb") +
    "<c r=\"C2\"><v>99</v></c></row>"
    "<row r=\"3\">" +
    word(3, "ccc") +
    "<c r=\"C3\"><v>99</v></c></row>"
    "<row r=\"4\">" +
    word(4, "dd") +
    "</row>"
    "<row r=\"5\">" +
    word(5, "eeee") +
    "<c r=\"C5\"><v>99</v></c></row>"
    "</sheetData>");

// Reads rows 0 through rows-1 of one column. A missing or non-number cell becomes -1, so gaps show
// up in the expected vectors.
std::vector<double> numbers(const Sheet& s, int32_t col, int32_t rows) {
    std::vector<double> out;
    for (int32_t r = 0; r < rows; ++r) {
        const CellRecord* rec = s.get(r, col);
        out.push_back(rec && rec->v.isNumber() ? rec->v.asNumber() : -1);
    }
    return out;
}

// Rect fields run r1, c1, r2, c2, zero-based. B1 is a one-cell array and C1:C5 a five-cell one,
// and every cell of C1:C5 reports the same formula and rect. The values are recomputed rather than
// cached. The lengths 1, 2, 3, 2, 4 sum to 12, and times 10 they give 10, 20, 30, 20, 40. This
// also fills C4, which the file left out.
void expectArrays(const Workbook& wb, const Sheet& s) {
    ASSERT_NE(wb.arrayAt(s, 0, 1), nullptr);
    EXPECT_EQ(wb.arrayAt(s, 0, 1)->text(), u"SUM(LEN(A1:A5))");
    EXPECT_EQ(*wb.arrayAt(s, 0, 1)->arrayRect(), (Rect{0, 1, 0, 1}));
    for (int32_t r = 0; r < 5; ++r) {
        const Formula* f = wb.arrayAt(s, r, 2);
        ASSERT_NE(f, nullptr) << "C" << r + 1;
        EXPECT_EQ(f->text(), u"LEN(A1:A5)*10");
        EXPECT_EQ(*f->arrayRect(), (Rect{0, 2, 4, 2}));
    }
    EXPECT_EQ(numbers(s, 1, 1), std::vector<double>{12});
    EXPECT_EQ(numbers(s, 2, 5), (std::vector<double>{10, 20, 30, 20, 40}));
}

TEST(ArrayFiles, XlsxOpensComputedRecalculatesAndSavesBack) {
    auto wb = readXlsx(Fixture);
    Sheet& s = *wb->sheets()[0];
    expectArrays(*wb, s);

    // Typing "cccccc" into A3 raises its length from 3 to 6. The sum becomes 15 and C3 becomes 60,
    // which shows that both arrays recalculate.
    wb->transact(u"Typing", [&] { setCellFromInput(*wb, s, 2, 0, u"cccccc"); });
    EXPECT_EQ(numbers(s, 1, 1), std::vector<double>{15});
    EXPECT_EQ(numbers(s, 2, 5), (std::vector<double>{10, 20, 60, 20, 40}));

    // Row 1, column 2 is C2, one cell inside the C1:C5 array, so the write throws ArrayEditError.
    try {
        wb->transact(u"Typing", [&] { setCellFromInput(*wb, s, 1, 2, u"7"); });
        ADD_FAILURE() << "a write into one cell of the array went through";
    } catch (const ArrayEditError& e) {
        EXPECT_STREQ(e.what(), "You can't change part of an array.");
    }
    EXPECT_EQ(numbers(s, 2, 5), (std::vector<double>{10, 20, 60, 20, 40}));
    // The undo label is still the earlier "Typing", so the refused transaction left no undo step
    // behind.
    ASSERT_EQ(wb->undoLabel(), u"Typing");
    wb->undo();
    expectArrays(*wb, s);

    // On save, the formula sits only in each array's top-left cell with its ref. Every other cell,
    // including C4, is written as a plain value.
    const std::string saved = writeXlsx(*wb);
    const std::string sheet = readZip(saved).at("xl/worksheets/sheet1.xml");
    for (const char* piece : {
             "<c r=\"B1\"><f t=\"array\" ref=\"B1\">SUM(LEN(A1:A5))</f><v>12</v></c>",
             "<c r=\"C1\"><f t=\"array\" ref=\"C1:C5\">LEN(A1:A5)*10</f><v>10</v></c>",
             "<c r=\"C2\"><v>20</v></c>",
             "<c r=\"C4\"><v>20</v></c>",
         }) {
        EXPECT_NE(sheet.find(piece), std::string::npos) << piece << "\nin " << sheet;
    }
    // No ordinary formula element may appear; the array cells must not be written as separate
    // formulas.
    EXPECT_EQ(sheet.find("<f>"), std::string::npos);
    auto back = readXlsx(saved);
    expectArrays(*back, *back->sheets()[0]);
}

TEST(ArrayFiles, XlsxArraysThatCannotBeKept) {
    // A ref that does not start at its cell, and an array overlapping an earlier one: ordinary
    // formulas in their own cells, the other cells keeping their cached values.
    auto wb = readXlsx(
        test::xlsxPackage("<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c>"
                          "<c r=\"B1\"><f t=\"array\" ref=\"A1:B2\">A1*{1,2}</f><v>0</v></c>"
                          "<c r=\"C1\"><f t=\"array\" ref=\"C1:D2\">A1*{3,4}</f><v>0</v></c></row>"
                          "<row r=\"2\"><c r=\"D2\"><f t=\"array\" ref=\"D2:E2\">A1</f><v>0</v></c>"
                          "<c r=\"E2\"><v>5</v></c></row></sheetData>"));
    // B1's ref A1:B2 does not start at B1, so B1 holds an ordinary formula and no array, and A1
    // keeps its cached 2. The C1:D2 array is kept: A1*{3,4} spreads 6, 8 over both rows, so column
    // D reads 8, 8. D2:E2 overlaps it and is not kept as an array, and E2 keeps its cached 5.
    const Sheet& s = *wb->sheets()[0];
    EXPECT_EQ(wb->arrayAt(s, 0, 1), nullptr);
    EXPECT_EQ(s.get(0, 1)->formula(), u"A1*{1,2}");
    EXPECT_EQ(numbers(s, 1, 1), std::vector<double>{2});
    ASSERT_NE(wb->arrayAt(s, 1, 3), nullptr);
    EXPECT_EQ(wb->arrayAt(s, 1, 3)->text(), u"A1*{3,4}");
    EXPECT_EQ(numbers(s, 3, 2), (std::vector<double>{8, 8}));
    EXPECT_EQ(numbers(s, 4, 2), (std::vector<double>{-1, 5}));
}

TEST(ArrayFiles, NativeFormatKeepsThemUnderTheirOwnKey) {
    auto wb = readXlsx(Fixture);
    const std::string text = serializeBook(*wb);
    // Each array is stored as a zero-based rect plus its formula text without '='.
    const std::string key =
        R"j("arrays":[{"rect":{"r1":0,"c1":1,"r2":0,"c2":1},"formula":"SUM(LEN(A1:A5))"},)j"
        R"j({"rect":{"r1":0,"c1":2,"r2":4,"c2":2},"formula":"LEN(A1:A5)*10"}])j";
    ASSERT_NE(text.find(key), std::string::npos) << text;
    // Every cell of an array is written as a constant holding its value.
    EXPECT_NE(text.find("[0,1,12,null,null]"), std::string::npos) << text;
    // C4 (row 3, column 2) was absent from the .xlsx, yet it is stored here with its computed 20.
    EXPECT_NE(text.find("[3,2,20,null,null]"), std::string::npos) << text;

    LoadedBook back = deserializeBook(text);
    expectArrays(*back.wb, *back.wb->sheets()[0]);
    // Serializing again must give identical text, so the output is stable across a load.
    EXPECT_EQ(serializeBook(*back.wb), text);

    // A reader that does not know the key keeps the values as constants.
    std::string older = text;
    // Also removes the one character after the key, its separator, leaving the rest of the text
    // readable.
    older.erase(older.find(key), key.size() + 1);
    LoadedBook constants = deserializeBook(older);
    const Sheet& c = *constants.wb->sheets()[0];
    EXPECT_EQ(constants.wb->arrays(c).size(), 0u);
    EXPECT_EQ(numbers(c, 2, 5), (std::vector<double>{10, 20, 30, 20, 40}));
    // Without the key, C3 is a constant holding the value it was saved with.
    EXPECT_FALSE(c.get(2, 2)->hasFormula());

    // Without arrays, no key.
    EXPECT_EQ(serializeBook(Workbook()).find("arrays"), std::string::npos);
}

TEST(ArrayFiles, NativeReaderRefusesOverlappingArrays) {
    auto wb = readXlsx(Fixture);
    std::string text = serializeBook(*wb);
    const std::string b1 = R"({"r1":0,"c1":1,"r2":0,"c2":1})";
    // B1's rect becomes row 3, columns 1–2 (B4:C4), which meets C1:C5 at C4. The error names the
    // later array, counting arrays from one.
    text.replace(text.find(b1), b1.size(), R"({"r1":3,"c1":1,"r2":3,"c2":2})");
    try {
        deserializeBook(text);
        ADD_FAILURE() << "overlapping arrays were read";
    } catch (const FileReadError& e) {
        EXPECT_EQ(toUtf8(e.message()),
                  "The Cellora file is damaged: in sheet 1, array formula 2 overlaps an earlier "
                  "one.");
    }
}

TEST(ArrayFiles, InsertingRowsAboveMovesItAndUndoBringsItBack) {
    // The native format is round-tripped first, so the arrays under test come from the native
    // reader.
    LoadedBook round = deserializeBook(serializeBook(*readXlsx(Fixture)));
    Workbook& wb = *round.wb;
    Sheet& s = *wb.sheets()[0];
    // Inserting two rows at row 0 moves both rects down by two. The references inside the formulas
    // shift too, so A1:A5 becomes A3:A7.
    insertRows(wb, s, 0, 2);
    for (int32_t r = 2; r < 7; ++r) {
        ASSERT_NE(wb.arrayAt(s, r, 2), nullptr);
        EXPECT_EQ(wb.arrayAt(s, r, 2)->text(), u"LEN(A3:A7)*10");
        EXPECT_EQ(*wb.arrayAt(s, r, 2)->arrayRect(), (Rect{2, 2, 6, 2}));
    }
    EXPECT_EQ(wb.arrayAt(s, 2, 1)->text(), u"SUM(LEN(A3:A7))");
    EXPECT_EQ(wb.arrayAt(s, 0, 2), nullptr);
    // The two inserted rows are empty, so they read as -1.
    EXPECT_EQ(numbers(s, 2, 7), (std::vector<double>{-1, -1, 10, 20, 30, 20, 40}));
    // One undo restores the rects, the formula text and the values together.
    wb.undo();
    expectArrays(wb, s);
}

TEST(ArrayFiles, CatShowsTheFormulaOnEveryCellInBraces) {
    test::ScratchDir dir;
    test::writeBytes(dir / "arrays.xlsx", Fixture);
    // Single quotes keep the scratch path as one shell argument.
    const test::CliRun r = test::runCli("cat '" + dir / "arrays.xlsx" + "' --formulas");
    EXPECT_EQ(r.status, 0) << r.out;
    // Each line has the cell, its kind, its displayed value and its edit form, in row order. Every
    // array cell shows the shared formula in braces. That includes C2 to C5, which held no formula
    // in the file.
    EXPECT_EQ(r.out,
              "A1\ttext\ta\ta\n"
              "B1\tnumber\t12\t{=SUM(LEN(A1:A5))}\n"
              "C1\tnumber\t10\t{=LEN(A1:A5)*10}\n"
              "A2\ttext\tbb\tbb\n"
              "C2\tnumber\t20\t{=LEN(A1:A5)*10}\n"
              "A3\ttext\tccc\tccc\n"
              "C3\tnumber\t30\t{=LEN(A1:A5)*10}\n"
              "A4\ttext\tdd\tdd\n"
              "C4\tnumber\t20\t{=LEN(A1:A5)*10}\n"
              "A5\ttext\teeee\teeee\n"
              "C5\tnumber\t40\t{=LEN(A1:A5)*10}\n");
}

}  // namespace
}  // namespace cellora
