// Delimited text: sniffing, splitting, typing of fields, limits, export of displayed text, and
// reading Cellora's own output back to the same fields.

#include "io/csv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "core/dates.h"
#include "format/number_format.h"
#include "io/file_error.h"
#include "io_test_util.h"

using namespace cellora;
using namespace cellora::test;

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Returns the FileReadError message, or "(no failure)" if reading succeeds, so the tests compare
// plain strings. Other exception types pass through.
std::string readFailure(std::string_view text) {
    try {
        readCsv(text);
    } catch (const FileReadError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Prints a tab as \t so that failure output stays readable.
std::string show(char c) {
    return c == '\t' ? "\\t" : std::string(1, c);
}

// Returns the style id for a record whose only setting is the number format.
StyleId styled(Workbook& wb, std::u16string_view fmt) {
    StyleRecord s;
    s.fmt = std::u16string(fmt);
    return wb.styleIndex(s);
}

}  // namespace

TEST(CsvSniff, PicksTheCommonestDelimiterOutsideQuotes) {
    // The candidates are comma, semicolon, tab and pipe, and the comma wins when none appear. A
    // leading UTF-8 BOM is skipped. A quote only opens a field at its start, so in "ab\"c;d;e,f"
    // the semicolons count 2 against 1 comma. The sixth line and anything past 4000 characters are
    // ignored, so the comma default wins those last cases.
    const std::pair<std::string, char> cases[] = {
        {"a;b;c\n1;2;3", ';'},
        {"a,b;c", ','},  // a tie goes to the comma
        {"abc\ndef", ','},
        {"a\tb\tc", '\t'},
        {"a|b|c,d", '|'},
        {"\xEF\xBB\xBF"
         "a;b",
         ';'},
        // Quoted text does not count, line breaks inside it included.
        {"\"1;5\",\"2;5\"\n\"3;1\",x", ','},
        {"x;y\n\"a,b,c,d\";e", ';'},
        {"\"multi\nline,,,,\";a;b\n1;2;3", ';'},
        // A quote inside a field is an ordinary character.
        {"ab\"c;d;e,f", ';'},
        // Only the first five lines and the first 4000 characters are looked at.
        {"a\nb\nc\nd\ne\nf;g;h", ','},
        {std::string(4000, 'x') + ";;", ','},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(show(sniffDelimiter(text)), show(expected)) << text;
    }
}

TEST(CsvParse, SplitsRowsAndFields) {
    // An escaped quote is doubled. A blank line is one empty field, and a final newline adds no
    // row. Text after a closing quote is appended ("ab"cd gives abcd). A lone CR ends a row. A
    // space before a quote makes that quote ordinary. An invalid byte becomes U+FFFD, and empty
    // input gives no rows.
    const std::pair<std::string, Rows> cases[] = {
        {R"("He said ""hi""",x)", {{u"He said \"hi\"", u"x"}}},
        {"\"line1\nline2\",b", {{u"line1\nline2", u"b"}}},
        {"a,b\r\n\r\nc", {{u"a", u"b"}, {u""}, {u"c"}}},
        {"a,b\n", {{u"a", u"b"}}},
        {"a,b,\n", {{u"a", u"b", u""}}},
        {"\"ab\"cd,e", {{u"abcd", u"e"}}},
        {"a\rb\r\nc", {{u"a"}, {u"b"}, {u"c"}}},
        {"5\"x,y", {{u"5\"x", u"y"}}},
        {" \"a\",b", {{u" \"a\"", u"b"}}},
        {"x,\"a\"\"\"", {{u"x", u"a\""}}},
        {"", {}},
        {"\n", {{u""}}},
        {",", {{u"", u""}}},
        {"\"\"", {{u""}}},
        {"\xEF\xBB\xBF"
         "a",
         {{u"a"}}},
        {"caf\xC3\xA9,\xFF", {{u"caf\u00e9", u"\uFFFD"}}},
        {"a,b\nc", {{u"a", u"b"}, {u"c"}}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseDelimited(text, ','), expected) << text;
    // With no delimiter given, it is sniffed, here as ';'.
    EXPECT_EQ(parseDelimited("a;b\n1;2"), (Rows{{u"a", u"b"}, {u"1", u"2"}}));
    // In "\"abc\"\"" the doubled quote is an escaped quote, so the field never closes.
    for (const char* text : {"a,\"b", "\"abc\"\"", "x\n\"open,\nstill open"}) {
        EXPECT_EQ(readFailure(text),
                  "The CSV file ends inside a quoted value (missing closing quote).")
            << text;
    }
}

TEST(CsvImport, TypesFieldsAndKeepsCodesAsText) {
    struct Case {
        std::string csv;  // one field, quoted where it holds a comma
        Value value;
        std::u16string fmt;  // empty: no number format
    };
    // Leading zeros and explicit signs on digits keep a code as text. Sixteen digits exceed the 15
    // significant digits kept, so they stay text, while fifteen digits become a number. A field
    // starting with '=' is text, never a formula.
    const Case cases[] = {
        {"007", Value::text(u"007"), u""},
        {"-01", Value::text(u"-01"), u""},
        {"+0012", Value::text(u"+0012"), u""},
        {"0", Value::number(0), u""},
        {"0.5", Value::number(0.5), u""},
        {"01/15/2024", Value::number(45306), u"m/d/yyyy"},
        {"09:30", Value::number(0.395833333333333333), u"h:mm"},
        {"2024-01-02", Value::number(45293), u"yyyy-mm-dd"},
        {"1234567890123456", Value::text(u"1234567890123456"), u""},
        {"-1234567890123456", Value::text(u"-1234567890123456"), u""},
        {"123456789012345", Value::number(123456789012345), u""},
        {"=SUM(A1:A2)", Value::text(u"=SUM(A1:A2)"), u""},
        {"12%", Value::number(0.12), u"0%"},
        {"TRUE", Value::logical(true), u""},
        {"#N/A", Value::error(ErrorCode::NA), u""},
        {"'007", Value::text(u"007"), u""},
        {"\"$1,234.50\"", Value::number(1234.5), u"\"$\"#,##0.00"},
        {"\"1,234\"", Value::number(1234), u"#,##0"},
        {"  42  ", Value::number(42), u""},
        {"hello", Value::text(u"hello"), u""},
    };
    for (const auto& c : cases) {
        auto wb = readCsv(c.csv);
        const CellRecord* cell = wb->sheets()[0]->get(0, 0);
        ASSERT_NE(cell, nullptr) << c.csv;
        EXPECT_EQ(cell->v, c.value) << c.csv << " read as " << u8(displayText(*wb, cell));
        EXPECT_EQ(u8(wb->styleOf(cell->s).fmt.value_or(u"")), u8(c.fmt)) << c.csv;
        EXPECT_FALSE(cell->hasFormula());
        // Importing leaves no undo history.
        EXPECT_FALSE(wb->canUndo());
    }
}

// A quoted field that is not kept as text is read as typed input reads it: its value and the
// number format the typing suggests.
TEST(CsvImport, FieldsReadAsTypedInput) {
    // readCsv resolves a yearless date against the real current date, so the expectation reads the
    // local clock the same way. localtime_r is the POSIX call.
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    // A date typed without a year falls in this year.
    const double fourthOfMarch = dateToSerial(now.tm_year + 1900, 3, 4);
    struct Case {
        const char16_t* field;
        Value value;
        const char16_t* fmt;
    };
    const Case cases[] = {
        {u"12%", Value::number(0.12), u"0%"},
        {u"-3.25%", Value::number(-0.0325), u"0.00%"},
        {u"$5", Value::number(5), u"\"$\"#,##0"},
        {u"($1,234)", Value::number(-1234), u"\"$\"#,##0"},
        {u"(5)", Value::number(-5), u""},
        {u"1e5", Value::number(100000), u""},
        {u"1/2/2024 10:30", Value::number(45293.4375), u"m/d/yyyy h:mm"},
        {u"10:30 pm", Value::number(0.9375), u"h:mm AM/PM"},
        {u"10:30:15", Value::number((10 * 3600 + 30 * 60 + 15) / 86400.0), u"h:mm:ss"},
        {u"3/4", Value::number(fourthOfMarch), u"d-mmm"},
        {u"2-Jan-2024", Value::number(45293), u"d-mmm-yy"},
        {u"Jan 2, 2024", Value::number(45293), u"d-mmm-yy"},
        {u"true", Value::logical(true), u""},
        {u"#div/0!", Value::error(ErrorCode::Div0), u""},
        {u"'x", Value::text(u"x"), u""},
        {u"   ", Value::text(u"   "), u""},
        {u"abc", Value::text(u"abc"), u""},
        {u"12,34", Value::text(u"12,34"), u""},
        {u"=", Value::text(u"="), u""},
        {u"1 000", Value::text(u"1 000"), u""},
    };
    for (const Case& c : cases) {
        // Wraps the field in quotes and doubles any quote inside it, so readCsv sees one quoted
        // field.
        std::u16string quotedField = u"\"";
        for (char16_t ch : std::u16string_view(c.field)) {
            quotedField += ch;
            if (ch == u'"') quotedField += ch;
        }
        quotedField += u"\"";
        auto wb = readCsv(u8(quotedField));
        const CellRecord* cell = wb->sheets()[0]->get(0, 0);
        ASSERT_NE(cell, nullptr) << u8(c.field);
        EXPECT_EQ(cell->v, c.value) << u8(c.field) << " read as " << u8(displayText(*wb, cell));
        EXPECT_EQ(u8(wb->styleOf(cell->s).fmt.value_or(u"")), u8(c.fmt)) << u8(c.field);
        EXPECT_FALSE(cell->hasFormula()) << u8(c.field);
    }
}

TEST(CsvImport, PlacesFieldsBySheetPosition) {
    // Empty fields make no cells, which leaves 3 records. The blank second line still counts as a
    // row, so x lands in row 2 and maxRow is 2.
    auto wb = readCsv("a,,c\r\n\r\n,x,\n");
    const Sheet& s = *wb->sheets()[0];
    EXPECT_EQ(s.cells.size(), 3u);
    EXPECT_EQ(s.get(0, 0)->v, Value::text(u"a"));
    EXPECT_EQ(s.get(0, 1), nullptr);
    EXPECT_EQ(s.get(0, 2)->v, Value::text(u"c"));
    EXPECT_EQ(s.get(2, 1)->v, Value::text(u"x"));
    EXPECT_EQ(s.maxRow, 2);
    EXPECT_EQ(s.name, u"Sheet1");
    EXPECT_EQ(readCsv("")->sheets()[0]->cells.size(), 0u);
}

TEST(CsvImport, Limits) {
    // Each of the 1048577 newlines ends a row, giving one row too many. 16384 commas make 16385
    // fields, one column too many.
    EXPECT_EQ(readFailure(std::string(1048577, '\n')),
              "The CSV file has 1,048,577 rows; Cellora supports at most 1,048,576.");
    EXPECT_EQ(readFailure(std::string(16384, ',')), "The CSV file has more than 16,384 columns.");
    // The row count is reported first, whatever comes earlier in the file.
    EXPECT_EQ(readFailure(std::string(16384, ',') + std::string(1048577, '\n')),
              "The CSV file has 1,048,577 rows; Cellora supports at most 1,048,576.");

    // 1048575 newlines plus "x" make exactly 1048576 rows, with x in the last one. 16383 commas
    // plus "x" fill exactly 16384 columns.
    auto tall = readCsv(std::string(1048575, '\n') + "x");
    EXPECT_EQ(tall->sheets()[0]->get(MaxRows - 1, 0)->v, Value::text(u"x"));
    auto wide = readCsv(std::string(16383, ',') + "x");
    EXPECT_EQ(wide->sheets()[0]->get(0, MaxCols - 1)->v, Value::text(u"x"));
}

TEST(CsvExport, WritesDisplayedTextFromA1) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    // An empty sheet writes nothing, not even the BOM. Otherwise the output starts with a UTF-8
    // BOM and ends each row with CRLF. Rows and columns run from A1 to the last used cell, so x at
    // row 1, column 2 gives ",,\r\n,,x\r\n".
    EXPECT_EQ(writeCsv(wb, s), "");
    wb.setValue(s, 1, 2, Value::text(u"x"));
    EXPECT_EQ(writeCsv(wb, s), "\xEF\xBB\xBF,,\r\n,,x\r\n");

    Workbook styledOnly;
    Sheet& t = *styledOnly.sheets()[0];
    StyleRecord bold;
    bold.bold = true;
    styledOnly.setStyle(t, 2, 3, styledOnly.styleIndex(bold));
    EXPECT_EQ(writeCsv(styledOnly, t), "");  // a style alone is no data
    styledOnly.setValue(t, 0, 1, Value::number(1));
    // The one value in column 1 sets the width to two columns, so a single row ",1" is written.
    EXPECT_EQ(writeCsv(styledOnly, t), "\xEF\xBB\xBF,1\r\n");
}

TEST(CsvExport, QuotesWhatWouldNotReadBack) {
    // A field is quoted when it has leading or trailing spaces, any delimiter candidate, a quote,
    // CR or LF. Quotes inside are doubled. Plain non-ASCII text is written as bare UTF-8.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"plain", "plain"},
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u" padded", "\" padded\""},
        {u"trail ", "\"trail \""},
        {u"1,5", "\"1,5\""},
        {u"a;b", "\"a;b\""},
        {u"a\tb", "\"a\tb\""},
        {u"a|b", "\"a|b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"line\nbreak", "\"line\nbreak\""},
        {u"cr\rhere", "\"cr\rhere\""},
        {u"in\"side", "\"in\"\"side\""},
    };
    for (const auto& [text, field] : cases) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        wb.setValue(s, 0, 0, Value::text(text));
        EXPECT_EQ(writeCsv(wb, s), "\xEF\xBB\xBF" + field + "\r\n") << u8(text);
    }
}

TEST(CsvExport, UsesNumberFormats) {
    struct Case {
        Value v;
        std::u16string fmt;  // empty: General
        std::string field;
    };
    // The displayed text is exported. "1,234.50" needs quotes because of its comma. The "*-" fill
    // gives no padding, and General shortens 1234567890123 to 1.23457E+12. Errors, booleans and
    // text ignore the number format.
    const Case cases[] = {
        {Value::number(1234.5), u"#,##0.00", "\"1,234.50\""},
        {Value::number(45306), u"m/d/yyyy", "1/15/2024"},
        {Value::number(0.125), u"0.0%", "12.5%"},
        {Value::number(-5), u"0.00;(0.00)", "(5.00)"},
        {Value::number(5), u"0*-", "5"},
        {Value::number(1234567890123.0), u"", "1.23457E+12"},
        {Value::logical(true), u"", "TRUE"},
        {Value::error(ErrorCode::Div0), u"0.00", "#DIV/0!"},
        {Value::text(u"007"), u"0.00", "007"},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        wb.putRaw(s, cellKeyOf(0, 0),
                  CellRecord::ofValue(c.v, c.fmt.empty() ? 0 : styled(wb, c.fmt)));
        EXPECT_EQ(writeCsv(wb, s), "\xEF\xBB\xBF" + c.field + "\r\n") << u8(c.fmt);
    }

    // Formulas give their value's displayed text; hidden rows are written like any other.
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.setCell(s, 0, 0, CellRecord::ofFormula(u"1/3"));
    wb.setValue(s, 1, 0, Value::number(2));
    s.rows.set(1, 0);
    // The formula's value 1/3 is written in General display form, 0.333333333, not at full
    // precision.
    EXPECT_EQ(writeCsv(wb, s),
              "\xEF\xBB\xBF"
              "0.333333333\r\n2\r\n");
}

// Cellora reads its own CSV back to the same fields, whichever delimiter candidates they hold.
TEST(CsvExport, ReadsBackToTheSameFields) {
    // Fields hold semicolons, pipes and tabs. The writer quotes them, so the sniffer on reading
    // must still pick the comma.
    const std::vector<std::vector<std::u16string>> grids[] = {
        {{u"a;b", u"1|2", u"x\ty"}, {u"\"q\"", u"", u" lead"}, {u"007", u"line\nbreak", u"plain"}},
        {{u"1;5"}, {u"2;5"}, {u"3;5"}},
        {{u"a;b;c", u"x"}, {u"1;2;3", u"y"}},
        {{u"a\tb\tc", u"x"}, {u"|||", u"y"}},
        {{u"a|b|c"}, {u"", u"x"}},
    };
    for (const auto& grid : grids) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        for (std::size_t r = 0; r < grid.size(); ++r) {
            for (std::size_t c = 0; c < grid[r].size(); ++c) {
                if (!grid[r][c].empty()) {
                    wb.setValue(s, static_cast<int32_t>(r), static_cast<int32_t>(c),
                                Value::text(grid[r][c]));
                }
            }
        }
        const std::string csv = writeCsv(wb, s);
        Rows expected;
        // The writer emits a full rectangle, so each expected row is padded with empty fields to
        // maxCol+1.
        const std::size_t width = s.maxCol + 1;
        for (const auto& row : grid) {
            expected.push_back(row);
            expected.back().resize(width);
        }
        EXPECT_EQ(parseDelimited(csv), expected) << csv;
        auto back = readCsv(csv);
        // Reading back and writing again must reproduce the same bytes.
        EXPECT_EQ(writeCsv(*back, *back->sheets()[0]), csv);
    }
}

// Random text gives a workbook or the quote message, never anything else.
TEST(CsvImport, FuzzedTextLoadsOrFailsWithAMessage) {
    // The alphabet includes the bytes of é and of the BOM, so partial UTF-8 sequences appear. The
    // fixed seed 99 makes the 3000 inputs of 0–119 characters repeatable.
    const char alphabet[] = {',', ';', '"', '\n', '\r',   'a',    '0',    '\t',   '|',    '=', '-',
                             '%', '$', '/', ':',  '\xC3', '\xA9', '\xEF', '\xBB', '\xBF', ' '};
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 120, ' ');
        for (char& ch : text) ch = alphabet[rng() % std::size(alphabet)];
        try {
            auto wb = readCsv(text);
            writeCsv(*wb, *wb->sheets()[0]);
        } catch (const FileReadError& e) {
            // An unclosed quote is the only read failure the test accepts; any other message stops
            // the test here.
            ASSERT_EQ(std::string(e.what()),
                      "The CSV file ends inside a quoted value (missing closing quote).");
        }
    }
}
