/*
 * Turns the sort's row order into a map from each data row's offset to its new sheet row. It then
 * rebuilds the note, hyperlink and validation lists from copies through that map. Link and
 * validation areas pass through areasAfterSort, which splits an area into the parts outside the
 * sorted rows plus runs of the rows it covered, placed at their new rows.
 */
#include "tools/sort_records.h"

#include <algorithm>

#include "core/sheet.h"
#include "formula/rewrite.h"

namespace cellora {

namespace {

// Clips a to b; out is written even when the overlap is empty, so callers must check the result.
bool intersect(const Rect& a, const Rect& b, Rect& out) {
    out = Rect{std::max(a.r1, b.r1), std::max(a.c1, b.c1), std::min(a.r2, b.r2),
               std::min(a.c2, b.c2)};
    return out.r1 <= out.r2 && out.c1 <= out.c2;
}

// newRow[i] is the row that data row i went to.
std::vector<Rect> areasAfterSort(const Rect& area, const Rect& data,
                                 const std::vector<int32_t>& newRow) {
    Rect o;
    // An area covering every data row still covers them after any reordering, so it needs no
    // split.
    if (!intersect(area, data, o) || (area.r1 <= data.r1 && area.r2 >= data.r2)) return {area};
    std::vector<Rect> out;
    if (area.r1 < o.r1) out.push_back(Rect{area.r1, area.c1, o.r1 - 1, area.c2});
    if (area.c1 < o.c1) out.push_back(Rect{o.r1, area.c1, o.r2, o.c1 - 1});
    if (o.c2 < area.c2) out.push_back(Rect{o.r1, o.c2 + 1, o.r2, area.c2});
    if (o.r2 < area.r2) out.push_back(Rect{o.r2 + 1, area.c1, area.r2, area.c2});
    std::vector<int32_t> rows;
    rows.reserve(static_cast<std::size_t>(o.r2 - o.r1 + 1));
    for (int32_t r = o.r1; r <= o.r2; ++r) rows.push_back(newRow[r - data.r1]);
    std::sort(rows.begin(), rows.end());
    // Example: data rows 10–14, with area rows 11 and 12 moved to 14 and 10, give sorted rows {10,
    // 14} and so two one-row pieces.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        out.push_back(Rect{rows[i], o.c1, rows[j - 1], o.c2});
        i = j;
    }
    std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) {
        return a.r1 != b.r1 ? a.r1 < b.r1 : a.c1 < b.c1;
    });
    return out;
}

}  // namespace

void moveRecordsWithRows(Sheet& sheet, const Rect& data, const std::vector<uint32_t>& order) {
    std::vector<int32_t> newRow(order.size());
    for (std::size_t t = 0; t < order.size(); ++t) {
        // Example: data.r1 = 5 and order {2, 0, 1} give newRow {6, 7, 5}, so offset 0 (row 5) now
        // sits at row 6.
        newRow[order[t]] = data.r1 + static_cast<int32_t>(t);
    }
    // Records are replaced, never edited in place: an undo snapshot may share the old lists.
    std::vector<CommentRecord> comments = sheet.comments;
    for (CommentRecord& note : comments) {
        if (data.contains(note.r, note.c)) note.r = newRow[note.r - data.r1];
    }
    sheet.comments = std::move(comments);

    std::vector<HyperlinkRecord> links;
    links.reserve(sheet.hyperlinks.size());
    for (const HyperlinkRecord& link : sheet.hyperlinks) {
        for (const Rect& area : areasAfterSort(link.rect, data, newRow)) {
            links.push_back(link);
            links.back().rect = area;
        }
    }
    sheet.hyperlinks = std::move(links);

    std::vector<ValidationRecord> validations = sheet.validations;
    for (ValidationRecord& val : validations) {
        std::vector<Rect> rects;
        for (const Rect& area : val.rects) {
            for (const Rect& piece : areasAfterSort(area, data, newRow)) rects.push_back(piece);
        }
        if (rects == val.rects) continue;
        // rects is non-empty here, because an empty list maps to an empty list and would have
        // matched above.
        const int32_t dr = rects[0].r1 - val.rects[0].r1;
        const int32_t dc = rects[0].c1 - val.rects[0].c1;
        if (val.f1) val.f1 = relocateFormula(*val.f1, dr, dc);
        if (val.f2) val.f2 = relocateFormula(*val.f2, dr, dc);
        val.rects = std::move(rects);
    }
    sheet.validations = std::move(validations);
}

}  // namespace cellora
