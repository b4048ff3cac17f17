/*
 * The AutoFilter operations. Each public function first checks that the sheet has a filter (and,
 * where a column is given, that it lies in the area), then does its work inside one workbook
 * transaction. applyCriteria is the shared step: it compares displayed texts row by row up to the
 * last used row, hides failing rows with height 0 and restores passing ones to the default height.
 * showHiddenRows unhides a range by walking the height overrides. filterValues builds the
 * drop-down's list, with leadingNumber ordering texts that start with numbers.
 */
#include "tools/autofilter.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/workbook.h"
#include "format/number_format.h"
#include "tools/sort.h"

namespace cellora {

namespace {

// Shows the hidden rows r1..r2 at the default height: walks the height overrides, not the rows.
void showHiddenRows(Sheet& sheet, int32_t r1, int32_t r2) {
    // An empty range changes nothing.
    if (r1 > r2) return;
    // Rows are collected before any is set, so the sizes map is not changed while it is walked.
    std::vector<int32_t> hidden;
    const auto& sizes = sheet.rows.sizes();
    for (auto it = sizes.lower_bound(r1); it != sizes.end() && it->first <= r2; ++it) {
        // Height 0 marks a hidden row; other height overrides are left as they are.
        if (it->second == 0) hidden.push_back(it->first);
    }
    for (int32_t r : hidden) sheet.rows.set(r, sheet.rows.def());
}

void applyCriteria(const Workbook& wb, Sheet& sheet, const FilterState& f) {
    // The area's first row is the header and is never filtered.
    const int32_t top = f.rect.r1 + 1;
    const int32_t bottom = f.rect.r2;
    // With no criteria every row passes, so the filter only unhides.
    if (f.cols.empty()) {
        showHiddenRows(sheet, top, bottom);
        return;
    }
    struct Criterion {
        const std::set<std::u16string>* allowed;
        CellStore::ColumnCursor cursor;
    };
    std::vector<Criterion> criteria;
    // An empty row passes only when every criterion allows the empty text: {B: {"", "x"}, C:
    // {"x"}} makes this false.
    bool blanksPass = true;
    for (const auto& [col, allowed] : f.cols) {
        // One column cursor per criterion, each walked downwards as r grows.
        criteria.push_back(Criterion{&allowed, CellStore::ColumnCursor(sheet.cells, col)});
        blanksPass = blanksPass && allowed.count(std::u16string()) > 0;
    }
    // Rows past maxRow hold no cells and are handled after the loop.
    const int32_t lastUsed = std::min(bottom, sheet.maxRow);
    for (int32_t r = top; r <= lastUsed; ++r) {
        bool pass = true;
        for (Criterion& c : criteria) {
            // A row passes only when each criterion column's displayed text is in its set; the
            // first miss stops the check.
            if (!c.allowed->count(displayText(wb, c.cursor.get(r)))) {
                pass = false;
                break;
            }
        }
        const bool hidden = sheet.hiddenRow(r);
        // A height is written only when visibility must change. A passing hidden row comes back at
        // the default height, not its old one.
        if (!pass && !hidden) sheet.rows.set(r, 0);
        if (pass && hidden) sheet.rows.set(r, sheet.rows.def());
    }
    // With an area to row 1000 and data to row 50, rows 51 to 1000 are shown when blanks pass and
    // otherwise left as they are.
    if (blanksPass) showHiddenRows(sheet, std::max(top, lastUsed + 1), bottom);
}

bool inArea(const FilterState& f, int32_t col) {
    return col >= f.rect.c1 && col <= f.rect.c2;
}

// The number a text begins with, as a reader of leading numbers takes it: optional spaces and
// sign, digits with an optional fraction, an optional exponent.
std::optional<double> leadingNumber(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    std::string ascii;
    auto digitsAt = [&](std::size_t& j) {
        const std::size_t start = j;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ascii += static_cast<char>(s[j++]);
        return j - start;
    };
    // A '+' sign is dropped rather than copied into the text to convert.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') ascii += '-';
        ++i;
    }
    std::size_t count = digitsAt(i);
    if (i < s.size() && s[i] == u'.') {
        ascii += '.';
        ++i;
        count += digitsAt(i);
    }
    // With no digits before or after a point ("-.", "abc") the text is not numeric.
    if (count == 0) return std::nullopt;
    // The exponent is taken only when at least one digit follows the 'e' and its optional sign, so
    // "5e" and "5e+x" both read as 5.
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (s[j] == u'+' || s[j] == u'-') exp += static_cast<char>(s[j++]);
        if (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            ascii += exp;
            digitsAt(j);
        }
    }
    // A trailing point is dropped, as in "12." becoming "12". " -3.5e2kg" converts "-3.5e2",
    // giving -350.
    if (ascii.back() == '.') ascii.pop_back();
    double v = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    return v;
}

}  // namespace

void createFilter(Workbook& wb, Sheet& sheet, const Rect& area) {
    wb.transact(
        u"Filter",
        [&] {
            // Any earlier filter and its criteria are replaced; row heights are not touched.
            sheet.filter = FilterState{area, {}};
        },
        true);
}

void applyFilter(Workbook& wb, Sheet& sheet) {
    if (!sheet.filter) return;
    wb.transact(
        u"Filter", [&] { applyCriteria(wb, sheet, *sheet.filter); }, true);
}

void clearFilter(Workbook& wb, Sheet& sheet) {
    if (!sheet.filter) return;
    wb.transact(
        u"Filter",
        [&] {
            // Emptying the criteria makes applyCriteria show every hidden row below the header.
            sheet.filter->cols.clear();
            applyCriteria(wb, sheet, *sheet.filter);
        },
        true);
}

void removeFilter(Workbook& wb, Sheet& sheet) {
    if (!sheet.filter) return;
    wb.transact(
        u"Remove filter",
        [&] {
            // The rows below the header are shown before the filter is dropped; the header row is
            // not touched.
            showHiddenRows(sheet, sheet.filter->rect.r1 + 1, sheet.filter->rect.r2);
            sheet.filter.reset();
        },
        true);
}

void setFilterCriterion(Workbook& wb, Sheet& sheet, int32_t col,
                        std::optional<std::set<std::u16string>> allowed) {
    // A sheet without a filter, or a column outside it, returns with no transaction.
    if (!sheet.filter || !inArea(*sheet.filter, col)) return;
    wb.transact(
        u"Filter",
        [&] {
            if (allowed) {
                // The column's set is replaced; nullopt erases the entry, so the column stops
                // constraining rows.
                sheet.filter->cols[col] = std::move(*allowed);
            } else {
                sheet.filter->cols.erase(col);
            }
            applyCriteria(wb, sheet, *sheet.filter);
        },
        true);
}

void sortFilterColumn(Workbook& wb, Sheet& sheet, int32_t col, bool asc) {
    if (!sheet.filter || !inArea(*sheet.filter, col)) return;
    // The whole filter area is sorted in one level, by col only.
    sortBlock(wb, sheet, sheet.filter->rect, {SortLevel{col, asc}}, true);
}

std::vector<FilterValue> filterValues(const Workbook& wb, const Sheet& sheet, int32_t col) {
    if (!sheet.filter || !inArea(*sheet.filter, col)) return {};
    const Rect& area = sheet.filter->rect;
    const int32_t top = area.r1 + 1;
    const int32_t lastUsed = std::min(area.r2, sheet.maxRow);
    std::map<std::u16string, int64_t> counts;
    int64_t shown = 0;
    CellStore::ColumnCursor cursor(sheet.cells, col);
    for (int32_t r = top; r <= lastUsed; ++r) {
        std::u16string text = displayText(wb, cursor.get(r));
        // Empty texts are not counted here; every row they appear in is counted among the blanks
        // below.
        if (text.empty()) continue;
        ++counts[std::move(text)];
        ++shown;
    }
    // Every row not counted shows the empty text, the empty rows below the data included.
    const int64_t blanks = std::max<int64_t>(0, int64_t{area.r2} - top + 1) - shown;

    struct Entry {
        FilterValue value;
        std::optional<double> number;
        std::u16string lower;
    };
    std::vector<Entry> entries;
    entries.reserve(counts.size() + 1);
    // The blanks entry has no number and an empty lower form, so it sorts before every other
    // entry.
    if (blanks > 0) entries.push_back(Entry{FilterValue{u"", blanks}, std::nullopt, u""});
    for (auto& [text, count] : counts) {
        entries.push_back(Entry{FilterValue{text, count}, leadingNumber(text), toLower(text)});
    }
    // Numbers are compared only when both texts parse and differ, so "9" comes before "10" and "2
    // kg" before "10"; otherwise the lower-cased texts decide. The stable sort keeps the map's
    // exact-text order among equal lower forms, so "ABC" stays before "abc".
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.number && b.number && *a.number != *b.number) return *a.number < *b.number;
        return a.lower < b.lower;
    });
    std::vector<FilterValue> out;
    out.reserve(entries.size());
    for (Entry& e : entries) out.push_back(std::move(e.value));
    return out;
}

}  // namespace cellora
