/*
 * Builds the dialog's starting state from the active cell and the selection, turns edits into a
 * style patch, and applies that patch on OK. forSelection copies the active cell's style into both
 * original and working, and reads border flags, merge status and sample values. The pages then
 * edit working through set and setCode, each of which marks a bit in changes. applyFormatCells
 * checks the merge and border size limits, then, in one transaction, patches the changed fields
 * over each selected range after expandForMerges. It also writes borders cell by cell, merges or
 * unmerges, and fits row heights for wrapped text, then refreshes the grid and window.
 */
#include "shell/format_cells/format_cells_state.h"

#include <algorithm>
#include <unordered_map>

#include "core/workbook.h"
#include "format/format_code.h"
#include "format/number_format.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/cell_commands.h"
#include "shell/format_commands.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// Both limits count cells. The merge limit goes through app.tooLarge on the raw selection. The
// border limit is checked with areaOf on the ranges after expandForMerges.
constexpr int64_t MergeLimit = 100000;
constexpr int64_t BorderLimit = 500000;
// After turning wrap on, this many rows of each range are fitted to their contents.
constexpr int32_t WrapFitRows = 200;

int64_t areaOf(const std::vector<Rect>& ranges) {
    int64_t total = 0;
    // Each factor is widened to int64 before multiplying so large ranges cannot overflow. For rows
    // 1–3 and columns 1–4 the area is 3*4=12. Overlapping ranges are counted once for each range.
    for (const Rect& r : ranges) total += int64_t(r.r2 - r.r1 + 1) * int64_t(r.c2 - r.c1 + 1);
    return total;
}

std::vector<Rect> widened(App& app) {
    std::vector<Rect> out;
    for (const Rect& r : app.grid().selectionRects()) out.push_back(app.grid().expandForMerges(r));
    return out;
}

// The edge carries the single shared style and colour from BorderState. The result is nullopt when
// that side is off.
std::optional<BorderEdge> edgeIf(bool on, const BorderState& b) {
    if (!on) return std::nullopt;
    return BorderEdge{b.style.toStdU16String(), b.color.toStdU16String()};
}

void applyBorders(Workbook& wb, Sheet& sheet, const std::vector<Rect>& ranges,
                  const BorderState& b) {
    for (const Rect& x : ranges) {
        for (int32_t r = x.r1; r <= x.r2; ++r) {
            for (int32_t c = x.c1; c <= x.c2; ++c) {
                const CellBorders sides = bordersAt(b, x, r, c);
                // Sides that are off are removed, unlike the ribbon's border command.
                StylePatch patch;
                const auto side = [&](StyleField field,
                                      std::optional<BorderEdge> StyleRecord::*member,
                                      const std::optional<BorderEdge>& edge) {
                    // The edge goes into the patch through a pointer to member, so one lambda can
                    // handle all four sides.
                    if (edge) {
                        patch.set.*member = edge;
                    } else {
                        patch.clear(field);
                    }
                };
                side(StyleField::Bt, &StyleRecord::bt, sides.top);
                side(StyleField::Bb, &StyleRecord::bb, sides.bottom);
                side(StyleField::Bl, &StyleRecord::bl, sides.left);
                side(StyleField::Br, &StyleRecord::br, sides.right);
                const CellRecord* cell = sheet.get(r, c);
                // A cell without a record starts from style 0. patchStyle maps the old id and the
                // patch to a new id, and setStyle runs only when the id changes, so cells that are
                // already right are not rewritten.
                const StyleId from = cell ? cell->s : 0;
                const StyleId to = wb.patchStyle(from, patch);
                if (to != from) wb.setStyle(sheet, r, c, to);
            }
        }
    }
}

// The rows a wrap turned on is fitted over: the first rows of each range, except those whose
// height the user set (a fit must not overwrite a height chosen by hand).
std::vector<int32_t> rowsToFit(const Sheet& sheet, const std::vector<Rect>& ranges) {
    std::vector<int32_t> rows;
    for (const Rect& r : ranges) {
        // For example, with r1=10 and r2=1000, last is min(1000, 209)=209, so only rows 10 through
        // 209 are considered.
        const int32_t last = std::min(r.r2, r.r1 + WrapFitRows - 1);
        for (int32_t row = r.r1; row <= last; ++row) {
            if (!sheet.rows.sizes().count(row)) rows.push_back(row);
        }
    }
    // Overlapping ranges can list the same row twice. Sorting and removing duplicates means each
    // row is fitted once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

CellBorders bordersAt(const BorderState& b, const Rect& x, int32_t r, int32_t c) {
    CellBorders out;
    // Cells on the range's outer edge take the outer flags, and inner edges take insideH or
    // insideV. For a range over rows 2–4, cell row 3 takes both its top and bottom from insideH.
    // In a one-cell range, the inside flags are never used.
    out.top = edgeIf(r == x.r1 ? b.top : b.insideH, b);
    out.bottom = edgeIf(r == x.r2 ? b.bottom : b.insideH, b);
    out.left = edgeIf(c == x.c1 ? b.left : b.insideV, b);
    out.right = edgeIf(c == x.c2 ? b.right : b.insideV, b);
    return out;
}

FormatCellsState FormatCellsState::forSelection(App& app) {
    FormatCellsState s;
    s.original = app.activeStyle();
    s.working = s.original;
    const CellAddress at = app.activeCell();
    const CellRecord* cell = app.sheet().get(at.r, at.c);
    // A blank or error cell previews 1234.5 instead. Text and other values are kept as they are.
    s.sample = cell && !cell->v.isBlank() && !cell->v.isError() ? cell->v : Value::number(1234.5);
    s.listSample = cell && cell->v.isNumber() ? cell->v : Value::number(45000.75);

    const std::vector<Rect>& ranges = app.grid().selectionRects();
    // Merging is offered only for a single range. The range counts as merged only when
    // expandForMerges yields a rect equal to an entry in the sheet's merge list.
    s.mergeable = ranges.size() == 1;
    if (s.mergeable) {
        const Rect wide = app.grid().expandForMerges(ranges.front());
        const auto& merges = app.sheet().merges;
        s.mergedAtStart = std::find(merges.begin(), merges.end(), wide) != merges.end();
    }
    s.mergeTicked = s.mergedAtStart;

    const StyleRecord& st = s.original;
    s.borders.top = st.bt.has_value();
    s.borders.bottom = st.bb.has_value();
    s.borders.left = st.bl.has_value();
    s.borders.right = st.br.has_value();
    // The shared style and colour come from the first edge present, checked in the order top,
    // bottom, left, right. If no edge is present, the defaults "thin" and "#000000" remain.
    for (const auto* edge : {&st.bt, &st.bb, &st.bl, &st.br}) {
        if (!*edge) continue;
        s.borders.style = QString::fromStdU16String((*edge)->style);
        s.borders.color = QString::fromStdU16String((*edge)->color);
        break;
    }
    return s;
}

void FormatCellsState::setCode(const QString& code, bool initial) {
    std::optional<std::u16string> value;
    // "General" and an empty code both leave value as nullopt, which removes the format.
    if (!code.isEmpty() && code != u"General") value = code.toStdU16String();
    working.fmt = value;
    // An explicit edit always counts as a change. The initial call counts only if the cell had a
    // code and the new one differs, so opening the dialog on a cell with no code records no
    // change.
    if (!initial) {
        changes.set(std::size_t(StyleField::Fmt));
    } else if (original.fmt && value != original.fmt) {
        changes.set(std::size_t(StyleField::Fmt));
    }
}

QString FormatCellsState::code() const {
    return working.fmt ? QString::fromStdU16String(*working.fmt) : QStringLiteral("General");
}

StylePatch FormatCellsState::patch() const {
    StylePatch p;
    for (int i = 0; i < StyleFieldCount; ++i) {
        if (!changes.test(std::size_t(i))) continue;
        const auto field = StyleField(i);
        // A changed field that working still holds is copied into the patch. One that working no
        // longer holds is cleared, so removing a fill removes it from every patched cell.
        if (working.has(field)) {
            p.set.copyField(field, working);
        } else {
            p.clear(field);
        }
    }
    return p;
}

QString FormatCellsState::previewText() const {
    const std::u16string fmt = working.fmt.value_or(u"");
    QString text = QString::fromStdU16String(formatValue(sample, fmt).text);
    // Fill markers in the formatted text are shown as spaces. An empty result falls back to the
    // sample letters.
    text.replace(QChar(FillMarker), u' ');
    return text.isEmpty() ? QStringLiteral("AaBbCcYyZz") : text;
}

QString FormatCellsState::mergeAction() const {
    // An empty string means nothing should be done: either the selection is not one range or the
    // tick matches how it started.
    if (!mergeable || mergeTicked == mergedAtStart) return {};
    return mergeTicked ? QStringLiteral("merge") : QStringLiteral("unmerge");
}

bool applyFormatCells(App& app, const FormatCellsState& state) {
    const std::vector<Rect> ranges = widened(app);
    const QString merge = state.mergeAction();
    if (merge == u"merge" &&
        app.tooLarge(app.grid().selectionRects(), MergeLimit, QStringLiteral("Merging")))
        return false;
    const bool styled = state.changes.any();
    bool borders = state.borders.changed;
    // When nothing changed at all, this returns true without opening a transaction.
    if (!styled && !borders && merge.isEmpty()) return true;
    if (borders && areaOf(ranges) > BorderLimit) {
        showMessage(&app.window(), QStringLiteral("Cellora"),
                    QStringLiteral("Borders are limited to 500,000 cells at a time. Select a "
                                   "smaller range and try again."));
        // Over the limit, only the borders are dropped. Style and merge changes still go ahead,
        // and the function returns early only when nothing else is left.
        borders = false;
        if (!styled && merge.isEmpty()) return true;
    }

    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const StylePatch patch = state.patch();
    // Rows are fitted only when the patch turns wrap on. Turning wrap off leaves the row heights
    // as they are.
    const bool fitWrap = styled && patch.set.wrap.value_or(false);
    // Row heights and merges live outside the cells: a step that changes them records the
    // workbook as it was, so one undo takes everything back.
    const bool snapshot = fitWrap || !merge.isEmpty() || patchIsLarge(sheet, ranges);
    wb.transact(
        u"Format Cells",
        [&] {
            // The steps run in order: styles first, then borders over them, then the merge, and
            // finally the fit, so fittedRowHeight sees the wrapped style. The memo is shared
            // across ranges, so each old style is patched once.
            if (styled) {
                std::unordered_map<StyleId, StyleId> memo;
                for (const Rect& r : ranges) patchRect(wb, sheet, r, patch, memo);
            }
            if (borders) applyBorders(wb, sheet, ranges, state.borders);
            if (!merge.isEmpty()) mergeCommand(app, merge);
            if (fitWrap) {
                for (int32_t row : rowsToFit(sheet, ranges))
                    sheet.rows.set(row, app.grid().fittedRowHeight(row));
            }
        },
        snapshot);
    // This runs after the transaction. Merges and row heights may have changed, so the scroll
    // position is clamped before the window repaints.
    app.grid().refreshMerges();
    app.grid().clampScroll();
    app.refreshAll();
    return true;
}

}  // namespace cellora
