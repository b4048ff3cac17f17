/*
 * Tests how typed cell text becomes a cell. parseInput turns text into a value, an optional
 * formula and an optional suggested number format. setCellFromInput writes that result into a
 * sheet, and it adopts the suggested format only when the cell's format is General. editText gives
 * the text the editor shows, and typing it back must rebuild the same record. The show helper
 * flattens a ParsedInput into one string, so each expectation compares the value, formula and
 * format together.
 */
#include "input/input.h"

#include <gtest/gtest.h>

#include "core/coerce.h"
#include "core/dates.h"
#include "core/workbook.h"
#include "formula/parser.h"

using namespace cellora;

namespace {

// Builds "kind value", then appends " formula …" and " fmt …" when they are present. For example,
// "12%" yields "number 0.12 fmt 0%". The switch has no default, so a ValueKind not listed here
// leaves the first part empty.
std::string show(const ParsedInput& p) {
    std::string out;
    switch (p.v.kind()) {
        case ValueKind::Blank:
            out = "blank";
            break;
        case ValueKind::Number:
            out = "number " + toUtf8(numberText(p.v.asNumber()));
            break;
        case ValueKind::Text:
            out = "text \"" + toUtf8(p.v.asText()) + "\"";
            break;
        case ValueKind::Logical:
            out = p.v.asLogical() ? "TRUE" : "FALSE";
            break;
        case ValueKind::Error:
            out = toUtf8(errorText(p.v.asError()));
            break;
    }
    // The formula is stored without its leading '=', as the expected "blank formula SUM(A1:A3)"
    // shows.
    if (p.f) out += " formula " + toUtf8(*p.f);
    if (p.fmt) out += " fmt " + toUtf8(*p.fmt);
    return out;
}

}  // namespace

TEST(TypedInput, RecognisedShapes) {
    struct Case {
        const char16_t* text;
        std::string want;
    };
    const FixedNow clock(45365.75);  // 14 March 2024, 18:00: "3/4" is a day of 2024
    // Worked values: "10:30" is 10.5/24 = 0.4375, and "1/2/2024 10:30" is 45293 + 0.4375. "3/4"
    // gives 45355, which is ten days before the clock's 45365. A leading apostrophe forces text
    // and only the first one is dropped. "#foo" is no known error, so it stays text. Groups after
    // a comma must be three digits long, so "12,34" is text. "$-5" is text while "-$5" is a
    // number. "$5%" gets no format, and month 13 makes "13/4" text.
    const Case cases[] = {
        {u"", "blank"},
        {u"   ", "text \"   \""},
        {u"'=1+1", "text \"=1+1\""},
        {u"''x", "text \"'x\""},
        {u"=", "text \"=\""},
        {u"=SUM(A1:A3)", "blank formula SUM(A1:A3)"},
        {u"={1,2;3,4}", "blank formula {1,2;3,4}"},
        {u"true", "TRUE"},
        {u" FALSE ", "FALSE"},
        {u"#n/a", "#N/A"},
        {u"#foo", "text \"#foo\""},
        {u"12%", "number 0.12 fmt 0%"},
        {u"-3.25%", "number -0.0325 fmt 0.00%"},
        {u"12.5 %", "number 0.125 fmt 0.0%"},
        {u"1,2%", "text \"1,2%\""},
        {u"$5", "number 5 fmt \"$\"#,##0"},
        {u"-$5", "number -5 fmt \"$\"#,##0"},
        {u"$1,234.50", "number 1234.5 fmt \"$\"#,##0.00"},
        {u"($1,234)", "number -1234 fmt \"$\"#,##0"},
        {u"$-5", "text \"$-5\""},
        {u"$5%", "number 0.05"},
        {u"1,234", "number 1234 fmt #,##0"},
        {u"1,234.50", "number 1234.5 fmt #,##0.00"},
        {u"(1,234)", "number -1234 fmt #,##0"},
        {u"12,34", "text \"12,34\""},
        {u"1 000", "text \"1 000\""},
        {u"(5)", "number -5"},
        {u"1e5", "number 100000"},
        {u"  42  ", "number 42"},
        {u"1/2/2024", "number 45293 fmt m/d/yyyy"},
        {u"2024-01-02", "number 45293 fmt yyyy-mm-dd"},
        {u"2-Jan-2024", "number 45293 fmt d-mmm-yy"},
        {u"Jan 2, 2024", "number 45293 fmt d-mmm-yy"},
        {u"1/2/2024 10:30", "number 45293.4375 fmt m/d/yyyy h:mm"},
        {u"10:30", "number 0.4375 fmt h:mm"},
        {u"10:30 pm", "number 0.9375 fmt h:mm AM/PM"},
        {u"10:30:15",
         "number " + toUtf8(numberText((10 * 3600 + 30 * 60 + 15) / 86400.0)) + " fmt h:mm:ss"},
        {u"3/4", "number 45355 fmt d-mmm"},
        {u"1/2", "number 45293 fmt d-mmm"},
        {u"13/4", "text \"13/4\""},
        {u"1 1/2", "text \"1 1/2\""},
        {u"1/2/2024 25:00", "text \"1/2/2024 25:00\""},
        {u"hello", "text \"hello\""},
    };
    // Passing std::nullopt means there is no existing cell format. The streamed input names the
    // failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(show(parseInput(c.text, std::nullopt)), c.want) << toUtf8(c.text);
    }
}

// Under the "@" format, numbers and formulas stay text. A leading apostrophe is still removed, so
// "'x" is stored as "x".
TEST(TypedInput, TextFormatKeepsEverythingAsText) {
    EXPECT_EQ(show(parseInput(u"123", u"@")), "text \"123\"");
    EXPECT_EQ(show(parseInput(u"=A1", u"@")), "text \"=A1\"");
    EXPECT_EQ(show(parseInput(u"'x", u"@")), "text \"x\"");
}

TEST(TypedInput, SetCellAdoptsSuggestedFormatsOnlyOverGeneral) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    setCellFromInput(wb, s, 0, 0, u"12%");
    EXPECT_EQ(s.get(0, 0)->v, Value::number(0.12));
    EXPECT_EQ(wb.styleOf(s.get(0, 0)->s).fmt, u"0%");

    StylePatch twoPlaces;
    twoPlaces.set.fmt = u"0.00";
    // patchStyle derives a style from style 0 with only fmt changed. setStyle puts it on row 1,
    // column 0 before anything is typed there.
    wb.setStyle(s, 1, 0, wb.patchStyle(0, twoPlaces));
    setCellFromInput(wb, s, 1, 0, u"50%");
    EXPECT_EQ(s.get(1, 0)->v, Value::number(0.5));
    EXPECT_EQ(wb.styleOf(s.get(1, 0)->s).fmt, u"0.00");  // the user's choice stays

    // The record in row 1 survives with a blank value because it carries a style. Row 2 had no
    // record, so clearing it creates none.
    setCellFromInput(wb, s, 1, 0, u"");  // clears the value, keeps the style
    ASSERT_NE(s.get(1, 0), nullptr);
    EXPECT_TRUE(s.get(1, 0)->v.isBlank());
    setCellFromInput(wb, s, 2, 0, u"");  // nothing to clear
    EXPECT_EQ(s.get(2, 0), nullptr);

    setCellFromInput(wb, s, 3, 0, u"=A1*2");
    // A1 holds 0.12 from the first step, so A1*2 evaluates at once to 0.24.
    EXPECT_EQ(s.get(3, 0)->v, Value::number(0.24));
    // "=1+" does not parse. The throw leaves the earlier formula in place.
    EXPECT_THROW(setCellFromInput(wb, s, 3, 0, u"=1+"), FormulaInputError);
    EXPECT_EQ(s.get(3, 0)->formula(), u"A1*2");  // untouched after the refusal
}

// Whatever a cell holds, its edit text typed back gives the same record.
TEST(TypedInput, EditTextRoundTrips) {
    // Each case holds a record as stored, plus the text the editor is expected to show for it.
    struct Case {
        Value v;
        const char16_t* formula;
        const char16_t* fmt;
        const char16_t* editText;  // what the editor shows; nullptr to skip the check
    };
    // Numbers edit to 15 significant digits. A date with a fraction shows its time. An AM/PM
    // format still edits in 24-hour form. A time-only format over 1.5 edits as a full date,
    // because the value has a day part. Values outside the date range (-5, 2958466) edit as plain
    // numbers. Percent formats edit as percents unless the value is tiny. Grouping is dropped.
    // Text that would type as something else gets an apostrophe.
    const Case cases[] = {
        {Value::number(1.0 / 3), nullptr, nullptr, u"0.333333333333333"},
        {Value::number(45365), nullptr, u"m/d/yyyy", u"3/14/2024"},
        {Value::number(45365.75), nullptr, u"m/d/yyyy", u"3/14/2024 18:00:00"},
        {Value::number(0.75), nullptr, u"h:mm:ss AM/PM", u"18:00:00"},
        {Value::number(1.5), nullptr, u"h:mm", u"1/1/1900 12:00:00"},
        {Value::number(-5), nullptr, u"m/d/yyyy", u"-5"},
        {Value::number(2958466), nullptr, u"m/d/yyyy", u"2958466"},
        {Value::number(0.125), nullptr, u"0%", u"12.5%"},
        {Value::number(1e-9), nullptr, u"0.00%", u"1E-09"},
        {Value::number(1234.5), nullptr, u"#,##0.00", u"1234.5"},
        {Value(), u"SUM(A1:A2)", nullptr, u"=SUM(A1:A2)"},
        {Value::logical(true), nullptr, nullptr, u"TRUE"},
        {Value::error(ErrorCode::NA), nullptr, nullptr, u"#N/A"},
        {Value::text(u"123"), nullptr, nullptr, u"'123"},
        {Value::text(u"TRUE"), nullptr, nullptr, u"'TRUE"},
        {Value::text(u"1/2/2024"), nullptr, nullptr, u"'1/2/2024"},
        {Value::text(u"=x"), nullptr, nullptr, u"'=x"},
        {Value::text(u"'q"), nullptr, nullptr, u"''q"},
        {Value::text(u"plain words"), nullptr, nullptr, u"plain words"},
        {Value::text(u"  "), nullptr, nullptr, u"  "},
        {Value::text(u"007"), nullptr, u"@", u"'007"},
    };
    for (const auto& c : cases) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        StyleId style = 0;
        if (c.fmt) {
            StylePatch p;
            p.set.fmt = c.fmt;
            style = wb.patchStyle(0, p);
        }
        // putRaw stores the record directly without parsing, so the cell holds exactly c.v, the
        // formula and the style.
        CellRecord rec{c.v, c.formula ? FormulaRef::make(c.formula) : FormulaRef(), style};
        wb.putRaw(s, cellKeyOf(0, 0), rec);
        const std::u16string text = editText(s.get(0, 0), wb.styleOf(style));
        if (c.editText) {
            EXPECT_EQ(text, c.editText) << toUtf8(text);
        }
        // The text goes back through the ordinary typing path. Because the style was not General,
        // no suggested format replaces it, which the style check below relies on.
        setCellFromInput(wb, s, 0, 0, text);
        const CellRecord* back = s.get(0, 0);
        ASSERT_NE(back, nullptr) << toUtf8(text);
        EXPECT_EQ(back->formula(), rec.formula()) << toUtf8(text);
        if (!c.formula) {
            // Numbers edit with 15 significant digits, as they are shown everywhere else.
            const Value want =
                rec.v.isNumber() ? Value::number(roundToSignificant(rec.v.asNumber())) : rec.v;
            EXPECT_EQ(back->v, want) << toUtf8(text);
        }
        EXPECT_EQ(back->s, style) << toUtf8(text);
    }
}
