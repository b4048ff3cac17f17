#pragma once
// Find and replace over the stored cells of a sheet or of the whole workbook. A cell is searched
// by the text the user sees (its displayed text), or with formulas looked in by "=" and its
// formula text. "*" and "?" are wildcards unless the whole cell must match; there is no escape
// for a literal one. Only stored cells are visited, never the empty area.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

class Workbook;
class Sheet;
struct CellRecord;

struct FindOptions {
    std::u16string what;
    bool matchCase = false;
    bool wholeCell = false;
    bool inFormulas = false;
    bool allSheets = false;
    bool byRows = true;
};

struct FindMatch {
    const Sheet* sheet = nullptr;
    int32_t r = 0, c = 0;
    friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

// The text a search looks at: "=" and the formula with `inFormulas` for a formula cell, the
// displayed text otherwise.
std::u16string searchText(const Workbook& wb, const CellRecord& cell, bool inFormulas);

// The search text prepared once: folded to lower case unless case matters, and split into its
// literal runs when it is a pattern.
class FindMatcher {
  public:
    explicit FindMatcher(const FindOptions& options);
    bool matches(std::u16string_view text) const;

  private:
    bool foldedMatches(std::u16string_view text) const;

    std::u16string what_;
    bool matchCase_;
    bool wholeCell_;
    bool pattern_ = false;
};

bool cellMatches(const Workbook& wb, const CellRecord& cell, const FindOptions& options);

// Every stored cell holding a value or a formula that matches, by row then column (or column
// then row), sheet after sheet in workbook order with `allSheets`, else on `active` alone.
std::vector<FindMatch> findAll(const Workbook& wb, const Sheet& active, const FindOptions& options);

// Orders positions exactly as findAll does.
int64_t findOrderKey(int32_t sheetIndex, int32_t r, int32_t c, bool byRows);

// Replaces every occurrence of the search text (taken character for character, case folded
// unless it matters; with `wholeCell` only the whole text) in the cell's edit text: "=" and the
// formula for a formula cell, the text typed to make the cell otherwise, so that a replacement
// changes only what was searched, never digits a format hides. The result is typed back into the
// cell. False when the cell is missing, holds no occurrence, or the result is a formula that does
// not read; the cell is then unchanged. Callers open the transaction.
bool replaceInCell(Workbook& wb, Sheet& sheet, int32_t r, int32_t c, const FindOptions& options,
                   std::u16string_view replacement);

}  // namespace cellora
