/*
 * Builds .xlsx packages, through xlsxPackage or by hand with ZipWriter, and checks what readXlsx
 * makes of them. The checks cover cell values by type, line ends, namespaces, shared strings and
 * shared formulas, styles and dates, sheet layout, conditional formats, links, notes, validations,
 * defined names and missing parts. The read helper loads a package straight into a Workbook, and
 * failure turns a refusal into its message so that the exact text can be compared. The shared
 * Styles part feeds the style, date and conditional-format tests. The last test reads packages
 * saved by other programs from the fixtures folder.
 */
#include "io/xlsx_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "format/number_format.h"
#include "tests/io/xlsx_test_package.h"
#include "tests/io/zip_test_archive.h"

namespace cellora {
namespace {

using test::xlsxPackage;

// A file that cannot be opened gives an empty string rather than an error.
std::string readFileBytesForTest(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Passes the sheet XML, any extra parts keyed by their path inside the package, and extra text for
// the workbook part on to xlsxPackage, then reads the result.
std::unique_ptr<Workbook> read(const std::string& sheet,
                               std::map<std::string, std::string> extra = {},
                               const std::string& workbookInner = "") {
    return readXlsx(xlsxPackage(sheet, std::move(extra), workbookInner));
}

// Catches only std::runtime_error and returns its text. A package that reads gives "(no failure)".
std::string failure(const std::string& bytes) {
    try {
        readXlsx(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

// Five cellXfs: xf 1 uses custom 164 (d-mmm-yy), xf 2 built-in 20, xf 3 combines font 1, fill 2,
// border 1, custom 165 ([h]:mm) and an alignment, and xf 4 built-in 14. Font 1 sets italic off
// with val="0". The single dxf serves conditional rules with dxfId 0.
const std::string Styles =
    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"d-mmm-yy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/></numFmts>"
    "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><i val=\"0\"/><u/><sz val=\"14\"/><color theme=\"4\" tint=\"-0.25\"/>"
    "<name val=\"Arial\"/></font></fonts>"
    "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"5\"/></patternFill></fill></fills>"
    "<borders><border/><border><left style=\"mediumDashDot\"/><bottom style=\"thin\">"
    "<color rgb=\"FF112233\"/></bottom></border></borders>"
    "<cellXfs count=\"5\"><xf/><xf numFmtId=\"164\"/><xf numFmtId=\"20\"/>"
    "<xf fontId=\"1\" fillId=\"2\" borderId=\"1\" numFmtId=\"165\"><alignment horizontal="
    "\"centerContinuous\" vertical=\"center\" wrapText=\"1\" indent=\"2\"/></xf>"
    "<xf numFmtId=\"14\"/></cellXfs>"
    "<dxfs><dxf><font><b/><color rgb=\"FF9C0006\"/></font><fill><patternFill>"
    "<bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf></dxfs></styleSheet>";

TEST(XlsxReader, PackageFailures) {
    EXPECT_EQ(failure("not a zip file at all, just some text"), "invalid zip data");
    ZipWriter other;
    other.add("word/document.xml", "<document/>");
    // A valid zip without xl/workbook.xml is refused by name.
    EXPECT_EQ(failure(other.finish()), "Not a valid .xlsx file (xl/workbook.xml is missing).");
    // A shared-string cell in a package with no shared strings part is refused as a whole.
    EXPECT_EQ(failure(xlsxPackage("<sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData>")),
              "Not a valid .xlsx file (shared strings part is missing).");
}

TEST(XlsxReader, CellValuesByType) {
    const std::string sst =
        "<sst><si><t>plain</t></si><si><r><t>ri</t></r><r><rPr/><t>ch</t></r><rPh><t>x</t></rPh>"
        "</si><si><t>a_x000D_b_x005F_x0041_</t></si></sst>";
    // Row 2 has no r attribute, so it follows row 1 as row index 1, and its cells without r take
    // the next columns in turn.
    auto wb = read(
        "<sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
        "t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>9</v></c><c r=\"E1\" t=\"str\"><v>s &amp; t</v></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>in_x0009_line</t></is></c></row>"
        "<row><c t=\"b\"><v>true</v></c><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#n/a</v></c>"
        "<c t=\"e\"><v>#GETTING_DATA</v></c><c><v>12.5e1</v></c><c><v>abc</v></c><c><v></v></c>"
        "<c t=\"d\"><v>2024-03-01T12:00:00</v></c><c t=\"d\"><v>2024-02-30</v></c></row>"
        "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"ZZZZ5\"><v>2</v></c><c r=\"A5\"><v>3</v></c>"
        "</row><row r=\"2000000\"><c r=\"A1\"><v>4</v></c></row></sheetData>",
        {{"xl/sharedStrings.xml", sst}});
    const Sheet& s = *wb->sheets()[0];
    auto value = [&](int r, int c) { return wb->getValue(s, r, c); };
    EXPECT_EQ(value(0, 0), Value::text(u"plain"));
    // The runs "ri" and "ch" are joined, and the phonetic rPh run is left out.
    EXPECT_EQ(value(0, 1), Value::text(u"rich"));
    // _x000D_ decodes to CR, while _x005F_ escapes the underscore, so "_x0041_" stays as written.
    EXPECT_EQ(value(0, 2), Value::text(u"a\rb_x0041_"));
    // Index 9 is past the three strings in the table and reads as empty text.
    EXPECT_EQ(value(0, 3), Value::text(u""));
    EXPECT_EQ(value(0, 4), Value::text(u"s & t"));
    EXPECT_EQ(value(0, 5), Value::text(u"in\tline"));
    // A boolean reads as true only for "1": "true" gives false.
    EXPECT_EQ(value(1, 0), Value::logical(false));
    EXPECT_EQ(value(1, 1), Value::logical(true));
    EXPECT_EQ(value(1, 2), Value::error(ErrorCode::NA));
    // An error text the reader does not know becomes #VALUE!.
    EXPECT_EQ(value(1, 3), Value::error(ErrorCode::Value));
    EXPECT_EQ(value(1, 4), Value::number(125));
    // A plain cell whose value does not parse as a number is kept as text.
    EXPECT_EQ(value(1, 5), Value::text(u"abc"));
    // An empty <v> stores no cell at all.
    EXPECT_EQ(s.get(1, 6), nullptr);
    // Noon on an ISO date becomes a serial day number with .5 for the half day, and the cell gets
    // a date-time format.
    EXPECT_EQ(value(1, 7), Value::number(45352.5));
    EXPECT_EQ(wb->styleOf(s.get(1, 7)->s).fmt, u"m/d/yyyy h:mm");
    // An impossible date is kept as its text.
    EXPECT_EQ(value(1, 8), Value::text(u"2024-02-30"));
    EXPECT_EQ(value(4, 0), Value::number(3));  // a later cell at the same place wins
    // 6 cells in row 1, 8 in row 2 and 1 in row 5 make 15. ZZZZ5 and row 2000000 lie outside the
    // sheet and are dropped.
    EXPECT_EQ(s.cells.size(), 15u);
}

// Line ends as XML gives them: CR LF and a lone CR read as LF; "&#13;" and "_x000D_" keep CR.
// An ISO time alone in a date cell is a time of day.
TEST(XlsxReader, LineEndsAndTimesAlone) {
    const std::string sst =
        "<sst><si><t>abc\r\ndef\rghi</t></si><si><t>a&#13;\nb_x000D_c</t></si>"
        "<si><r><t>x\r\n</t></r><r><t xml:space=\"preserve\">\r\ny</t></r></si></sst>";
    auto wb = read(
        "<sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>"
        "<c t=\"str\"><v>p\r\nq</v></c><c t=\"inlineStr\"><is><t>r\rs</t></is></c></row>"
        "<row><c t=\"d\"><v>10:10:10</v></c><c t=\"d\"><v>T06:00Z</v></c>"
        "<c t=\"d\" s=\"1\"><v>18:00:00.5</v></c><c t=\"d\"><v>24:00:00</v></c></row></sheetData>",
        {{"xl/sharedStrings.xml", sst}, {"xl/styles.xml", Styles}});
    const Sheet& s = *wb->sheets()[0];
    auto value = [&](int r, int c) { return wb->getValue(s, r, c); };
    EXPECT_EQ(value(0, 0), Value::text(u"abc\ndef\nghi"));
    // "&#13;" is a real CR that survives line-end reading, so it is followed by the LF; _x000D_
    // gives a second CR.
    EXPECT_EQ(value(0, 1), Value::text(u"a\r\nb\rc"));
    // CR LF is turned into LF in each run before the runs are joined, giving two LFs.
    EXPECT_EQ(value(0, 2), Value::text(u"x\n\ny"));
    EXPECT_EQ(value(0, 3), Value::text(u"p\nq"));
    EXPECT_EQ(value(0, 4), Value::text(u"r\ns"));
    // A time alone becomes a fraction of a day and gets the h:mm:ss format.
    EXPECT_EQ(value(1, 0), Value::number((10 * 3600 + 10 * 60 + 10) / 86400.0));
    EXPECT_EQ(wb->styleOf(s.get(1, 0)->s).fmt, u"h:mm:ss");
    // "T06:00Z" is six hours: 6 / 24 = 0.25.
    EXPECT_EQ(value(1, 1), Value::number(0.25));
    EXPECT_EQ(value(1, 2), Value::number((18 * 3600 + 0.5) / 86400.0));
    EXPECT_EQ(wb->styleOf(s.get(1, 2)->s).fmt, u"d-mmm-yy");  // a format of its own stays
    // 24:00:00 is not accepted as a time and stays as text.
    EXPECT_EQ(value(1, 3), Value::text(u"24:00:00"));
}

// Prefixes are whatever the file declares: the relationship ids under another prefix, the main
// namespace under a prefix of its own, and extension elements sharing main local names.
TEST(XlsxReader, NamespacesByDeclarationNotByPrefix) {
    const std::string main = test::XlsxMain, rels = test::XlsxRels;
    const std::string x14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
    const std::string xm = "http://schemas.microsoft.com/office/excel/2006/main";
    ZipWriter w;
    // The sheet id is read from the ns: prefix, which is bound to the relationships namespace. r:
    // is bound to a decoy here, so rId9 and decoy.xml are never used.
    w.add("xl/workbook.xml",
          "<x:workbook xmlns:x=\"" + main + "\" xmlns:ns=\"" + rels +
              "\" xmlns:r=\"urn:decoy\">"
              "<x:sheets><x:sheet name=\"One\" sheetId=\"1\" ns:id=\"rId3\" r:id=\"rId9\"/>"
              "<x:sheet name=\"Two\" sheetId=\"2\" ns:id=\"rId4\"/></x:sheets></x:workbook>");
    w.add("xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId3\" Target=\"worksheets/a.xml\"/>"
          "<Relationship Id=\"rId4\" Target=\"worksheets/b.xml\"/>"
          "<Relationship Id=\"rId9\" Target=\"worksheets/decoy.xml\"/></Relationships>");
    // The x14:t inside the si is in another namespace and is not part of the string.
    w.add("xl/sharedStrings.xml", "<s:sst xmlns:s=\"" + main +
                                      "\"><s:si><s:t>hello</s:t>"
                                      "<x14:t xmlns:x14=\"" +
                                      x14 + "\">not this</x14:t></s:si></s:sst>");
    // In the main namespace under the m: prefix, the x14 elements are skipped: the x14:v in B1,
    // the whole x14:c cell, the x14 formula and rule, the x14 validation, and everything inside
    // extLst.
    w.add(
        "xl/worksheets/a.xml",
        "<m:worksheet xmlns:m=\"" + main + "\" xmlns:q=\"" + rels + "\" xmlns:x14=\"" + x14 +
            "\" xmlns:xm=\"" + xm +
            "\"><m:sheetData><m:row r=\"1\"><m:c r=\"A1\" t=\"s\"><m:v>0</m:v>"
            "</m:c><m:c r=\"B1\"><m:v>2</m:v><x14:v>99</x14:v></m:c><m:c r=\"C1\"><m:f>B1*2</m:f>"
            "</m:c><x14:c r=\"D1\"><m:v>7</m:v></x14:c></m:row></m:sheetData>"
            "<m:conditionalFormatting sqref=\"A1:A3\"><m:cfRule type=\"expression\" priority=\"1\">"
            "<m:formula>A1&gt;1</m:formula><x14:formula>A1&gt;2</x14:formula></m:cfRule>"
            "<x14:cfRule type=\"expression\" priority=\"2\"><xm:f>TRUE</xm:f></x14:cfRule>"
            "</m:conditionalFormatting>"
            "<m:dataValidations count=\"1\"><m:dataValidation type=\"list\" sqref=\"B2\">"
            "<m:formula1>\"a,b\"</m:formula1></m:dataValidation>"
            "<x14:dataValidation type=\"whole\" sqref=\"B3\"/></m:dataValidations>"
            "<m:hyperlinks><m:hyperlink ref=\"A2\" q:id=\"rId1\"/></m:hyperlinks>"
            "<m:extLst><m:ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\">"
            "<x14:conditionalFormattings><x14:conditionalFormatting>"
            "<x14:cfRule type=\"dataBar\" id=\"{1}\"><x14:dataBar/></x14:cfRule>"
            "<xm:sqref>A1:A9</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings>"
            "<x14:dataValidations count=\"1\"><x14:dataValidation type=\"list\">"
            "<x14:formula1><xm:f>Sheet2!A1</xm:f></x14:formula1><xm:sqref>C1</xm:sqref>"
            "</x14:dataValidation></x14:dataValidations></m:ext></m:extLst></m:worksheet>");
    w.add("xl/worksheets/_rels/a.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/hyperlink\" "
          "Target=\"https://e.com/\"/></Relationships>");
    w.add("xl/worksheets/b.xml",
          test::sheetXml("<sheetData><row><c><v>5</v></c></row></sheetData>"));
    auto wb = readXlsx(w.finish());
    ASSERT_EQ(wb->sheets().size(), 2u);
    const Sheet& s = *wb->sheets()[0];
    EXPECT_EQ(s.name, u"One");
    EXPECT_EQ(wb->getValue(s, 0, 0), Value::text(u"hello"));
    EXPECT_EQ(wb->getValue(s, 0, 1), Value::number(2));
    // C1's formula B1*2 is recalculated from B1's 2.
    EXPECT_EQ(wb->getValue(s, 0, 2), Value::number(4));
    EXPECT_EQ(s.get(0, 3), nullptr);
    // A1, B1 and C1 only, since D1 sat in an x14:c element.
    EXPECT_EQ(s.cells.size(), 3u);
    ASSERT_EQ(s.cf.size(), 1u);
    // The rule keeps only its main formula; the x14:formula alternative is ignored.
    EXPECT_EQ(s.cf[0].v1, u"A1>1");
    ASSERT_EQ(s.validations.size(), 1u);
    EXPECT_EQ(s.validations[0].attrs.at(u"type"), u"list");
    ASSERT_EQ(s.hyperlinks.size(), 1u);
    EXPECT_EQ(s.hyperlinks[0].target, u"https://e.com/");
    EXPECT_EQ(wb->getValue(*wb->sheets()[1], 0, 0), Value::number(5));
}

// Makes `count` rows, each with one cell in column A that names shared string `index`.
std::string cellsNamingString(int count, int index = 0) {
    std::string rows;
    for (int r = 1; r <= count; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\" t=\"s\"><v>" + std::to_string(index) + "</v></c></row>";
    return rows;
}

// A shared string is one text however many cells name it: the cells, a formula reading one of
// them and an undo snapshot all hold the table's one buffer.
TEST(XlsxReader, SharedStringsStayShared) {
    // 10,000 characters named from 20,000 cells: if each cell copied the text, that would be 200
    // million characters.
    const std::string text(10'000, 'q');
    auto wb =
        read("<sheetData>" + cellsNamingString(20'000) +
                 "<row r=\"20001\"><c r=\"B20001\"><f>IF(TRUE,A2)</f></c><c r=\"C20001\"><f>A3</f>"
                 "</c></row></sheetData>",
             {{"xl/sharedStrings.xml", "<sst><si><t>" + text + "</t></si></sst>"}});
    Sheet& s = *wb->sheets()[0];
    const Text first = s.get(0, 0)->v.textHandle();
    EXPECT_EQ(first.view(), fromUtf8(text));
    // The last cell in column A, the IF(TRUE,A2) result in B20001 and the A3 result in C20001 all
    // share A1's buffer.
    for (const auto& [r, c] : {std::pair{19'999, 0}, std::pair{20'000, 1}, std::pair{20'000, 2}})
        EXPECT_TRUE(s.get(r, c)->v.textHandle().sameBuffer(first)) << r << "," << c;
    const auto snapshot = wb->snapshot();
    wb->setValue(s, 0, 0, Value::number(1));
    // After A1 is overwritten and the snapshot restored, A1 shares the buffer with A2 again, so
    // the snapshot kept the handle rather than a copy.
    wb->restore(*snapshot);
    EXPECT_TRUE(s.get(0, 0)->v.textHandle().sameBuffer(s.get(1, 0)->v.textHandle()));
}

// One long shared string named from many cells expands past what any export could write: the
// package is refused at once, before the cells are all read.
TEST(XlsxReader, SharedTextAmplificationIsRefused) {
    // One string of 2^20 characters: 1000 cells would name about a thousand million characters and
    // are refused, while 500 pass, so the bound lies between those two.
    const std::string sst = "<sst><si><t>" + std::string(1 << 20, 'x') + "</t></si></sst>";
    EXPECT_EQ(failure(xlsxPackage("<sheetData>" + cellsNamingString(1'000) + "</sheetData>",
                                  {{"xl/sharedStrings.xml", sst}})),
              "The .xlsx file expands to too much data to open safely.");
    // 500 of them stay within the bound.
    auto wb = read("<sheetData>" + cellsNamingString(500) + "</sheetData>",
                   {{"xl/sharedStrings.xml", sst}});
    EXPECT_EQ(wb->sheets()[0]->cells.size(), 500u);
}

TEST(XlsxReader, FormulasSharedAndPrefixed) {
    // B2 is the master for B2:B4; B3 and B4 carry only si="0". C4 names si="7", which has no
    // master.
    auto wb = read(
        "<sheetData><row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\" "
        "ref=\"B2:B4\">A2*2</f><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>5</v></c><c r=\"B3\"><f t=\"shared\" "
        "si=\"0\"/><v>0</v></c></row>"
        "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/></c><c r=\"C4\"><f t=\"shared\" "
        "si=\"7\"/>"
        "<v>9</v></c><c r=\"D4\"><f>_xlfn.IFS(TRUE,_xlfn._xlws.SORT(1))</f></c></row></sheetData>");
    const Sheet& s = *wb->sheets()[0];
    EXPECT_EQ(s.get(1, 1)->formula(), u"A2*2");
    // Relative references in the master move with the row offset, so A2 becomes A3 in B3 and A4 in
    // B4.
    EXPECT_EQ(s.get(2, 1)->formula(), u"A3*2");
    EXPECT_EQ(s.get(3, 1)->formula(), u"A4*2");
    // B3's cached 0 is replaced by 5 * 2 = 10.
    EXPECT_EQ(wb->getValue(s, 2, 1), Value::number(10));  // recalculated on load
    EXPECT_FALSE(s.get(3, 2)->hasFormula());              // no master: the cached value stays
    // The _xlfn. and _xlfn._xlws. prefixes are stripped from function names.
    EXPECT_EQ(s.get(3, 3)->formula(), u"IFS(TRUE,SORT(1))");
}

// Enough formulas that they are parsed on a helper thread while the cells are read: the
// values come out as a parse on first use gives them, a formula that does not parse included.
TEST(XlsxReader, ManyFormulasParsedWhileReading) {
    std::string rows;
    const int n = 2000;
    for (int r = 1; r <= n; ++r) {
        const std::string k = std::to_string(r);
        // B(r) = A(r)*2 + B(r-1), so B(r) = r(r+1): B3 = 2 + 4 + 6 = 12.
        std::string f = "A" + k + "*2";
        if (r > 1) f += "+B" + std::to_string(r - 1);
        // Row 700 gets a formula that does not parse.
        if (r == 700) f = "SUM(A1,";
        rows += "<row r=\"" + k + "\"><c r=\"A" + k + "\"><v>" + k + "</v></c><c r=\"B" + k +
                "\"><f>" + f + "</f></c></row>";
    }
    auto wb = read("<sheetData>" + rows + "</sheetData>");
    const Sheet& s = *wb->sheets()[0];
    EXPECT_EQ(s.cells.size(), 2u * n);
    EXPECT_EQ(wb->getValue(s, 0, 1), Value::number(2));
    EXPECT_EQ(wb->getValue(s, 2, 1), Value::number(2 + 4 + 6));
    // Row index 699 holds the formula that does not parse, and every later B cell takes the error
    // through B(r-1).
    EXPECT_TRUE(wb->getValue(s, 699, 1).isError());
    EXPECT_TRUE(wb->getValue(s, n - 1, 1).isError()) << "the error runs down the chain";
    // The last good cell, row 699, is 699 * 700.
    EXPECT_EQ(wb->getValue(s, 698, 1), Value::number(699.0 * 700));
}

TEST(XlsxReader, StylesColoursAndDates) {
    // date1904 is set, so date-formatted numbers are moved to the 1900 system.
    auto wb = read(
        "<sheetData><row><c s=\"1\"><v>1</v></c><c s=\"2\"><v>0.5</v></c><c s=\"3\"><v>7</v></c>"
        "<c s=\"4\"><v>2</v></c><c s=\"99\"><v>3</v></c></row></sheetData>",
        {{"xl/styles.xml", Styles}}, "<workbookPr date1904=\"1\"/>");
    const Sheet& s = *wb->sheets()[0];
    // 1 becomes 1463, the 1904 system's offset of 1462 days plus one.
    EXPECT_EQ(wb->getValue(s, 0, 0), Value::number(1463));  // d-mmm-yy in 1904
    EXPECT_EQ(wb->getValue(s, 0, 1), Value::number(0.5));   // h:mm is no date
    EXPECT_EQ(wb->getValue(s, 0, 2), Value::number(7));     // elapsed hours are no date
    EXPECT_EQ(wb->getValue(s, 0, 3), Value::number(1464));  // builtin 14
    // s="99" is past the five cellXfs and falls back to style 0.
    EXPECT_EQ(s.get(0, 4)->s, 0u);
    const StyleRecord& st = wb->styleOf(s.get(0, 2)->s);
    EXPECT_EQ(st.font, u"Arial");
    EXPECT_EQ(st.size, 14);
    EXPECT_EQ(st.bold, true);
    // i val="0" turns italic off even though the element is present.
    EXPECT_FALSE(st.italic);
    EXPECT_EQ(st.underline, true);
    // Theme 4 is the accent1 colour, and the -0.25 tint darkens it.
    EXPECT_EQ(st.color, u"#335693");  // accent1 4472C4 darkened by a quarter
    EXPECT_EQ(st.fill, u"#ffff00");   // indexed 5
    // mediumDashDot is read as "dashed", and an edge with no colour gets black.
    EXPECT_EQ(st.bl, (BorderEdge{u"dashed", u"#000000"}));
    // The alpha byte of FF112233 is dropped.
    EXPECT_EQ(st.bb, (BorderEdge{u"thin", u"#112233"}));
    EXPECT_EQ(st.fmt, u"[h]:mm");
    // centerContinuous is read as center, and vertical center as middle.
    EXPECT_EQ(st.h, u"center");
    EXPECT_EQ(st.v, u"middle");
    EXPECT_EQ(st.wrap, true);
    EXPECT_EQ(st.indent, 2);
}

TEST(XlsxReader, SheetLayout) {
    auto wb = read(
        "<sheetPr><tabColor rgb=\"FF00B050\"/></sheetPr><sheetViews><sheetView showGridLines=\"0\">"
        "<pane xSplit=\"2\" ySplit=\"1.5\" state=\"frozen\"/></sheetView></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"12\" defaultColWidth=\"10\"/>"
        "<cols><col min=\"1\" max=\"16384\" width=\"12\"/><col min=\"2\" max=\"3\" width=\"20\"/>"
        "<col min=\"5\" max=\"5\" width=\"3\" hidden=\"1\"/></cols>"
        "<sheetData><row r=\"2\" ht=\"30\" customHeight=\"1\"/><row r=\"3\" ht=\"30\"/>"
        "<row r=\"4\" hidden=\"true\"/></sheetData><autoFilter ref=\"A1:C9\"/>"
        "<mergeCells><mergeCell ref=\"B2:C3\"/><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"E5\"/>"
        "<mergeCell ref=\"D1:E1\"/></mergeCells>");
    const Sheet& s = *wb->sheets()[0];
    // The alpha byte is dropped and the hex is lowercased.
    EXPECT_EQ(s.tabColor, u"#00b050");
    EXPECT_FALSE(s.showGrid);
    EXPECT_EQ(s.freezeCols, 2);
    // ySplit 1.5 freezes one whole row.
    EXPECT_EQ(s.freezeRows, 1);
    // Heights in points are scaled by 4/3 to pixels: 12 becomes 16 and 30 becomes 40.
    EXPECT_EQ(s.rows.def(), 16);
    EXPECT_EQ(s.cols.def(), 75);
    EXPECT_EQ(s.cols.size(0), 75);
    EXPECT_EQ(s.cols.size(1), 145);
    EXPECT_EQ(s.cols.size(2), 145);
    EXPECT_TRUE(s.hiddenCol(4));
    EXPECT_EQ(s.rows.size(1), 40);
    // Row 3's ht without customHeight is ignored, so the row keeps the default.
    EXPECT_EQ(s.rows.size(2), 16);
    EXPECT_TRUE(s.hiddenRow(3));
    ASSERT_TRUE(s.filter);
    // Rect is {r1, c1, r2, c2}: A1:C9 gives rows 0-8 and columns 0-2.
    EXPECT_EQ(s.filter->rect, (Rect{0, 0, 8, 2}));
    // Of the overlapping B2:C3 and A1:B2, only A1:B2 is kept, and the single cell E5 is no merge.
    EXPECT_EQ(s.merges, (std::vector<Rect>{{0, 0, 1, 1}, {0, 3, 0, 4}}));
}

TEST(XlsxReader, ConditionalFormats) {
    // The expression rule covers two ranges and becomes one rule per range. The top10 rule has no
    // priority.
    auto wb = read(
        "<sheetData/><conditionalFormatting sqref=\"A1:A5 C1:C5\">"
        "<cfRule type=\"expression\" "
        "priority=\"2\"><formula>A1&gt;0</formula></cfRule></conditionalFormatting>"
        "<conditionalFormatting sqref=\"B1:B5\">"
        "<cfRule type=\"cellIs\" operator=\"between\" dxfId=\"0\" stopIfTrue=\"1\" priority=\"1\">"
        "<formula>1</formula><formula>$D$1</formula></cfRule>"
        "<cfRule type=\"top10\" rank=\"0\" bottom=\"1\" percent=\"1\"/>"
        "<cfRule type=\"colorScale\" priority=\"3\"><colorScale><cfvo type=\"min\"/><cfvo "
        "type=\"max\"/>"
        "<color rgb=\"FFFF0000\"/><color theme=\"99\"/></colorScale></cfRule>"
        "<cfRule type=\"containsText\" text=\"ab\" priority=\"4\"/></conditionalFormatting>",
        {{"xl/styles.xml", Styles}});
    const auto& cf = wb->sheets()[0]->cf;
    // Rules come out in priority order: cellIs (1), the expression for each of its ranges (2), the
    // colour scale (3), containsText (4), and then the top10 rule with no priority.
    ASSERT_EQ(cf.size(), 6u);
    EXPECT_EQ(cf[0].type, u"cell");
    EXPECT_EQ(cf[0].op, u"between");
    EXPECT_EQ(cf[0].v1, u"1");
    // The literal 1 stays as it is, while the reference $D$1 comes out as "=$D$1".
    EXPECT_EQ(cf[0].v2, u"=$D$1");
    EXPECT_EQ(cf[0].stop, true);
    // The dxf's font colour, fill colour and bold.
    EXPECT_EQ(cf[0].style, (CfStyle{u"#9c0006", u"#ffc7ce", true, std::nullopt}));
    EXPECT_EQ(cf[1].v1, u"A1>0");
    // The copy of the rule for C1:C5 has its formula moved with the range, so A1 becomes C1.
    EXPECT_EQ(cf[2].v1, u"C1>0");
    EXPECT_EQ(cf[2].rect, (Rect{0, 2, 4, 2}));
    // Theme 99 is not a theme colour and falls back to white.
    EXPECT_EQ(cf[3].colors, (std::vector<std::u16string>{u"#ff0000", u"#ffffff"}));
    EXPECT_EQ(cf[4].type, u"text");
    EXPECT_EQ(cf[4].op, u"contains");
    EXPECT_EQ(cf[4].v1, u"ab");
    EXPECT_EQ(cf[5].type, u"bottom");  // no priority: last
    // rank 0 falls back to 10, and bottom="1" makes the type "bottom".
    EXPECT_EQ(cf[5].n, 10);
    EXPECT_EQ(cf[5].percent, true);
}

TEST(XlsxReader, LinksNotesValidationsAndNames) {
    // Validation sqref "nope" is not a range and drops the rule. The C1 hyperlink has neither
    // target nor location. The third comment covers a range. The names include a built-in _xlnm
    // name, a second "Rate" differing only in case, a name for a sheet that does not exist and a
    // hidden name.
    auto wb = read(
        "<sheetData/><dataValidations><dataValidation type=\"list\" allowBlank=\"1\" "
        "prompt=\"one&#10;two\" sqref=\"A1:A3 C1\"><formula1>\"a,b\"</formula1></dataValidation>"
        "<dataValidation sqref=\"nope\"/></dataValidations>"
        "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" tooltip=\"go\"/>"
        "<hyperlink ref=\"B1\" location=\"Sheet1!A1\"/><hyperlink ref=\"C1\"/></hyperlinks>",
        {{"xl/worksheets/_rels/sheet1.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/hyperlink\" "
          "Target=\"https://e.com/\"/>"
          "<Relationship Id=\"rId2\" Type=\"x/comments\" "
          "Target=\"../comments9.xml\"/></Relationships>"},
         {"xl/comments9.xml",
          "<comments><authors><author>Ann</author></authors><commentList>"
          "<comment ref=\"B2\" authorId=\"0\"><text><r><rPr><b/></rPr><t>Ann:</t></r><r><t>"
          " hi_x000D_</t></r></text></comment><comment ref=\"C3\" authorId=\"4\"><text><t>x</t>"
          "</text></comment><comment ref=\"A1:B2\"><text><t>range</t></text></comment>"
          "</commentList></comments>"}},
        "<definedNames><definedName name=\"_xlnm.Print_Area\">Sheet1!A1</definedName>"
        "<definedName name=\"Rate\">=0.5</definedName><definedName name=\"rate\">9</definedName>"
        "<definedName name=\"Local\" localSheetId=\"0\">_xlfn.XOR(TRUE)</definedName>"
        "<definedName name=\"Gone\" localSheetId=\"3\">1</definedName>"
        "<definedName name=\"Hid\" hidden=\"1\">1</definedName></definedNames>");
    const Sheet& s = *wb->sheets()[0];
    ASSERT_EQ(s.validations.size(), 1u);
    // Each range of the sqref becomes one rect.
    EXPECT_EQ(s.validations[0].rects, (std::vector<Rect>{{0, 0, 2, 0}, {0, 2, 0, 2}}));
    // "&#10;" gives a line feed in the prompt.
    EXPECT_EQ(s.validations[0].attrs.at(u"prompt"), u"one\ntwo");
    EXPECT_EQ(s.validations[0].f1, u"\"a,b\"");
    // The link with neither target nor location is dropped.
    ASSERT_EQ(s.hyperlinks.size(), 2u);
    EXPECT_EQ(s.hyperlinks[0].target, u"https://e.com/");
    EXPECT_EQ(s.hyperlinks[0].tooltip, u"go");
    EXPECT_EQ(s.hyperlinks[1].location, u"Sheet1!A1");
    // The A1:B2 comment covers a range and is dropped, leaving two.
    ASSERT_EQ(s.comments.size(), 2u);
    EXPECT_EQ(s.comments[0], (CommentRecord{1, 1, u"Ann", u"Ann: hi\r"}));
    // authorId 4 is past the one author, so the author is empty.
    EXPECT_EQ(s.comments[1], (CommentRecord{2, 2, u"", u"x"}));
    const auto names = wb->names();
    // Print_Area, the second "rate", the name scoped to missing sheet 3 and the hidden name are
    // all dropped, leaving two names.
    ASSERT_EQ(names.size(), 2u);
    // The leading "=" of "=0.5" is removed.
    EXPECT_EQ(names[0], (NameRecord{u"Rate", u"0.5", std::nullopt}));
    // localSheetId 0 scopes the name to the first sheet, and its _xlfn. prefix is stripped.
    EXPECT_EQ(names[1], (NameRecord{u"Local", u"XOR(TRUE)", s.id}));
}

TEST(XlsxReader, SheetNamesAndMissingParts) {
    // rId1 is an absolute path from the package root. rId3 points at a part that is not in the
    // package.
    const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"/xl/worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Target=\"worksheets/two.xml\"/>"
        "<Relationship Id=\"rId3\" Target=\"worksheets/missing.xml\"/></Relationships>";
    auto workbook = [](const std::string& sheets) {
        return std::string("<workbook xmlns:r=\"") + test::XlsxRels + "\"><sheets>" + sheets +
               "</sheets></workbook>";
    };
    // The third sheet has an empty name and an unprefixed id attribute, and it still loads.
    auto wb = readXlsx(
        xlsxPackage("<sheetData><row><c><v>1</v></c></row></sheetData>",
                    {{"xl/workbook.xml",
                      workbook("<sheet name=\"Data\" r:id=\"rId1\"/><sheet "
                               "name=\"DATA\" r:id=\"rId2\"/><sheet name=\"\" id=\"rId2\"/>")},
                     {"xl/_rels/workbook.xml.rels", rels},
                     {"xl/worksheets/two.xml", test::sheetXml("")}}));
    ASSERT_EQ(wb->sheets().size(), 3u);
    EXPECT_EQ(wb->sheets()[0]->name, u"Data");
    // "DATA" clashes with "Data" regardless of case and is renamed.
    EXPECT_NE(wb->sheets()[1]->name, u"DATA");
    // The empty name becomes "Sheet".
    EXPECT_EQ(wb->sheets()[2]->name, u"Sheet");
    EXPECT_EQ(wb->getValue(*wb->sheets()[0], 0, 0), Value::number(1));
    EXPECT_FALSE(wb->canUndo());

    // A listed sheet whose relationship or part is missing refuses the whole file.
    for (const char* sheets : {"<sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId3\"/>",
                               "<sheet name=\"A\" r:id=\"rId9\"/>", "<sheet name=\"A\"/>"}) {
        EXPECT_EQ(failure(xlsxPackage("", {{"xl/workbook.xml", workbook(sheets)},
                                           {"xl/_rels/workbook.xml.rels", rels}})),
                  "The .xlsx file lists worksheets Cellora cannot find.")
            << sheets;
    }

    // A workbook part with no sheets still gives one empty sheet named "Sheet1".
    ZipWriter w;
    w.add("xl/workbook.xml", "<workbook/>");
    auto empty = readXlsx(w.finish());
    ASSERT_EQ(empty->sheets().size(), 1u);
    EXPECT_EQ(empty->sheets()[0]->name, u"Sheet1");
}

TEST(XlsxReader, TooManyElementsInAPart) {
    // Four and a half million bytes of empty elements, past the million a tree part may hold.
    std::string styles = "<styleSheet>";
    while (styles.size() < 4'500'000) styles += "<a/><a/><a/><a/><a/><a/><a/><a/><a/><a/>";
    styles += "</styleSheet>";
    EXPECT_EQ(failure(xlsxPackage("", {{"xl/styles.xml", styles}})),
              "The .xlsx file expands to too much data to open safely.");
}

// Random byte changes to a valid package: each read gives a workbook or one of the readers'
// messages, and no other exception.
TEST(XlsxReader, MutatedPackagesNeverCrash) {
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c "
        "r=\"B1\"><f>A1&amp;1</f></c><c r=\"C1\"><f t=\"array\" ref=\"C1:D2\">A1:B1*{1;2}</f>"
        "<v>0</v></c></row><row r=\"2\"><c "
        "r=\"D2\"><v>7</v></c></row></sheetData><mergeCells><mergeCell ref=\"A2:B3\"/></mergeCells>"
        "<conditionalFormatting sqref=\"A1:A4\"><cfRule type=\"cellIs\" dxfId=\"0\" "
        "operator=\"equal\"><formula>1</formula></cfRule></conditionalFormatting>";
    std::map<std::string, std::string> parts = {
        {"xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>"}, {"xl/styles.xml", Styles}};
    // A small linear congruential generator with a fixed seed, so every run makes the same
    // mutations.
    uint32_t seed = 99;
    auto rnd = [&] { return seed = seed * 1664525 + 1013904223; };
    // Mostly characters that matter to XML, so the mutations break markup rather than only text.
    const std::string alphabet = "<>/\"=&;#0123456789 abcdefrstvx:";
    auto known = [](const std::string& message) {
        return test::isZipReadMessage(message) ||
               message == "Not a valid .xlsx file (xl/workbook.xml is missing)." ||
               message == "Not a valid .xlsx file (shared strings part is missing)." ||
               message == "The .xlsx file lists worksheets Cellora cannot find.";
    };
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        // Mutate the XML (so parts still unpack) and, now and then, the archive bytes.
        std::string s = sheet;
        std::map<std::string, std::string> p = parts;
        for (int k = 0; k < 5; ++k) s[rnd() % s.size()] = alphabet[rnd() % alphabet.size()];
        std::string& st = p["xl/styles.xml"];
        for (int k = 0; k < 5; ++k) st[rnd() % st.size()] = alphabet[rnd() % alphabet.size()];
        std::string bytes = xlsxPackage(s, p);
        // Every third round also changes one byte of the archive itself, which is where zip read
        // messages come from.
        if (round % 3 == 0) bytes[rnd() % bytes.size()] = static_cast<char>(rnd());
        const std::string message = failure(bytes);
        if (message == "(no failure)") {
            ++opened;
        } else {
            EXPECT_TRUE(known(message)) << "round " << round << ": " << message;
        }
    }
    // More than 100 of the 400 mutated packages must still open, so the test is not passing only
    // through refusals.
    EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace cellora

namespace cellora {
namespace {

// Files from other programs open with the values and formulas they hold.
TEST(XlsxReader, FilesWrittenByOtherPrograms) {
    for (const char* file : {"gnumeric_basic.xlsx", "libreoffice_basic.xlsx"}) {
        // SCOPED_TRACE names the fixture in any failure inside the loop.
        SCOPED_TRACE(file);
        auto wb =
            readXlsx(readFileBytesForTest((std::string(CELLORA_FIXTURES "/xlsx/") + file).c_str()));
        const Sheet& s = *wb->sheets()[0];
        auto value = [&](int r, int c) { return wb->getValue(s, r, c); };
        EXPECT_EQ(value(2, 0), Value::text(u"Pear & \"Co\" <x>"));
        EXPECT_EQ(value(0, 4), Value::number(45352));
        EXPECT_EQ(value(0, 5), Value::logical(true));
        EXPECT_EQ(s.get(1, 4)->formula(), u"IF(B4>5,\"many\",\"few\")");
        EXPECT_EQ(value(1, 4), Value::text(u"many"));
        // Compared ignoring case, so either letter case of the function name passes.
        EXPECT_TRUE(equalsIgnoreCase(s.get(2, 4)->formula(), u"XLOOKUP(4,B2:B3,C2:C3)"));
        EXPECT_EQ(value(2, 4), Value::number(2.25));
        EXPECT_EQ(value(3, 4), Value::text(u"Apple-Pear & \"Co\" <x>"));
        EXPECT_EQ(value(1, 5), Value::error(ErrorCode::Div0));
        EXPECT_EQ(value(3, 3), Value::number(13.5));
        EXPECT_EQ(value(2, 5), Value::number(0.125));
    }
}

}  // namespace
}  // namespace cellora
