/*
 * Carries out the commands that change or inspect the selection other than formatting: merging,
 * clearing, the fill keys, date and time stamps, AutoSum, hiding and unhiding, freezing panes,
 * zooming to the selection and the quick conditional-format rules. Each command takes the App and
 * a QVariant argument whose string picks a mode. Commands that check their mode return untouched
 * on a string they don't know. Edits to the sheet run inside wb.transact under one label. The
 * commands that change merges, sizes or freezing then ask the grid to refresh its merges, clamp
 * its scroll or repaint.
 */
#include "shell/cell_commands.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/workbook.h"
#include "input/input.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/format_commands.h"
#include "tools/conditional_format.h"
#include "tools/fill.h"

namespace cellora {

namespace {

// Passed to app.tooLarge, which refuses a selection past the limit with a message naming the
// operation.
constexpr int64_t MergeLimit = 100000;
constexpr int64_t FillLimit = 500000;
// Caps how many indices past the first of the selection setSizes touches, so a whole-column or
// whole-row selection doesn't walk every index.
constexpr int32_t HideRowsMax = 100000;
constexpr int32_t HideColsMax = 2000;

std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

// Bounds are inclusive, so rectangles sharing just one row or column intersect: rows 2–4 and 4–6
// do, rows 2–3 and 4–6 don't.
bool intersects(const Rect& a, const Rect& b) {
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// Inclusive on all four sides; a rectangle equal to the outer one counts as inside.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.r1 >= outer.r1 && inner.r2 <= outer.r2 && inner.c1 >= outer.c1 &&
           inner.c2 <= outer.c2;
}

// A null record or a blank, formula-free cell holding only a style counts as empty, so style-only
// cells are left alone.
bool holdsContent(const CellRecord* cell) {
    return cell && (!cell->v.isBlank() || cell->hasFormula());
}

// Empties a cell's value and formula, keeping its style (a cell without one goes).
void emptyKeepingStyle(Workbook& wb, Sheet& sheet, int32_t r, int32_t c) {
    wb.clearCell(sheet, r, c, true);
}

// The selection rectangle widened by the grid so that merges it only partly covers are included
// whole.
Rect sel(App& app) {
    return app.grid().expandForMerges(app.selRect());
}

// One widened rectangle per selection rectangle, in the grid's order.
std::vector<Rect> widenedRanges(App& app) {
    std::vector<Rect> out;
    for (const Rect& r : app.grid().selectionRects()) out.push_back(app.grid().expandForMerges(r));
    return out;
}

}  // namespace

// ---- Merging -------------------------------------------------------------------------------

void mergeCommand(App& app, const QVariant& arg) {
    QString mode = arg.toString();
    // An empty argument means merge and center.
    if (mode.isEmpty()) mode = QStringLiteral("center");
    if (mode != u"center" && mode != u"across" && mode != u"merge" && mode != u"unmerge") return;
    // Merging works on the raw selection rectangles, not the merge-widened ones.
    const std::vector<Rect>& ranges = app.grid().selectionRects();
    // Unmerging only removes merges, so it skips the size check.
    if (mode != u"unmerge" && app.tooLarge(ranges, MergeLimit, QStringLiteral("Merging"))) return;
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    wb.transact(
        u"Merge",
        [&] {
            // One map for the whole step, handed to every patchRect call in it.
            std::unordered_map<StyleId, StyleId> memo;
            for (const Rect& range : ranges) {
                // Every existing merge that touches the range goes first, even one that only
                // partly overlaps, so new merges never overlap old ones.
                const auto removed = std::erase_if(
                    sheet.merges, [&](const Rect& m) { return intersects(m, range); });
                if (mode == u"unmerge") continue;
                // Center on a range that held merges acts as a toggle: the merges are gone and the
                // horizontal alignment is cleared, with no new merge made.
                if (mode == u"center" && removed > 0) {
                    StylePatch noAlign;
                    noAlign.clear(StyleField::H);
                    patchRect(wb, sheet, range, noAlign, memo);
                    continue;
                }
                // A single cell has nothing to merge, though any merge touching it was already
                // removed.
                if (range.r1 == range.r2 && range.c1 == range.c2) continue;
                std::vector<Rect> pieces;
                // Across makes one merge per row: rows 0–2 by columns 0–2 give three merges, each
                // one row high and three columns wide.
                if (mode == u"across") {
                    for (int32_t r = range.r1; r <= range.r2; ++r)
                        pieces.push_back({r, range.c1, r, range.c2});
                } else {
                    pieces.push_back(range);
                }
                for (const Rect& piece : pieces) {
                    // Across on a single-column range yields one-cell pieces, which are skipped.
                    if (piece.r1 == piece.r2 && piece.c1 == piece.c2) continue;
                    // Only the top-left cell keeps its content; the others are gathered first and
                    // emptied after the walk, so the cell store isn't changed while it is being
                    // walked.
                    std::vector<CellAddress> doomed;
                    sheet.cells.forEachInRect(
                        piece, [&](int32_t r, int32_t c, const CellRecord& rec) {
                            if ((r != piece.r1 || c != piece.c1) && holdsContent(&rec))
                                doomed.push_back({r, c});
                        });
                    for (const CellAddress& at : doomed) emptyKeepingStyle(wb, sheet, at.r, at.c);
                    sheet.merges.push_back(piece);
                }
                // Centering is applied to the whole range, not just the pieces.
                if (mode == u"center") {
                    StylePatch centre;
                    centre.set.h = u"center";
                    patchRect(wb, sheet, range, centre, memo);
                }
            }
        },
        true);
    app.grid().refreshMerges();
    app.grid().invalidate();
}

// ---- Clearing ------------------------------------------------------------------------------

void clearCommand(App& app, const QVariant& arg) {
    QString mode = arg.toString();
    if (mode.isEmpty()) mode = QStringLiteral("contents");
    if (mode != u"contents" && mode != u"formats" && mode != u"all") return;
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    // Merge-widened ranges, so a merged block is cleared whole.
    const std::vector<Rect> ranges = widenedRanges(app);
    wb.transact(
        u"Clear",
        [&] {
            for (const Rect& range : ranges) {
                // Records are copied out before any change, since setCell and setStyle alter the
                // store being walked.
                std::vector<std::pair<CellAddress, CellRecord>> cells;
                sheet.cells.forEachInRect(range, [&](int32_t r, int32_t c, const CellRecord& rec) {
                    cells.push_back({{r, c}, rec});
                });
                for (auto& [at, rec] : cells) {
                    if (mode == u"all") {
                        // Clear all removes the record entirely, value and style.
                        wb.setCell(sheet, at.r, at.c, std::nullopt);
                    } else if (mode == u"contents") {
                        if (holdsContent(&rec)) emptyKeepingStyle(wb, sheet, at.r, at.c);
                    } else if (rec.s != 0) {
                        wb.setStyle(sheet, at.r, at.c, 0);
                    }
                }
                // Formats and all also drop merges lying wholly inside the range; clearing
                // contents keeps every merge.
                if (mode != u"contents") {
                    std::erase_if(sheet.merges, [&](const Rect& m) { return inside(m, range); });
                }
            }
        },
        mode != u"contents");
    app.grid().refreshMerges();
    app.grid().invalidate();
}

// ---- Fill keys -----------------------------------------------------------------------------

void fillCommand(App& app, const QVariant& arg) {
    const QString dir = arg.toString();
    Sheet& sheet = app.sheet();
    // A whole column or row is cut to the data first, as style patches are.
    Rect s = sel(app);
    const std::optional<Rect> used = sheet.usedRect();
    // A selection reaching the last row is cut to the used area's last row, but never above its
    // own first row. Column B whole, with data ending at row 49, gives rows 0–49. With no used
    // area it shrinks to its first row.
    if (s.r2 == MaxRows - 1) s.r2 = std::max(s.r1, used ? std::min(s.r2, used->r2) : s.r1);
    if (s.c2 == MaxCols - 1) s.c2 = std::max(s.c1, used ? std::min(s.c2, used->c2) : s.c1);
    // The size check runs after the trim, so a whole-column fill isn't refused just for its
    // nominal size.
    if (app.tooLarge({s}, FillLimit, QStringLiteral("Filling a selection"))) return;
    const int32_t rows = s.r2 - s.r1 + 1, cols = s.c2 - s.c1 + 1;
    std::optional<Rect> source;
    FillDirection direction = FillDirection::Down;
    int64_t count = 0;
    // Several rows: the top row is copied down into the rest, rows minus one times.
    if (dir == u"down" && rows > 1) {
        source = Rect{s.r1, s.c1, s.r1, s.c2}, direction = FillDirection::Down, count = rows - 1;
    } else if (dir == u"down" && s.r1 > 0) {
        source = Rect{s.r1 - 1, s.c1, s.r1 - 1, s.c2}, direction = FillDirection::Down, count = 1;
    } else if (dir == u"up" && rows > 1) {
        source = Rect{s.r2, s.c1, s.r2, s.c2}, direction = FillDirection::Up, count = rows - 1;
    } else if (dir == u"right" && cols > 1) {
        source = Rect{s.r1, s.c1, s.r2, s.c1}, direction = FillDirection::Right, count = cols - 1;
    } else if (dir == u"right" && s.c1 > 0) {
        source = Rect{s.r1, s.c1 - 1, s.r2, s.c1 - 1}, direction = FillDirection::Right, count = 1;
    } else if (dir == u"left" && cols > 1) {
        source = Rect{s.r1, s.c2, s.r2, s.c2}, direction = FillDirection::Left, count = cols - 1;
    }
    if (!source) return;
    // Always a plain copy of the source line, never a series.
    fillFrom(app.wb(), sheet, *source, direction, count, FillMode::Copy);
}

// ---- Date and time stamps ------------------------------------------------------------------

namespace {

void stamp(App& app, double value, const char16_t* code) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const CellAddress at = app.activeCell();
    // The cell's current style is read so the number format is patched onto it, keeping its font,
    // fill and the rest.
    const CellRecord* cell = sheet.get(at.r, at.c);
    StylePatch patch;
    patch.set.fmt = code;
    wb.transact(u"Insert", [&] {
        const StyleId style = wb.patchStyle(cell ? cell->s : 0, patch);
        // The stamp replaces any value or formula in the active cell with a plain number.
        wb.setCell(sheet, at.r, at.c, CellRecord::ofValue(Value::number(value), style));
    });
}

}  // namespace

void insertDateCommand(App& app, const QVariant&) {
    // Whole days only, shown with a date format.
    stamp(app, std::floor(todaySerial()), u"m/d/yyyy");
}

void insertTimeCommand(App& app, const QVariant&) {
    const double now = nowSerial();
    // Only the fraction of the day is kept, so the cell holds a time with no date part; a fraction
    // of 0.75 shows as 6:00 PM.
    stamp(app, now - std::floor(now), u"h:mm AM/PM");
}

// ---- AutoSum -------------------------------------------------------------------------------

namespace {

bool holdsNumber(const Sheet& sheet, int32_t r, int32_t c) {
    const CellRecord* cell = sheet.get(r, c);
    return cell && cell->v.isNumber();
}

QString a1(int32_t r, int32_t c) {
    return QString::fromStdU16String(cellText(r, c));
}

}  // namespace

void autosumCommand(App& app, const QVariant& arg) {
    // The name is trimmed and upper-cased; empty means SUM.
    QString fn = arg.toString().trimmed().toUpper();
    if (fn.isEmpty()) fn = QStringLiteral("SUM");
    // With an edit open the function goes into the edited formula.
    if (app.formulaEditing()) {
        // An open formula edit gets the function inserted where it is being typed, and nothing is
        // written to the sheet.
        app.insertFunctionByName(fn);
        return;
    }
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const Rect range = app.selRect();
    // Builds text such as =SUM(first:last) from the two corners' addresses as given by cellText.
    const auto formula = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
        return u'=' + fn + u'(' + a1(r1, c1) + u':' + a1(r2, c2) + u')';
    };
    const auto store = [&](int32_t r, int32_t c, const QString& text) {
        setCellFromInput(wb, sheet, r, c, u16(text));
    };
    if (range.r1 != range.r2 || range.c1 != range.c2) {
        wb.transact(u"AutoSum", [&] {
            // A range with more than one row, or a one-column range, gets one formula per column
            // in the row just below. Rows 1–4 by columns 1–3 put three column sums in row 5. A
            // single-row range gets one formula in the cell to its right.
            if (range.r2 > range.r1 || range.c1 == range.c2) {
                // No row exists below the last row, so nothing is written and the step stays
                // empty.
                if (range.r2 + 1 >= MaxRows) return;
                for (int32_t c = range.c1; c <= range.c2; ++c)
                    store(range.r2 + 1, c, formula(range.r1, c, range.r2, c));
            } else if (range.c2 + 1 < MaxCols) {
                store(range.r1, range.c2 + 1, formula(range.r1, range.c1, range.r1, range.c2));
            }
        });
        return;
    }
    const CellAddress at = app.activeCell();
    // A single cell prefers a run of numbers directly above. Active row 5, with numbers in rows
    // 2–4 and none in row 1, sums rows 2–4. The walk stops at the first non-number or at row 0.
    if (at.r > 0 && holdsNumber(sheet, at.r - 1, at.c)) {
        int32_t top = at.r - 1;
        while (top > 0 && holdsNumber(sheet, top - 1, at.c)) --top;
        wb.transact(u"AutoSum", [&] { store(at.r, at.c, formula(top, at.c, at.r - 1, at.c)); });
    } else if (at.c > 0 && holdsNumber(sheet, at.r, at.c - 1)) {
        int32_t left = at.c - 1;
        while (left > 0 && holdsNumber(sheet, at.r, left - 1)) --left;
        wb.transact(u"AutoSum", [&] { store(at.r, at.c, formula(at.r, left, at.r, at.c - 1)); });
    } else {
        // With no adjacent numbers, an edit is opened holding "=FN(" for the range to be typed or
        // picked.
        app.gridWidget().beginEdit(EditMode::Enter, u'=' + fn + u'(');
    }
}

// ---- Hiding and unhiding -------------------------------------------------------------------

namespace {

void setSizes(App& app, bool rows, bool hide) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const Rect r = app.selRect();
    AxisSizes& axis = rows ? sheet.rows : sheet.cols;
    const int32_t most = rows ? HideRowsMax : HideColsMax;
    const int32_t first = rows ? r.r1 : r.c1;
    const int32_t last = rows ? r.r2 : r.c2;
    const int32_t limit = (rows ? MaxRows : MaxCols) - 1;
    wb.transact(
        u"Hide/Unhide",
        [&] {
            if (hide) {
                // Hiding sets sizes to 0 from first up to first + most inclusive. Columns starting
                // at 10 stop at 2010, at most 2001 columns.
                for (int32_t i = first; i <= std::min(last, first + most); ++i) axis.set(i, 0);
                return;
            }
            // Selecting the rows on both sides of hidden ones shows them again.
            const int32_t lo = std::max(0, first - 1);
            // The upper end is capped by the per-command maximum and by the last valid index.
            const int32_t hi = std::min({last + 1, first + most, limit});
            std::vector<int32_t> hidden;
            // Only stored sizes are visited, from lo upward in index order, so only explicitly
            // zeroed entries are found.
            for (auto it = axis.sizes().lower_bound(lo);
                 it != axis.sizes().end() && it->first <= hi; ++it) {
                if (it->second == 0) hidden.push_back(it->first);
            }
            // Shown rows or columns return to the axis default, not to any custom size they had
            // before hiding. The indices were gathered first because setting sizes may change the
            // map being walked.
            for (int32_t i : hidden) axis.set(i, axis.def());
        },
        true);
    // Bounds are recomputed and the scroll clamped after the step, since the sheet's extent
    // changed.
    sheet.recomputeBounds();
    app.grid().clampScroll();
    app.grid().invalidate();
}

}  // namespace

void hideRowsCommand(App& app, const QVariant&) {
    setSizes(app, true, true);
}
void hideColsCommand(App& app, const QVariant&) {
    setSizes(app, false, true);
}
void unhideRowsCommand(App& app, const QVariant&) {
    setSizes(app, true, false);
}
void unhideColsCommand(App& app, const QVariant&) {
    setSizes(app, false, false);
}

// ---- Freezing and zooming ------------------------------------------------------------------

void freezeCommand(App& app, const QVariant& arg) {
    const QString mode = arg.toString();
    // None leaves both counts at zero, which unfreezes.
    if (mode != u"both" && mode != u"top" && mode != u"col" && mode != u"none") return;
    Sheet& sheet = app.sheet();
    const CellAddress at = app.activeCell();
    int32_t rows = 0, cols = 0;
    if (mode == u"top") rows = 1;
    if (mode == u"col") cols = 1;
    // Both freezes everything above and left of the active cell: row 3, column 2 freezes 3 rows
    // and 2 columns. At row 0, column 0 nothing is frozen.
    if (mode == u"both") rows = at.r, cols = at.c;
    app.wb().transact(
        u"Freeze panes",
        [&] {
            sheet.freezeRows = rows;
            sheet.freezeCols = cols;
            // Scroll resets so the frozen part starts at the sheet's top-left.
            if (mode == u"both") sheet.scrollX = sheet.scrollY = 0;
        },
        true);
    app.grid().clampScroll();
    app.grid().invalidate();
}

void zoomSelectionCommand(App& app, const QVariant&) {
    Grid& g = app.grid();
    Sheet& sheet = app.sheet();
    const Rect r = app.selRect();
    const double w = sheet.cols.top(r.c2 + 1) - sheet.cols.top(r.c1);
    const double h = sheet.rows.top(r.r2 + 1) - sheet.rows.top(r.r1);
    // The largest zoom fitting both ways, leaving 60 and 40 pixels of margin. The max with 1
    // avoids dividing by zero when the selection is all hidden. A 1060-wide grid and a 500-wide
    // selection give 2.0 across.
    const double zoom = std::min((g.W() - 60) / std::max(w, 1.0), (g.H() - 40) / std::max(h, 1.0));
    g.setZoom(std::clamp(zoom, Grid::MinZoom, Grid::MaxZoom));
    g.scrollIntoView(r.r1, r.c1);
    // Scroll offsets are measured past the frozen panes. A selection inside the frozen area gives
    // a negative offset, held at 0.
    const double x = sheet.cols.top(r.c1) - sheet.cols.top(sheet.freezeCols);
    const double y = sheet.rows.top(r.r1) - sheet.rows.top(sheet.freezeRows);
    g.scrollTo(std::max(0.0, x), std::max(0.0, y));
}

// ---- Quick conditional formats -------------------------------------------------------------

void cfScaleCommand(App& app, const QVariant& arg) {
    const QStringList colors = arg.toStringList();
    // A scale takes exactly two or three colors; any other count adds no rule.
    if (colors.size() != 2 && colors.size() != 3) return;
    CfRule rule;
    rule.rect = sel(app);
    rule.type = u"scale";
    std::vector<std::u16string> list;
    for (const QString& c : colors) list.push_back(u16(c));
    rule.colors = std::move(list);
    addRule(app.wb(), app.sheet(), std::move(rule), false, u"Color scale");
}

void cfBarCommand(App& app, const QVariant& arg) {
    const QString color = arg.toString();
    // A bar needs a color; an empty one adds no rule.
    if (color.isEmpty()) return;
    CfRule rule;
    rule.rect = sel(app);
    rule.type = u"bar";
    rule.barColor = u16(color);
    addRule(app.wb(), app.sheet(), std::move(rule), false, u"Data bars");
}

void cfClearCommand(App& app, const QVariant& arg) {
    // "sheet" drops every rule on the sheet. Any other argument drops only those within the
    // merge-widened selection.
    if (arg.toString() == u"sheet") {
        clearRules(app.wb(), app.sheet());
    } else {
        clearRules(app.wb(), app.sheet(), sel(app));
    }
}

}  // namespace cellora
