#pragma once
// Conditional formatting: a sheet's ordered rules and the engine that tells the grid, one cell at
// a time, which text colour, fill, weight, slant or data bar they give it.
//
// Rules whose verdict depends on their whole area (duplicates, top and bottom, averages, colour
// scales, data bars) read statistics computed once per rule and kept until the workbook's data
// changes, so painting a screen costs a lookup per visible cell, not a walk of the area.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sheet_records.h"
#include "core/value.h"

namespace cellora {

class Workbook;
class Sheet;

struct CfBar {
    double pct = 0;  // the bar's length, a fraction 0.03 to 1 of the cell's width
    std::u16string color;
    friend bool operator==(const CfBar&, const CfBar&) = default;
};

// What the rules give one cell; a part is absent when no rule gave it.
struct CfResult {
    std::optional<std::u16string> color, fill;
    std::optional<bool> bold, italic;
    std::optional<CfBar> bar;
    friend bool operator==(const CfResult&, const CfResult&) = default;
};

// How often each value occurs in a duplicates or unique rule's area. Values are told apart by
// kind and by the lower-cased text of the value, so the number 1 and the text "1" differ while
// "a" and "A" are the same. Numbers and texts sit in one open-addressing table whose keys are
// kept end to end in one buffer: filling it for 100,000 cells allocates a handful of times.
class ValueCounts {
  public:
    // Room for this many distinct values without growing.
    void reserve(std::size_t values);
    void add(const Value& v);
    int64_t count(const Value& v) const;

  private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t offset = 0, length = 0;  // of the key in keys_
        uint32_t count = 0;               // 0 for an empty slot
    };
    static void keyOf(const Value& v, std::u16string& key);
    static uint32_t hashOf(std::u16string_view key);
    std::size_t slotFor(std::u16string_view key, uint32_t hash) const;
    void rehash(std::size_t slots);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::u16string keys_;
    std::u16string scratch_;
    int64_t logicals_[2] = {0, 0};
    int64_t errors_[ErrorCount] = {};
};

// Statistics of one rule's area. With no numbers, min, max, mid, avg and sd are 0.
struct RuleStats {
    // The workbook's dataVersion when computed, and the area and type of rule they serve.
    uint64_t version = 0;
    Rect rect;
    std::u16string type;
    // mid is the median, sd the population standard deviation.
    double min = 0, max = 0, mid = 0, avg = 0, sd = 0;
    std::vector<double> sorted;  // the numbers ascending; kept for top and bottom rules only
    ValueCounts counts;          // for duplicates and unique rules only
};

class CfEngine {
  public:
    explicit CfEngine(const Workbook& wb) : wb_(wb) {}

    // The combined format of a cell: for each part the earliest matching rule wins; a matching
    // rule with `stop` ends the walk.
    std::optional<CfResult> evaluate(const Sheet& sheet, int32_t row, int32_t col);
    // One rule's verdict for one cell holding `value`.
    std::optional<CfResult> applyRule(const Sheet& sheet, const CfRule& rule, int32_t row,
                                      int32_t col, const Value& value);
    const RuleStats& statsFor(const Sheet& sheet, const CfRule& rule);
    // Drops the statistics of rules that no longer exist on any sheet.
    void pruneStats();
    std::size_t cachedStats() const noexcept { return stats_.size(); }

  private:
    const Workbook& wb_;
    std::unordered_map<int64_t, RuleStats> stats_;
};

// The value of a bound typed into a rule, for the cell (row, col): a number (dates and times
// included), a quoted text, TRUE or FALSE, the text itself, or with a leading "=" the formula's
// result. Nothing for an empty text or a formula that does not parse.
std::optional<Value> criterionValue(const Workbook& wb, const Sheet& sheet, int32_t row,
                                    int32_t col, std::u16string_view text);

// Each channel a + (b - a) * t, rounded; a colour that is not "#" and six hex digits is white.
std::u16string blendColor(std::u16string_view a, std::u16string_view b, double t);

// Rule list edits, each one transaction recording the whole state. A new rule gets a fresh id
// from the workbook. The dialog puts its rules first; the quick scales and bars go last.
int64_t addRule(Workbook& wb, Sheet& sheet, CfRule rule, bool first,
                std::u16string_view label = u"Conditional formatting");
void deleteRule(Workbook& wb, Sheet& sheet, std::size_t index);
// Swaps the rule with its neighbour above (delta -1) or below (delta 1), when there is one.
void moveRule(Workbook& wb, Sheet& sheet, std::size_t index, int delta);
// Removes every rule, or with `within` the rules whose area lies wholly inside it.
void clearRules(Workbook& wb, Sheet& sheet, std::optional<Rect> within = std::nullopt);

}  // namespace cellora
