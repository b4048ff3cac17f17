/*
 * Tests for filling cells from seeds. seriesPredictor looks at a run of seed records, with null
 * for an empty seed, and returns a function giving the k-th value after the seeds. It returns
 * nothing when the seeds are only to be copied. fillFrom takes a source rectangle, a direction and
 * a count and reads the seeds from the source outwards. It writes predicted values, or copies with
 * formulas shifted and styles carried, clips at the sheet's edge and records one undo entry
 * labelled Fill.
 */
#include "tools/fill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// One seed run and the values expected to follow it.
struct SeriesCase {
    const char* name;
    std::vector<Value> seeds;
    // The first values the series continues with; empty when the seeds are only copied.
    std::vector<Value> next;
};

// Turns seeds into records and asks seriesPredictor for the first count values, passing a blank
// seed as a null pointer. recs is complete before any pointer is taken, so the pointers stay
// valid.
std::vector<std::string> predict(const std::vector<Value>& seeds, std::size_t count,
                                 bool* predicted) {
    std::vector<CellRecord> recs;
    for (const Value& v : seeds) recs.push_back(CellRecord::ofValue(v));
    std::vector<const CellRecord*> ptrs;
    for (std::size_t i = 0; i < recs.size(); ++i)
        ptrs.push_back(seeds[i].isBlank() ? nullptr : &recs[i]);
    auto p = seriesPredictor(ptrs);
    *predicted = p.has_value();
    std::vector<std::string> out;
    // Index 0 is the first value after the last seed.
    for (std::size_t k = 0; p && k < count; ++k) out.push_back(show((*p)(static_cast<int64_t>(k))));
    return out;
}

}  // namespace

// The step comes from the seeds, and day and month names wrap around. A name keeps the seed's case
// only when that is all capitals or all lower case; otherwise it follows the list's own form. A
// trailing digit run keeps its width, grows on carry and is counted exactly beyond what a 64-bit
// integer holds. A minus before it belongs to the prefix, yet a count below zero is written with
// one. Mixed kinds, patternless text, differing prefixes, names from two lists and an empty seed
// are copied.
TEST(FillSeries, DetectsAndContinuesPatterns) {
    const std::vector<SeriesCase> cases = {
        {"arithmetic", {num(1), num(3)}, {num(5), num(7), num(9)}},
        {"one number repeats", {num(1)}, {num(1), num(1), num(1)}},
        {"negative step", {num(10), num(7), num(4)}, {num(1), num(-2)}},
        {"weekly dates", {num(45292), num(45299)}, {num(45306), num(45313)}},
        {"day abbreviation", {txt(u"Mon")}, {txt(u"Tue"), txt(u"Wed")}},
        {"month in capitals", {txt(u"JANUARY")}, {txt(u"FEBRUARY")}},
        {"lower case wraps", {txt(u"sat")}, {txt(u"sun"), txt(u"mon")}},
        {"step of two", {txt(u"Sat"), txt(u"Mon")}, {txt(u"Wed"), txt(u"Fri"), txt(u"Sun")}},
        {"May is a full month name", {txt(u"May")}, {txt(u"June")}},
        {"December wraps", {txt(u"Dec")}, {txt(u"Jan")}},
        {"mixed case as listed", {txt(u"tUESDAY")}, {txt(u"Wednesday")}},
        {"trailing number", {txt(u"Item 9")}, {txt(u"Item 10"), txt(u"Item 11")}},
        {"leading zeros", {txt(u"Item 009")}, {txt(u"Item 010")}},
        {"short code", {txt(u"Q1")}, {txt(u"Q2"), txt(u"Q3")}},
        {"minus belongs to the prefix", {txt(u"x-1")}, {txt(u"x-2")}},
        {"falling below zero",
         {txt(u"Item 1"), txt(u"Item 0")},
         {txt(u"Item -1"), txt(u"Item -2")}},
        {"suffix kept", {txt(u"a1b"), txt(u"a3b")}, {txt(u"a5b"), txt(u"a7b")}},
        {"digits only", {txt(u"007")}, {txt(u"008")}},
        {"long digit run",
         {txt(u"SKU 12345678901234567890")},
         {txt(u"SKU 12345678901234567891"), txt(u"SKU 12345678901234567892")}},
        {"long run with a step",
         {txt(u"n100000000000000000000"), txt(u"n100000000000000000005")},
         {txt(u"n100000000000000000010")}},
        {"carry into a new digit", {txt(u"x999999999999")}, {txt(u"x1000000000000")}},
        {"long run counting down",
         {txt(u"A99999999999999999999"), txt(u"A99999999999999999998")},
         {txt(u"A99999999999999999997")}},
        {"number and text are copied", {num(1), txt(u"a")}, {}},
        {"logical is copied", {logical(true)}, {}},
        {"error is copied", {err(ErrorCode::NA)}, {}},
        {"text without a pattern", {txt(u"abc")}, {}},
        {"different prefixes", {txt(u"x1"), txt(u"y2")}, {}},
        {"names from two lists", {txt(u"Mon"), txt(u"March")}, {}},
        {"an empty seed", {num(1), blank, num(3)}, {}},
    };
    for (const auto& c : cases) {
        bool predicted = false;
        const auto got = predict(c.seeds, c.next.size(), &predicted);
        std::vector<std::string> want;
        for (const Value& v : c.next) want.push_back(show(v));
        EXPECT_EQ(predicted, !c.next.empty()) << c.name;
        EXPECT_EQ(got, want) << c.name;
    }
}

// Off a straight line, the seeds are continued by a least-squares line through positions 0 to 2.
// Centred on position 1 at the mean 7/3, position 3 gives 7/3 + 1.5 × 2 = 16/3.
TEST(FillSeries, TrendWhenSeedsAreNotOnALine) {
    std::vector<CellRecord> recs = {CellRecord::ofValue(num(1)), CellRecord::ofValue(num(2)),
                                    CellRecord::ofValue(num(4))};
    std::vector<const CellRecord*> ptrs = {&recs[0], &recs[1], &recs[2]};
    auto p = seriesPredictor(ptrs);
    ASSERT_TRUE(p);
    // Mean 7/3 and slope 1.5, continued from position 3.
    EXPECT_NEAR((*p)(0).asNumber(), 16.0 / 3, 1e-12);
    EXPECT_NEAR((*p)(1).asNumber(), 41.0 / 6, 1e-12);
}

// A formula seed gives no predictor, so a fill copies it instead.
TEST(FillSeries, FormulaSeedsAreNotASeries) {
    CellRecord f = CellRecord::ofFormula(u"1+1", num(2));
    std::vector<const CellRecord*> ptrs = {&f};
    EXPECT_FALSE(seriesPredictor(ptrs));
}

// Filling B1 down two returns B2:B3, the source excluded. The formula shifts one row per step and
// is recomputed, so B3 = A3 × 2 = 6, and the bold style follows.
TEST(Fill, FormulasMoveAndStylesTravelWithTheirSeed) {
    Book b;
    StyleRecord bold;
    bold.bold = true;
    const StyleId s = b.wb.styleIndex(bold);
    b.column(u"A1", {num(1), num(2), num(3)});
    b.formula(u"B1", u"A1*2", s);
    auto filled = fillFrom(b.wb, b.s, rect(u"B1"), FillDirection::Down, 2);
    ASSERT_TRUE(filled);
    EXPECT_EQ(*filled, rect(u"B2:B3"));
    EXPECT_EQ(b.formulaAt(u"B2"), "=A2*2");
    EXPECT_EQ(b.formulaAt(u"B3"), "=A3*2");
    EXPECT_EQ(b.at(u"B3"), num(6));
    EXPECT_EQ(b.cell(u"B3")->s, s);
}

// Filling up reads A6 then A5, a step of −1, so A4 gets 4 and A3 gets 3.
TEST(Fill, DirectionsTakeSeedsFromTheSourceOutwards) {
    Book b;
    b.set(u"A5", num(5));
    b.set(u"A6", num(6));
    EXPECT_EQ(fillFrom(b.wb, b.s, rect(u"A5:A6"), FillDirection::Up, 2), rect(u"A3:A4"));
    EXPECT_EQ(b.shown(u"A3", 2), (std::vector<std::string>{"3", "4"}));

    b.set(u"C1", txt(u"Mon"));
    b.set(u"D1", txt(u"Tue"));
    // Filling left reads the seeds from the right: Tue, Mon, so the step is -1.
    EXPECT_EQ(fillFrom(b.wb, b.s, rect(u"C1:D1"), FillDirection::Left, 5), rect(u"A1:B1"));
    // Only two columns lie left of C1, so the count of five is clipped to A1:B1, and Mon steps
    // back to Sun and then Sat.
    EXPECT_EQ(b.at(u"B1"), txt(u"Sun"));
    EXPECT_EQ(b.at(u"A1"), txt(u"Sat"));

    EXPECT_EQ(fillFrom(b.wb, b.s, rect(u"C1:D1"), FillDirection::Right, 2), rect(u"E1:F1"));
    EXPECT_EQ(b.at(u"E1"), txt(u"Wed"));
    EXPECT_EQ(b.at(u"F1"), txt(u"Thu"));
}

// Copy mode cycles the seeds without predicting, so 1, 3 continues 1, 3, 1.
TEST(Fill, CopyModeRepeatsTheSeeds) {
    Book b;
    b.column(u"A1", {num(1), num(3)});
    fillFrom(b.wb, b.s, rect(u"A1:A2"), FillDirection::Down, 3, FillMode::Copy);
    EXPECT_EQ(b.shown(u"A3", 3), (std::vector<std::string>{"1", "3", "1"}));
}

// The empty A2 breaks any series, so the seeds repeat. The empty seed's target A5 loses its whole
// record, red style included.
TEST(Fill, EmptySeedEmptiesItsTargetsStyleIncluded) {
    Book b;
    StyleRecord red;
    red.fill = u"#ff0000";
    const StyleId s = b.wb.styleIndex(red);
    b.set(u"A1", num(1));
    b.set(u"A3", num(3));
    for (auto a : {u"A4", u"A5", u"A6"}) b.set(a, txt(u"old"), s);
    fillFrom(b.wb, b.s, rect(u"A1:A3"), FillDirection::Down, 3);
    EXPECT_EQ(b.at(u"A4"), num(1));
    EXPECT_EQ(b.cell(u"A5"), nullptr);
    EXPECT_EQ(b.at(u"A6"), num(3));
}

// With no room past the edge, or a count of zero, fillFrom returns nothing and adds no undo entry.
TEST(Fill, NothingBeyondTheSheetsEdge) {
    Book b;
    const int32_t last = MaxRows - 1;
    b.wb.setValue(b.s, last, 0, num(1));
    EXPECT_FALSE(fillFrom(b.wb, b.s, Rect{last, 0, last, 0}, FillDirection::Down, 3));
    EXPECT_FALSE(fillFrom(b.wb, b.s, Rect{last, 0, last, 0}, FillDirection::Up, 0));
    EXPECT_FALSE(b.wb.canUndo());
    // A fill that would run past the edge stops at it.
    EXPECT_EQ(fillFrom(b.wb, b.s, Rect{last, 0, last, 0}, FillDirection::Right, MaxCols + 10),
              (Rect{last, 1, last, MaxCols - 1}));
    // The single seed 1 repeats up to the last column.
    EXPECT_EQ(b.wb.getValue(b.s, last, MaxCols - 1), num(1));
}

// The whole fill is one undo entry. It overwrites "keep me" in A4, so the dependent SUM becomes
// 1+2+3+4+5 = 15. One undo restores the dump and the earlier 3.
TEST(Fill, OneUndoEntryRestoresTheSheet) {
    Book b;
    b.column(u"A1", {num(1), num(2)});
    b.set(u"A4", txt(u"keep me"));
    b.formula(u"B1", u"SUM(A1:A5)");
    const auto before = b.dump();
    fillFrom(b.wb, b.s, rect(u"A1:A2"), FillDirection::Down, 3);
    EXPECT_EQ(b.shown(u"A3", 3), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(b.at(u"B1"), num(15));
    ASSERT_EQ(b.wb.undoStack().size(), 1u);
    EXPECT_EQ(b.wb.undoLabel(), u"Fill");
    b.wb.undo();
    EXPECT_EQ(b.dump(), before);
    EXPECT_EQ(b.at(u"B1"), num(3));
}
