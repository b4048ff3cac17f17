/*
 * Finds and replaces text in cells. FindMatcher folds the search text once and, when it holds a
 * wildcard outside whole-cell mode, wraps it in stars for globWhole; matches then folds each
 * searched text the same way. findAll runs one matcher over the stored cells of one sheet or of
 * all, and findOrderKey gives its order as a number. replaceInCell works on a cell's edit text
 * rather than its displayed text and types the result back through the input path, which may
 * reject a formula.
 */
#include "tools/find.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/text.h"
#include "core/workbook.h"
#include "format/number_format.h"
#include "formula/parser.h"
#include "input/input.h"

namespace cellora {

namespace {

// Lower case; plain ASCII without the case tables, as most cells are.
std::u16string fold(std::u16string_view s) {
    // Non-ASCII text goes through the full case tables; ASCII maps A to Z by adding 32, which
    // keeps every length.
    if (!isAscii(s)) return toLower(s);
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    }
    return out;
}

// "*" any run, "?" one character, against the whole text, backtracking to the last star:
// linear without stars, at worst the text's length times the pattern's.
bool globWhole(std::u16string_view p, std::u16string_view t) {
    // star remembers the last "*" seen and mark the text position it has swallowed up to; on a
    // mismatch the star takes one more character. Example: "a*c" against "abc": the star first
    // takes nothing, "c" fails on "b", then the star takes "b" and "c" matches the last character.
    std::size_t i = 0, j = 0, star = std::u16string_view::npos, mark = 0;
    while (j < t.size()) {
        if (i < p.size() && (p[i] == u'?' || p[i] == t[j])) {
            ++i, ++j;
        } else if (i < p.size() && p[i] == u'*') {
            star = i++;
            mark = j;
        } else if (star != std::u16string_view::npos) {
            i = star + 1;
            j = ++mark;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i] == u'*') ++i;
    return i == p.size();
}

// A record with only a style holds neither and is skipped.
bool holdsSomething(const CellRecord& cell) {
    return cell.hasFormula() || !cell.v.isBlank();
}

}  // namespace

std::u16string searchText(const Workbook& wb, const CellRecord& cell, bool inFormulas) {
    if (inFormulas && cell.hasFormula()) return u"=" + std::u16string(cell.formula());
    return displayText(wb, &cell);
}

FindMatcher::FindMatcher(const FindOptions& options)
    : what_(options.matchCase ? options.what : fold(options.what)),
      matchCase_(options.matchCase),
      wholeCell_(options.wholeCell) {
    // With wholeCell, "*" and "?" are compared as plain characters.
    pattern_ = !wholeCell_ && what_.find_first_of(u"*?") != std::u16string::npos;
    // A pattern may match anywhere in the text.
    if (pattern_) what_ = u"*" + what_ + u"*";
}

bool FindMatcher::foldedMatches(std::u16string_view text) const {
    // The text must already be folded when case does not matter; an empty search text is found by
    // find in every text.
    if (wholeCell_) return text == what_;
    if (pattern_) return globWhole(what_, text);
    return text.find(what_) != std::u16string_view::npos;
}

bool FindMatcher::matches(std::u16string_view text) const {
    if (matchCase_) return foldedMatches(text);
    return foldedMatches(fold(text));
}

// Builds a new matcher on each call, where findAll prepares one for all its cells.
bool cellMatches(const Workbook& wb, const CellRecord& cell, const FindOptions& options) {
    return FindMatcher(options).matches(searchText(wb, cell, options.inFormulas));
}

std::vector<FindMatch> findAll(const Workbook& wb, const Sheet& active,
                               const FindOptions& options) {
    const FindMatcher matcher(options);
    std::vector<FindMatch> out;
    const auto searchSheet = [&](const Sheet& sheet) {
        // Only this sheet's matches are sorted, so the sheets stay in workbook order.
        const std::size_t first = out.size();
        sheet.cells.forEach([&](int32_t r, int32_t c, const CellRecord& cell) {
            if (holdsSomething(cell) && matcher.matches(searchText(wb, cell, options.inFormulas)))
                out.push_back({&sheet, r, c});
        });
        // The store walks column by column, rows rising: already the by-columns order.
        if (options.byRows) {
            std::sort(out.begin() + std::ptrdiff_t(first), out.end(),
                      [](const FindMatch& a, const FindMatch& b) {
                          return a.r != b.r ? a.r < b.r : a.c < b.c;
                      });
        }
    };
    if (options.allSheets) {
        for (const Sheet* sheet : wb.sheets()) searchSheet(*sheet);
    } else {
        searchSheet(active);
    }
    return out;
}

int64_t findOrderKey(int32_t sheetIndex, int32_t r, int32_t c, bool byRows) {
    // Example: sheet 1, row 5, column 3 by rows gives 1000000000000 + 100003 = 1000000100003.
    const int64_t within = byRows ? int64_t(r) * 20000 + c : int64_t(c) * 2000000 + r;
    return int64_t(sheetIndex) * 1000000000000 + within;
}

bool replaceInCell(Workbook& wb, Sheet& sheet, int32_t r, int32_t c, const FindOptions& options,
                   std::u16string_view replacement) {
    const CellRecord* cell = sheet.get(r, c);
    if (!cell || options.what.empty()) return false;
    const std::u16string working = editText(cell, wb.styleOf(cell->s));
    // Occurrences are located in the folded text but the pieces around them are copied from the
    // unfolded one, so the cell keeps its own case outside the replaced parts.
    const std::u16string key = options.matchCase ? options.what : fold(options.what);
    const std::u16string haystack = options.matchCase ? working : fold(working);
    std::u16string result;
    if (options.wholeCell) {
        if (haystack != key) return false;
        result = replacement;
    } else {
        std::size_t from = 0, hit = haystack.find(key);
        if (hit == std::u16string::npos) return false;
        // Folding keeps lengths for the characters it maps one to one; other texts fall back
        // to replacing in the folded form's positions only when the lengths agree.
        if (haystack.size() != working.size()) return false;
        // Hits never overlap, since each search resumes after the previous hit. Example: "Cat cat"
        // with "cat" and "dog" hits at 0 and 4 and gives "dog dog".
        for (; hit != std::u16string::npos; hit = haystack.find(key, from)) {
            result.append(working, from, hit - from);
            result += replacement;
            from = hit + key.size();
        }
        result.append(working, from);
    }
    // A replacement equal to what it replaces reports no change and writes nothing.
    if (result == working) return false;
    try {
        setCellFromInput(wb, sheet, r, c, result);
    } catch (const FormulaInputError&) {
        return false;
    }
    return true;
}

}  // namespace cellora
