/*
 * Tests for conditional formatting. A sheet holds an ordered list of CfRule, each with a type, a
 * rectangle, an optional operator and bounds, and an optional style. CfEngine::evaluate walks the
 * rules covering a cell and merges the parts of the matching styles into a CfResult, or returns
 * nothing when none matches. Rules judged against their whole range read RuleStats that the engine
 * caches per rule and recomputes when the workbook's data version moves. addRule, moveRule,
 * deleteRule and clearRules edit the list in undoable steps.
 */
#include "tools/conditional_format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/tools_harness.h"

using namespace cellora;
using namespace cellora::toolstest;

namespace {

// Both styles set the second field, which evaluate reports as the colour, and only BoldGreen sets
// the third, reported as bold; the engine test depends on this overlap.
const CfStyle Red{std::nullopt, u"#ff0000", std::nullopt, std::nullopt};
const CfStyle BoldGreen{std::nullopt, u"#00ff00", true, std::nullopt};

// A rule with only type, rectangle and style; operator and bounds stay unset.
CfRule rule(std::u16string_view type, std::u16string_view area, CfStyle style = Red) {
    CfRule r;
    r.type = type;
    r.rect = rect(area);
    r.style = style;
    return r;
}

// An empty operator or second bound is left unset, so the type's default operator applies and a
// missing bound stays missing.
CfRule withOp(CfRule r, std::u16string_view op, std::u16string_view v1,
              std::u16string_view v2 = {}) {
    if (!op.empty()) r.op = std::u16string(op);
    r.v1 = std::u16string(v1);
    if (!v2.empty()) r.v2 = std::u16string(v2);
    return r;
}

// Column A from row 1 holds `values`; the rule covers A1:A(n). Returns the 1-based rows that
// the rule marks.
std::vector<int> marked(const std::vector<Value>& values, CfRule r) {
    Book b;
    b.column(u"A1", values);
    // Each rule takes a fresh id from the workbook, which the engine's cached statistics follow.
    r.id = b.wb.takeRuleId();
    b.s.cf.push_back(r);
    CfEngine engine(b.wb);
    std::vector<int> out;
    for (int32_t row = 0; row < static_cast<int32_t>(values.size()); ++row) {
        // evaluate yields nothing for an unmatched cell; marked rows are reported counting from 1.
        if (engine.evaluate(b.s, row, 0)) out.push_back(row + 1);
    }
    return out;
}

}  // namespace

TEST(CfRules, EachTypeMarksItsCells) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        CfRule rule;
        std::vector<int> rows;
    };
    // Builds a top or bottom rule over A1:A10 for n items or, with percent set, n percent of the
    // numbers.
    auto top = [](double n, bool percent, bool bottom = false) {
        CfRule r = rule(bottom ? u"bottom" : u"top", u"A1:A10");
        r.n = n;
        if (percent) r.percent = true;
        return r;
    };
    // Builds an above or below average rule; equal includes the average itself, and sd moves the
    // threshold by that many standard deviations.
    auto avg = [](std::u16string_view type, bool equal, int sd = 0) {
        CfRule r = rule(type, u"A1:A10");
        if (equal) r.equal = true;
        if (sd) r.stdDev = sd;
        return r;
    };
    // five holds 1 to 5. Ten percent of five values still marks one item, forty percent marks two,
    // and a top rule with no n marks all five, as n defaults to ten.
    const std::vector<Value> five = {num(1), num(2), num(3), num(4), num(5)};
    // Text comparisons ignore case, text never orders against a number, and errors never match.
    // Duplicates skip blanks, compare text ignoring case and numbers by their shown digits, and
    // never pair "1" with 1. For 1, 2, 3, 6 the mean is 3 and the population deviation is √3.5 ≈
    // 1.87, so one deviation above needs more than 4.87 and one below less than 1.13. In a top 3,
    // ties at the cut are all marked.
    const std::vector<Case> cases = {
        {"greater than by default",
         {num(4), num(5), num(6)},
         withOp(rule(u"cell", u"A1:A3"), u"", u"5"),
         {3}},
        {"greater or equal",
         {num(4), num(5), num(6)},
         withOp(rule(u"cell", u"A1:A3"), u">=", u"5"),
         {2, 3}},
        {"less or equal",
         {num(4), num(5), num(6)},
         withOp(rule(u"cell", u"A1:A3"), u"<=", u"5"),
         {1, 2}},
        {"equal text ignores case",
         {txt(u"ABC"), txt(u"abd")},
         withOp(rule(u"cell", u"A1:A2"), u"=", u"abc"),
         {1}},
        {"quoted text bound",
         {txt(u"5"), num(5)},
         withOp(rule(u"cell", u"A1:A2"), u"=", u"\"5\""),
         {1}},
        {"a text is not greater than a number",
         {txt(u"9")},
         withOp(rule(u"cell", u"A1"), u">", u"5"),
         {}},
        {"not equal matches empty and other kinds",
         {num(5), blank, txt(u"x"), num(4)},
         withOp(rule(u"cell", u"A1:A4"), u"<>", u"5"),
         {2, 3, 4}},
        {"an empty cell matches nothing else",
         {blank},
         withOp(rule(u"cell", u"A1"), u"<", u"5"),
         {}},
        {"errors never match", {err(ErrorCode::NA)}, withOp(rule(u"cell", u"A1"), u"<>", u"5"), {}},
        {"logical bound",
         {logical(true), logical(false)},
         withOp(rule(u"cell", u"A1:A2"), u"=", u"true"),
         {1}},
        {"between orders its bounds",
         {num(0), num(1), num(5), num(10), num(11)},
         withOp(rule(u"cell", u"A1:A5"), u"between", u"10", u"1"),
         {2, 3, 4}},
        {"not between wants numbers",
         {num(0), num(5), num(11), txt(u"x")},
         withOp(rule(u"cell", u"A1:A4"), u"notbetween", u"1", u"10"),
         {1, 3}},
        {"between a missing bound", {num(5)}, withOp(rule(u"cell", u"A1"), u"between", u"1"), {}},
        {"date bound",
         {num(45292), num(45293)},
         withOp(rule(u"cell", u"A1:A2"), u"=", u"1/1/2024"),
         {1}},
        {"date bound ordering",
         {num(45291), num(45293)},
         withOp(rule(u"cell", u"A1:A2"), u">", u" 1/1/2024 "),
         {2}},
        {"time bound",
         {num(0.375), num(0.5)},
         withOp(rule(u"cell", u"A1:A2"), u"<", u"10:00"),
         {1}},
        {"formatted bound",
         {num(999), num(1001)},
         withOp(rule(u"cell", u"A1:A2"), u">=", u"1,000"),
         {2}},
        {"contains",
         {txt(u"Banana"), txt(u"ANT"), txt(u"pear"), blank},
         withOp(rule(u"text", u"A1:A4"), u"contains", u"an"),
         {1, 2}},
        {"does not contain skips empty cells",
         {txt(u"Banana"), txt(u"pear"), blank},
         withOp(rule(u"text", u"A1:A3"), u"notcontains", u"an"),
         {2}},
        {"begins with",
         {txt(u"Banana"), txt(u"cabana")},
         withOp(rule(u"text", u"A1:A2"), u"begins", u"BA"),
         {1}},
        {"ends with",
         {txt(u"Banana"), txt(u"bananas")},
         withOp(rule(u"text", u"A1:A2"), u"ends", u"ana"),
         {1}},
        {"text of a number",
         {num(12.5), num(3)},
         withOp(rule(u"text", u"A1:A2"), u"contains", u".5"),
         {1}},
        {"duplicates",
         {num(1), num(1), txt(u"1"), txt(u"a"), txt(u"A"), blank, blank},
         rule(u"dup", u"A1:A7"),
         {1, 2, 4, 5}},
        {"duplicates of a number by its shown digits",
         {num(0.1 + 0.2), num(0.3), num(0.31)},
         rule(u"dup", u"A1:A3"),
         {1, 2}},
        {"unique",
         {num(1), num(1), txt(u"1"), txt(u"a"), txt(u"A"), logical(true), blank},
         rule(u"unique", u"A1:A7"),
         {3, 6}},
        {"top 10 percent of five", five, top(10, true), {5}},
        {"top 3 with ties", {num(10), num(20), num(20), num(30)}, top(3, false), {2, 3, 4}},
        {"top of ten by default", five, rule(u"top", u"A1:A5"), {1, 2, 3, 4, 5}},
        {"bottom 2", five, top(2, false, true), {1, 2}},
        {"bottom 40 percent", five, top(40, true, true), {1, 2}},
        {"top ignores texts", {txt(u"z"), num(1)}, top(1, false), {2}},
        {"above average", {num(1), num(2), num(3), num(6)}, avg(u"above", false), {4}},
        {"above or equal", {num(1), num(2), num(3), num(6)}, avg(u"above", true), {3, 4}},
        {"below average", {num(1), num(2), num(3), num(6)}, avg(u"below", false), {1, 2}},
        {"one deviation above", {num(1), num(2), num(3), num(6)}, avg(u"above", false, 1), {4}},
        {"one deviation below", {num(1), num(2), num(3), num(6)}, avg(u"below", false, 1), {1}},
        {"formula on even rows",
         std::vector<Value>(6, blank),
         withOp(rule(u"formula", u"A1:A6"), u"", u"=MOD(ROW(),2)=0"),
         {2, 4, 6}},
        {"formula follows the cell",
         {num(1), num(5), num(2)},
         withOp(rule(u"formula", u"A1:A3"), u"", u"A1>1"),
         {2, 3}},
        {"formula giving a number",
         {num(0), num(3)},
         withOp(rule(u"formula", u"A1:A2"), u"", u"A1"),
         {2}},
        {"formula giving text or an error",
         {txt(u"x"), num(0)},
         withOp(rule(u"formula", u"A1:A2"), u"", u"1/A1"),
         {}},
        {"formula that does not parse", {num(1)}, withOp(rule(u"formula", u"A1"), u"", u"=1+"), {}},
        {"unknown type", {num(1)}, rule(u"icons", u"A1"), {}},
    };
    // Each case runs on a fresh book, so cached statistics never carry over; the case name labels
    // a failure.
    for (const auto& c : cases) EXPECT_EQ(marked(c.values, c.rule), c.rows) << c.name;
}

// A bound formula is relative to the rule's first cell, so on row 2 "=B1" reads B2. 5 > 1 and 5 >
// 4 match, while 5 > 9 does not.
TEST(CfRules, BoundFormulasFollowTheCell) {
    Book b;
    b.column(u"A1", {num(5), num(5), num(5)});
    b.column(u"B1", {num(1), num(9), num(4)});
    b.s.cf.push_back(withOp(rule(u"cell", u"A1:A3"), u">", u"=B1"));
    CfEngine engine(b.wb);
    EXPECT_TRUE(engine.evaluate(b.s, 0, 0));
    EXPECT_FALSE(engine.evaluate(b.s, 1, 0));
    EXPECT_TRUE(engine.evaluate(b.s, 2, 0));
}

// Each style part comes from the earliest matching rule. A1's 6 matches both rules, taking red
// from the first and bold from the second, while A2's 4 matches only the second.
TEST(CfEngine, EarliestRuleWinsEachPartAndStopEndsTheWalk) {
    Book b;
    b.column(u"A1", {num(6), num(4), num(1)});
    b.s.cf.push_back(withOp(rule(u"cell", u"A1:A10", Red), u">", u"5"));
    b.s.cf.push_back(withOp(rule(u"cell", u"A1:A10", BoldGreen), u">", u"3"));
    CfEngine engine(b.wb);
    EXPECT_EQ(engine.evaluate(b.s, 0, 0), (CfResult{{}, u"#ff0000", true, {}, {}}));
    EXPECT_EQ(engine.evaluate(b.s, 1, 0), (CfResult{{}, u"#00ff00", true, {}, {}}));
    EXPECT_EQ(engine.evaluate(b.s, 2, 0), std::nullopt);
    EXPECT_EQ(engine.evaluate(b.s, 0, 1), std::nullopt);  // outside both rectangles

    // With stop set, a match on the first rule ends the walk, so A1 loses the second rule's bold.
    // A2, which the first rule misses, is unaffected.
    b.s.cf[0].stop = true;
    EXPECT_EQ(engine.evaluate(b.s, 0, 0), (CfResult{{}, u"#ff0000", {}, {}, {}}));
    EXPECT_EQ(engine.evaluate(b.s, 1, 0), (CfResult{{}, u"#00ff00", true, {}, {}}));

    // A rule without a style still matches and still stops the walk.
    b.s.cf[0].style.reset();
    EXPECT_EQ(engine.evaluate(b.s, 0, 0), CfResult{});
}

// A scale maps a value's place between the range's minimum, middle and maximum to a blended
// colour. A scale without colours uses a two-colour default from low to high, and a range whose
// values are all equal gets the first colour.
TEST(CfEngine, ColourScalesAndBars) {
    Book b;
    b.column(u"A1", {num(0), num(50), num(100)});
    CfRule scale = rule(u"scale", u"A1:A3");
    scale.colors = std::vector<std::u16string>{u"#f8696b", u"#ffeb84", u"#63be7b"};
    b.s.cf.push_back(scale);
    b.column(u"B1", {num(-5), num(0), num(10), txt(u"x")});
    CfRule bar = rule(u"bar", u"B1:B4");
    b.s.cf.push_back(bar);
    b.column(u"C1", {num(1), num(3)});
    b.s.cf.push_back(rule(u"scale", u"C1:C2"));
    b.column(u"D1", {num(7), num(7)});
    b.s.cf.push_back(rule(u"scale", u"D1:D2"));
    // Ids 1 to 4 keep the four rules' cached statistics apart.
    for (std::size_t i = 0; i < b.s.cf.size(); ++i) b.s.cf[i].id = static_cast<int64_t>(i + 1);
    CfEngine engine(b.wb);
    auto fill = [&](int32_t r, int32_t c) {
        return engine.evaluate(b.s, r, c)->fill.value_or(u"");
    };
    EXPECT_EQ(fill(0, 0), u"#f8696b");
    EXPECT_EQ(fill(1, 0), u"#ffeb84");
    EXPECT_EQ(fill(2, 0), u"#63be7b");
    // applyRule scores one given value against the rule's range: 25 lies halfway from the minimum
    // 0 to the midpoint 50.
    const auto quarter = engine.applyRule(b.s, b.s.cf[0], 0, 0, num(25));
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->fill, u"#fcaa78");  // halfway between the first two colours
    EXPECT_EQ(fill(0, 2), u"#f8696b");     // the default pair
    EXPECT_EQ(fill(1, 2), u"#63be7b");
    EXPECT_EQ(fill(0, 3), u"#f8696b");  // every value equal
    // A bar's length is the value's share of the span from minimum to maximum, here −5 to 10. 0
    // gives 5/15 and 10 gives 1, while the minimum still gets 0.03 rather than zero.
    auto pct = [&](int32_t r) { return engine.evaluate(b.s, r, 1)->bar->pct; };
    EXPECT_DOUBLE_EQ(pct(0), 0.03);
    EXPECT_DOUBLE_EQ(pct(1), 1.0 / 3);
    EXPECT_DOUBLE_EQ(pct(2), 1);
    EXPECT_EQ(engine.evaluate(b.s, 0, 1)->bar->color, u"#638ec6");
    EXPECT_FALSE(engine.evaluate(b.s, 3, 1));  // texts get no bar
}

// statsFor returns the same cached object while the data version is unchanged and recomputes after
// an edit. With A3 changed to 1 the values are 1, 2, 1, so A1 and A3 become duplicates. The
// statistics become mean 4/3, median 1, minimum 1 and maximum 2.
TEST(CfEngine, StatisticsFollowDataChanges) {
    Book b;
    b.column(u"A1", {num(1), num(2), num(3)});
    b.s.cf.push_back(rule(u"dup", u"A1:A3"));
    b.s.cf.back().id = b.wb.takeRuleId();
    CfEngine engine(b.wb);
    EXPECT_FALSE(engine.evaluate(b.s, 0, 0));
    // Pointer equality shows the second call reuses the cached entry.
    const RuleStats* first = &engine.statsFor(b.s, b.s.cf[0]);
    EXPECT_EQ(&engine.statsFor(b.s, b.s.cf[0]), first);
    EXPECT_EQ(first->version, b.wb.dataVersion());

    b.wb.transact(u"Typing", [&] { b.wb.setValue(b.s, 2, 0, num(1)); });
    EXPECT_TRUE(engine.evaluate(b.s, 0, 0));
    EXPECT_TRUE(engine.evaluate(b.s, 2, 0));
    EXPECT_EQ(engine.statsFor(b.s, b.s.cf[0]).version, b.wb.dataVersion());

    const RuleStats& st = engine.statsFor(b.s, b.s.cf[0]);
    EXPECT_DOUBLE_EQ(st.avg, 4.0 / 3);
    EXPECT_DOUBLE_EQ(st.mid, 1);
    EXPECT_DOUBLE_EQ(st.min, 1);
    EXPECT_DOUBLE_EQ(st.max, 2);

    // A rule that no longer exists loses its statistics at the next computation.
    CfRule other = rule(u"above", u"A1:A3");
    other.id = b.wb.takeRuleId();
    b.s.cf.push_back(other);
    engine.statsFor(b.s, b.s.cf[1]);
    EXPECT_EQ(engine.cachedStats(), 2u);
    b.s.cf.erase(b.s.cf.begin());
    engine.pruneStats();
    EXPECT_EQ(engine.cachedStats(), 1u);
}

// For 1, 3, 4, 10 the median averages the middle two: (3 + 4) / 2 = 3.5. The deviation divides the
// squared distances from the mean 4.5 by the count: 45 / 4 = 11.25. A range with no numbers gives
// zeros.
TEST(CfEngine, MedianOfAnEvenCountAndNoNumbers) {
    Book b;
    b.column(u"A1", {num(4), num(1), num(3), num(10)});
    b.s.cf.push_back(rule(u"scale", u"A1:A4"));
    b.s.cf.push_back(rule(u"scale", u"B1:B4"));
    // The second rule needs an id of its own so its statistics are kept apart from the first's.
    b.s.cf[1].id = 1;
    CfEngine engine(b.wb);
    const RuleStats& st = engine.statsFor(b.s, b.s.cf[0]);
    EXPECT_DOUBLE_EQ(st.mid, 3.5);
    EXPECT_DOUBLE_EQ(st.sd, std::sqrt(11.25));
    const RuleStats& none = engine.statsFor(b.s, b.s.cf[1]);
    EXPECT_EQ(none.min, 0);
    EXPECT_EQ(none.max, 0);
    EXPECT_EQ(none.avg, 0);
}

// Bounds are read like typed input: separators, currency, percent, dates and times give numbers.
// Quotes mark text and keep its spaces, unquoted text is trimmed, logicals ignore case, and blank
// text gives nothing. A leading = evaluates a formula at the given cell, keeping an error as a
// value, and a formula that fails to parse gives nothing.
TEST(CfEngine, CriterionValues) {
    Book b;
    b.set(u"C1", num(7));
    struct Case {
        const char16_t* text;
        std::optional<Value> value;
    };
    const std::vector<Case> cases = {
        {u"1,000", num(1000)},     {u"$5", num(5)},          {u"50%", num(0.5)},
        {u"1/1/2024", num(45292)}, {u"12:00", num(0.5)},     {u"\"a b\"", txt(u"a b")},
        {u"\"", txt(u"\"")},       {u"true", logical(true)}, {u"False", logical(false)},
        {u"  abc ", txt(u"abc")},  {u"", std::nullopt},      {u"   ", std::nullopt},
        {u"=1+1", num(2)},         {u"=C1*2", num(14)},      {u"=1/0", err(ErrorCode::Div0)},
        {u"=1+", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = criterionValue(b.wb, b.s, 0, 0, c.text);
        EXPECT_EQ(got.has_value(), c.value.has_value()) << toUtf8(c.text);
        if (got && c.value) {
            // Values are compared through their shown form.
            EXPECT_EQ(show(*got), show(*c.value)) << toUtf8(c.text);
        }
    }
}

// Colours are mixed channel by channel, with fraction 0 giving the first colour and 1 the second.
// Halfway between 0 and 255 rounds 127.5 up to 80 hex, and an unreadable first colour counts as
// white.
TEST(CfEngine, BlendColor) {
    EXPECT_EQ(blendColor(u"#000000", u"#ffffff", 0.5), u"#808080");
    EXPECT_EQ(blendColor(u"#102030", u"#102030", 0.7), u"#102030");
    EXPECT_EQ(blendColor(u"#FF0000", u"#0000ff", 0), u"#ff0000");
    EXPECT_EQ(blendColor(u"red", u"#000000", 0), u"#ffffff");  // not a colour: white
    EXPECT_EQ(blendColor(u"#00000g", u"#000000", 1), u"#000000");
}

// addRule puts a rule at the front when its flag is true and at the end otherwise, and its label
// defaults to "Conditional formatting". After a, c and d the order is d, a, c.
TEST(CfRules, EditsTakeFreshIdsAndUndo) {
    Book b;
    const int64_t a = addRule(b.wb, b.s, rule(u"dup", u"A1:A5"), true);
    const int64_t c = addRule(b.wb, b.s, rule(u"scale", u"B1:B5"), false, u"Color scale");
    const int64_t d = addRule(b.wb, b.s, rule(u"top", u"C1:C5"), true);
    EXPECT_LT(a, c);
    EXPECT_LT(c, d);
    ASSERT_EQ(b.s.cf.size(), 3u);
    EXPECT_EQ(b.s.cf[0].id, d);
    EXPECT_EQ(b.s.cf[2].id, c);
    EXPECT_EQ(b.wb.undoLabel(), u"Conditional formatting");

    // Moving index 0 down one swaps d and a. A move from the last index has no neighbour and adds
    // no undo entry, so the label stays "Move rule".
    moveRule(b.wb, b.s, 0, 1);
    EXPECT_EQ(b.s.cf[1].id, d);
    moveRule(b.wb, b.s, 2, 1);  // no neighbour below: nothing happens
    EXPECT_EQ(b.wb.undoLabel(), u"Move rule");
    deleteRule(b.wb, b.s, 0);
    EXPECT_EQ(b.s.cf[0].id, d);
    // With a rectangle, clearRules removes only rules lying inside it; without one it removes them
    // all.
    clearRules(b.wb, b.s, rect(u"A1:B9"));  // only the scale lies inside
    ASSERT_EQ(b.s.cf.size(), 1u);
    EXPECT_EQ(b.s.cf[0].id, d);
    clearRules(b.wb, b.s);
    EXPECT_TRUE(b.s.cf.empty());

    const std::vector<std::u16string> labels = {u"Clear rules", u"Clear rules", u"Delete rule",
                                                u"Move rule"};
    // The four edits undo in reverse order, restoring d, a, c with their original ids.
    for (const auto& label : labels) {
        EXPECT_EQ(b.wb.undoLabel(), label);
        b.wb.undo();
    }
    ASSERT_EQ(b.s.cf.size(), 3u);
    EXPECT_EQ(b.s.cf[0].id, d);
    EXPECT_EQ(b.s.cf[1].id, a);
    EXPECT_EQ(b.s.cf[2].id, c);
}
