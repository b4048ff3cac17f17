// Text functions: (formula, cells, expected) tables per behaviour. Lengths and positions count
// UTF-16 code units, so a character outside the Basic Multilingual Plane counts as two.

#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// U+1F600, one character written as a surrogate pair.
#define GRIN u"\U0001F600"

// Ranges are read row by row, so A1:B2 gives a, b, 1, TRUE. A number becomes text with 15
// significant digits, and a blank cell adds nothing. The first error in reading order wins: #N/A
// in A2 comes before #DIV/0! in A3. When TEXTJOIN is given TRUE it drops the blank A2 and the
// literal "". When it is given FALSE, A2 becomes an empty piece, as in "x, , y, 2". The flag
// "maybe" does not convert to a logical, so it gives #VALUE!.
TEST(TextFunctions, ConcatAndTextjoinWalkRangesRowByRow) {
    const std::vector<Entry> grid = {txt(u"A1", u"a"), txt(u"B1", u"b"), num(u"A2", 1),
                                     logi(u"B2", true)};
    // A2 is left blank between two texts, so the FALSE case shows an empty piece.
    const std::vector<Entry> column = {txt(u"A1", u"x"), txt(u"A3", u"y"), num(u"A4", 2)};
    expectCases({
        {u"CONCAT(A1:B2)", grid, txt(u"ab1TRUE")},
        {u"CONCATENATE(B1:B2, A1)", grid, txt(u"bTRUEa")},
        {u"CONCAT(1/3)", {}, txt(u"0.333333333333333")},
        {u"CONCAT(TRUE, 1)", {}, txt(u"TRUE1")},
        {u"CONCAT(A1, A9, \"z\")", grid, txt(u"az")},
        {u"CONCAT(A1:A3)",
         {txt(u"A1", u"a"), err(u"A2", ErrorCode::NA), err(u"A3", ErrorCode::Div0)},
         err(ErrorCode::NA)},
        {u"CONCAT(\"a\", 1/0)", {}, err(ErrorCode::Div0)},
        {u"TEXTJOIN(\", \", TRUE, A1:A4)", column, txt(u"x, y, 2")},
        {u"TEXTJOIN(\", \", FALSE, A1:A4)", column, txt(u"x, , y, 2")},
        {u"TEXTJOIN(\"-\", TRUE, A1:A4, \"\", \"end\")", column, txt(u"x-y-2-end")},
        {u"TEXTJOIN(\"-\", \"maybe\", \"a\")", {}, err(ErrorCode::Value)},
        {u"TEXTJOIN(\"-\", TRUE, A1:A2)",
         {txt(u"A1", u"a"), err(u"A2", ErrorCode::Ref)},
         err(ErrorCode::Ref)},
    });
}

// GRIN is two code units, so "a" GRIN "b" has a length of 4. LEFT(…, 2) returns the whole pair,
// CODE returns only the first unit, 0xD83D, and FIND sees "b" at 3. Counts and starts are
// truncated: 0.9 gives 0, and MID(…, 2.7, 3.9) starts at 2 for 3 units, giving "bcd". A start
// below 1 or a negative count gives #VALUE!, while a start past the end gives "". In MID(1/0, "x",
// 1) the text error wins over the bad start. LEN(12.50) is 4 because the number reads as "12.5".
TEST(TextFunctions, PiecesOfTextCountCodeUnits) {
    expectCases({
        {u"LEFT(\"abc\", 5)", {}, txt(u"abc")},
        {u"LEFT(\"abc\")", {}, txt(u"a")},
        {u"LEFT(\"abc\", 0.9)", {}, txt(u"")},
        {u"LEFT(\"abc\", -1)", {}, err(ErrorCode::Value)},
        {u"RIGHT(\"abc\", 0.9)", {}, txt(u"")},
        {u"RIGHT(\"abc\", 2)", {}, txt(u"bc")},
        {u"RIGHT(\"abc\", 1E+300)", {}, txt(u"abc")},
        {u"MID(\"abc\", 4, 1)", {}, txt(u"")},
        {u"MID(\"abc\", 0, 1)", {}, err(ErrorCode::Value)},
        {u"MID(\"abcdef\", 2.7, 3.9)", {}, txt(u"bcd")},
        {u"MID(\"abc\", 1, -1)", {}, err(ErrorCode::Value)},
        {u"MID(1/0, \"x\", 1)", {}, err(ErrorCode::Div0)},
        {u"LEN(12.50)", {}, num(4)},
        {u"LEN(A1)", {}, num(0)},
        {u"LEN(\"a" GRIN "b\")", {}, num(4)},
        {u"LEFT(\"" GRIN "b\", 2)", {}, txt(GRIN)},
        {u"MID(\"a" GRIN "b\", 2, 2)", {}, txt(GRIN)},
        {u"RIGHT(\"a" GRIN "\", 2)", {}, txt(GRIN)},
        {u"CODE(\"" GRIN "\")", {}, num(0xD83D)},
        {u"FIND(\"b\", \"" GRIN "b\")", {}, num(3)},
        {u"REPLACE(\"" GRIN "x\", 3, 1, \"y\")", {}, txt(GRIN u"y")},
    });
}

// UPPER can lengthen the text, as ß becomes SS. PROPER capitalises a letter that follows a
// non-letter, so digits, apostrophes and hyphens start a word ("2Nd", "O'Neil"). A letter stored
// as a surrogate pair counts as one letter. TRIM collapses only spaces and leaves tabs. CLEAN
// drops codes 9 and 31 and keeps 32. EXACT is case-sensitive, and the number 1 compares equal to
// the text "1".
TEST(TextFunctions, CaseAndCleaning) {
    expectCases({
        {u"UPPER(\"straße\")", {}, txt(u"STRASSE")},
        {u"LOWER(\"ÀB\")", {}, txt(u"àb")},
        {u"PROPER(\"hello WORLD-wide\")", {}, txt(u"Hello World-Wide")},
        {u"PROPER(\"2nd o'neil\")", {}, txt(u"2Nd O'Neil")},
        {u"PROPER(\"élan vital\")", {}, txt(u"Élan Vital")},
        // U+10428 DESERET SMALL LETTER LONG I and its capital U+10400: one letter, two units.
        {u"PROPER(\"\U00010428\U00010428 x\")", {}, txt(u"\U00010400\U00010428 X")},
        {u"TRIM(\"  a   b  \")", {}, txt(u"a b")},
        {u"TRIM(\"\ta  b\t\")", {}, txt(u"\ta b\t")},
        {u"CLEAN(CHAR(9)&\"a\"&CHAR(31)&\"b\"&CHAR(32))", {}, txt(u"ab ")},
        {u"EXACT(\"a\", \"A\")", {}, logi(false)},
        {u"EXACT(1, \"1\")", {}, logi(true)},
    });
}

// The REPT count is floored, so 2.9 makes two copies. 16383 copies of "ab" (32766 units) pass,
// while 16384 copies (32768 units) give #VALUE!. Empty text stays "" for any count. CHAR accepts 1
// through 255 and truncates 65.9 to 65. VALUE reads thousands separators, percents and dates; the
// date text gives serial 45365, the same serial that the TEXT test formats. NUMBERVALUE removes
// spaces and a leading currency sign. With the default separators, "1 234,5" fails. T passes text
// through, turns a number into "", and keeps errors.
TEST(TextFunctions, ReptCharCodeValue) {
    expectCases({
        {u"REPT(\"ab\", 2.9)", {}, txt(u"abab")},
        {u"REPT(\"ab\", 16384)", {}, err(ErrorCode::Value)},
        {u"LEN(REPT(\"ab\", 16383))", {}, num(32766)},
        // The count is floored before the limit is checked.
        {u"LEN(REPT(\"ab\", 16383.9))", {}, num(32766)},
        {u"REPT(\"\", 1E+100)", {}, txt(u"")},
        {u"REPT(\"a\", -1)", {}, err(ErrorCode::Value)},
        {u"CHAR(65)", {}, txt(u"A")},
        {u"CHAR(65.9)", {}, txt(u"A")},
        {u"CHAR(233)", {}, txt(u"é")},
        {u"CHAR(256)", {}, err(ErrorCode::Value)},
        {u"CHAR(0)", {}, err(ErrorCode::Value)},
        {u"CODE(\"\")", {}, err(ErrorCode::Value)},
        {u"CODE(\"A\")", {}, num(65)},
        {u"VALUE(\"1,234\")", {}, num(1234)},
        {u"VALUE(\"12%\")", {}, num(0.12)},
        {u"VALUE(\"3/14/2024\")", {}, num(45365)},
        {u"VALUE(\"abc\")", {}, err(ErrorCode::Value)},
        {u"VALUE(TRUE)", {}, num(1)},
        {u"VALUE(A1)", {}, num(0)},
        {u"NUMBERVALUE(\" $1,234.5 \")", {}, num(1234.5)},
        {u"NUMBERVALUE(\"1 234,5\")", {}, err(ErrorCode::Value)},
        {u"NUMBERVALUE(\"1 234\", \",\", \".\")", {}, num(1234)},
        {u"T(\"a\")", {}, txt(u"a")},
        {u"T(1)", {}, txt(u"")},
        {u"T(#N/A)", {}, err(ErrorCode::NA)},
    });
}

// FIND is case-sensitive. SEARCH ignores case, also beyond ASCII (É finds é at 4), and takes ? and
// * as wildcards, with ~ escaping. A ~ with nothing after it matches itself. The 1-based start is
// truncated, so 2.5 becomes 2. An empty needle is found at the start itself. A start of 0, or one
// past the last character, gives #VALUE!.
TEST(TextFunctions, FindAndSearch) {
    expectCases({
        {u"FIND(\"b\", \"abcb\", 3)", {}, num(4)},
        {u"FIND(\"B\", \"abc\")", {}, err(ErrorCode::Value)},
        {u"FIND(\"\", \"abc\")", {}, num(1)},
        {u"FIND(\"\", \"abc\", 2.5)", {}, num(2)},
        {u"FIND(\"a\", \"abc\", 0)", {}, err(ErrorCode::Value)},
        {u"FIND(\"a\", \"abc\", 5)", {}, err(ErrorCode::Value)},
        {u"FIND(\"c\", \"abc\", 4)", {}, err(ErrorCode::Value)},
        {u"SEARCH(\"B\", \"abc\")", {}, num(2)},
        {u"SEARCH(\"a?c\", \"xxabc\")", {}, num(3)},
        {u"SEARCH(\"*\", \"abc\")", {}, num(1)},
        {u"SEARCH(\"b*d\", \"abcxd\")", {}, num(2)},
        {u"SEARCH(\"c\", \"abcabc\", 4)", {}, num(6)},
        {u"SEARCH(\"~*\", \"a*b\")", {}, num(2)},
        {u"SEARCH(\"x~\", \"ax~b\")", {}, num(2)},
        {u"SEARCH(\"É\", \"café\")", {}, num(4)},
        {u"SEARCH(\"z\", \"abc\")", {}, err(ErrorCode::Value)},
    });
}

// Without an instance, matches are replaced left to right without overlap, so "aaa" becomes "ba".
// With an instance, a match is counted at each position: "aa" occurs at 1 and at 2, so instance 2
// gives "a" + "b" = "ab". An instance of 1.2 rounds up to 2. An instance of 0, or one beyond the
// number of matches, leaves the text unchanged. Matching is case-sensitive. REPLACE appends when
// its start is past the end and truncates a start of 1.9 to 1, and a length of 0 inserts without
// removing anything.
TEST(TextFunctions, SubstituteAndReplace) {
    expectCases({
        {u"SUBSTITUTE(\"a-b-c\", \"-\", \"+\")", {}, txt(u"a+b+c")},
        {u"SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 2)", {}, txt(u"a-b+c")},
        {u"SUBSTITUTE(\"aaa\", \"aa\", \"b\")", {}, txt(u"ba")},
        {u"SUBSTITUTE(\"aaa\", \"aa\", \"b\", 2)", {}, txt(u"ab")},
        {u"SUBSTITUTE(\"a-b\", \"-\", \"+\", 0)", {}, txt(u"a-b")},
        {u"SUBSTITUTE(\"a-b\", \"-\", \"+\", 3)", {}, txt(u"a-b")},
        {u"SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 1.2)", {}, txt(u"a-b+c")},
        {u"SUBSTITUTE(\"abc\", \"\", \"x\")", {}, txt(u"abc")},
        // The instance is read only when there is something to replace.
        {u"SUBSTITUTE(\"abc\", \"\", \"x\", 1/0)", {}, txt(u"abc")},
        {u"SUBSTITUTE(\"abc\", \"b\", \"x\", 1/0)", {}, err(ErrorCode::Div0)},
        {u"SUBSTITUTE(\"ABC\", \"b\", \"x\")", {}, txt(u"ABC")},
        {u"REPLACE(\"abcdef\", 2, 3, \"X\")", {}, txt(u"aXef")},
        {u"REPLACE(\"abc\", 10, 1, \"X\")", {}, txt(u"abcX")},
        {u"REPLACE(\"abc\", 1.9, 0, \"X\")", {}, txt(u"Xabc")},
        {u"REPLACE(\"abc\", 0, 1, \"X\")", {}, err(ErrorCode::Value)},
        {u"REPLACE(\"abc\", 1, -1, \"X\")", {}, err(ErrorCode::Value)},
    });
}

// Numeric text such as "0.5" is formatted as a number. Other text passes through unchanged, or
// through a fourth section with @ when the format has one. An error in the value argument is
// returned as it is.
TEST(TextFunctions, TextFormatsThroughNumberFormats) {
    expectCases({
        {u"TEXT(0.5, \"0%\")", {}, txt(u"50%")},
        {u"TEXT(\"0.5\", \"0.00\")", {}, txt(u"0.50")},
        {u"TEXT(45365, \"yyyy-mm-dd\")", {}, txt(u"2024-03-14")},
        {u"TEXT(1234.5, \"#,##0.0\")", {}, txt(u"1,234.5")},
        {u"TEXT(\"abc\", \"0.00\")", {}, txt(u"abc")},
        {u"TEXT(\"abc\", \"0;0;0;(@)\")", {}, txt(u"(abc)")},
        {u"TEXT(5, \"*-0\")", {}, txt(u"5")},  // a fill is never repeated
        {u"TEXT(A1:A2, \"0.0\")", {num(u"A1", 1), num(u"A2", 2)}, err(ErrorCode::Value)},
        {u"TEXT(1/0, \"0\")", {}, err(ErrorCode::Div0)},
    });
}

}  // namespace
