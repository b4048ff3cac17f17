// Row heights and column widths from the pointer and from the contents: the sizes a border drag
// sets, the one undoable step it ends in, and autofit. Sizes are unzoomed pixels; contents are
// measured at 100% in each cell's own font, as the grid draws it.

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "core/sheet.h"
#include "core/workbook.h"
#include "format/format_code.h"
#include "grid/grid.h"
#include "grid/grid_text.h"

namespace cellora {

namespace {

// colsOfSelection takes at most this many columns from each whole-column range, and
// rowsOfSelection at most the next constant's count of rows; a range of every column contributes
// only its first 2001.
constexpr int32_t MaxColsPerRect = 2001;
constexpr int32_t MaxRowsPerRect = 5001;
// Returned by fittedColWidth when there is no sheet or no cell in the column shows anything.
constexpr double DefaultFitWidth = 64;
// Floor for a fitted column width, so a one-character column never drops below it.
constexpr double MinFitWidth = 12;
// Floor for a fitted row height, and the result for a row with no non-blank cell.
constexpr double MinFitHeight = 20;
// Extra width given to cells in the first row of the AutoFilter range, where the grid draws a
// filter button over the text.
constexpr double FilterButtonRoom = 18;

// The lines a text breaks into at `width`, breaking at white space only: a word longer than a
// line keeps a line of its own.
int wrappedLineCount(const QString& text, double width,
                     const std::function<double(const QString&)>& measure) {
    // Each hard line counts at least one line, even when empty. With a width that fits "aa bb" but
    // not "aa bb cc", "aa bb cc" gives 2 lines.
    int count = 0;
    for (const QString& hard : text.split(u'\n')) {
        // Skipping empty parts means runs of spaces are measured as one space when words are
        // rejoined below.
        const QStringList words = hard.split(QChar(u' '), Qt::SkipEmptyParts);
        QString line;
        int lines = 1;
        for (const QString& word : words) {
            if (line.isEmpty()) {
                line = word;
            } else if (measure(line + u' ' + word) <= width) {
                line += u' ' + word;
            } else {
                ++lines;
                line = word;
            }
        }
        count += lines;
    }
    return std::max(1, count);
}

}  // namespace

// Only whole-column ranges count; the set removes columns that overlapping ranges share and
// returns them in ascending order.
std::vector<int32_t> Grid::colsOfSelection() const {
    std::set<int32_t> cols;
    for (const Rect& r : ranges_) {
        if (!r.wholeColumns()) continue;
        for (int32_t c = r.c1; c <= r.c2 && c - r.c1 < MaxColsPerRect; ++c) cols.insert(c);
    }
    return {cols.begin(), cols.end()};
}

std::vector<int32_t> Grid::rowsOfSelection() const {
    std::set<int32_t> rows;
    for (const Rect& r : ranges_) {
        if (!r.wholeRows()) continue;
        for (int32_t i = r.r1; i <= r.r2 && i - r.r1 < MaxRowsPerRect; ++i) rows.insert(i);
    }
    return {rows.begin(), rows.end()};
}

// Sets widths with no undo step, as a border drag does while it moves; commitColWidths records the
// final change.
void Grid::setColWidths(const std::vector<int32_t>& cols, double width) {
    if (!sheet_) return;
    for (int32_t c : cols) sheet_->cols.set(c, width);
    clampScroll();
    invalidate();
}

void Grid::setRowHeights(const std::vector<int32_t>& rows, double height) {
    if (!sheet_) return;
    for (int32_t r : rows) sheet_->rows.set(r, height);
    clampScroll();
    invalidate();
}

namespace {

// Sets `sizes` of one axis inside one undoable step that records the workbook as it was, and
// names the sheet and the lines so that undo shows them.
void sizesStep(Workbook& wb, Sheet& sheet, std::u16string_view label, bool columns,
               const std::vector<std::pair<int32_t, double>>& sizes) {
    // An empty list opens no transaction, so no empty step reaches undo.
    if (sizes.empty()) return;
    wb.transact(
        label,
        [&] {
            // lo and hi span the changed lines: columns 3 and 7 give Rect{0, 3, MaxRows - 1, 7},
            // which also covers the unchanged columns 4 to 6.
            int32_t lo = sizes.front().first, hi = lo;
            for (const auto& [i, size] : sizes) {
                (columns ? sheet.cols : sheet.rows).set(i, size);
                lo = std::min(lo, i);
                hi = std::max(hi, i);
            }
            // Reads the transaction that transact has open while this lambda runs.
            Transaction& tx = *wb.transaction();
            tx.sheetId = sheet.id;
            tx.rect = columns ? Rect{0, lo, MaxRows - 1, hi} : Rect{lo, 0, hi, MaxCols - 1};
        },
        true);
}

}  // namespace

void Grid::commitColWidths(const std::vector<int32_t>& cols, const std::vector<double>& atPress,
                           double width) {
    // With mismatched lists nothing is restored or recorded, and the widths stay as the drag left
    // them.
    if (!sheet_ || !wb_ || cols.size() != atPress.size()) return;
    // The drag set the widths as it went; the step records them as they were at the press.
    for (std::size_t i = 0; i < cols.size(); ++i) sheet_->cols.set(cols[i], atPress[i]);
    // When every column already had `width` at the press, the restore above has put the sheet back
    // to its final state and no undo step is made.
    if (std::all_of(atPress.begin(), atPress.end(), [&](double w) { return w == width; })) {
        invalidate();
        return;
    }
    std::vector<std::pair<int32_t, double>> sizes;
    // Every dragged column gets the same final width.
    for (int32_t c : cols) sizes.emplace_back(c, width);
    sizesStep(*wb_, *sheet_, u"Column width", true, sizes);
    clampScroll();
    invalidate();
}

void Grid::commitRowHeights(const std::vector<int32_t>& rows, const std::vector<double>& atPress,
                            double height) {
    if (!sheet_ || !wb_ || rows.size() != atPress.size()) return;
    for (std::size_t i = 0; i < rows.size(); ++i) sheet_->rows.set(rows[i], atPress[i]);
    if (std::all_of(atPress.begin(), atPress.end(), [&](double h) { return h == height; })) {
        invalidate();
        return;
    }
    std::vector<std::pair<int32_t, double>> sizes;
    for (int32_t r : rows) sizes.emplace_back(r, height);
    sizesStep(*wb_, *sheet_, u"Row height", false, sizes);
    clampScroll();
    invalidate();
}

// ---- Autofit -----------------------------------------------------------------------------------

double Grid::fittedColWidth(int32_t col) {
    if (!sheet_ || !wb_) return DefaultFitWidth;
    const Sheet& sheet = *sheet_;
    const bool filtered = sheet.filter.has_value();
    const Rect filterArea = filtered ? sheet.filter->rect : Rect{};
    double needed = -1;
    sheet.cells.forEachInColumn(
        col, 0, MaxRows - 1, [&](int32_t r, int32_t c, const CellRecord& rec) {
            // Blank cells are skipped unless formulas are shown and the cell holds one.
            if (rec.v.isBlank() && !(showFormulas_ && rec.hasFormula())) return;
            const StyleRecord& style = wb_->styleOf(rec.s);
            QString shown;
            if (showFormulas_ && rec.hasFormula()) {
                shown = u'=' + QString::fromStdU16String(std::u16string(rec.formula()));
            } else {
                const std::u16string_view code =
                    style.fmt ? std::u16string_view(*style.fmt) : std::u16string_view();
                shown = text_->display(sheet.id, cellKeyOf(r, c), rec, code).text;
            }
            // The fill marker is not drawn as text, so it takes no width.
            shown.remove(QChar(FillMarker));
            if (shown.isEmpty()) return;
            double widest = 0;
            // A wrapped cell adds no text width, only its padding and indent, so wrapping text
            // never widens the column.
            if (!style.wrap.value_or(false)) {
                const GridFont& font = text_->fontFor(rec.s, style, 1.0);
                for (const QString& line : shown.split(u'\n'))
                    widest = std::max(widest, text_->measure(font, line));
            }
            // Padding of 8 plus 9 pixels per indent level: text 50 wide with indent 2 needs 50 + 8
            // + 18 = 76.
            double need = widest + 8 + style.indent.value_or(0) * 9;
            if (filtered && r == filterArea.r1 && c >= filterArea.c1 && c <= filterArea.c2)
                need += FilterButtonRoom;
            needed = std::max(needed, need);
        });
    // needed stays -1 only when no cell showed text; otherwise it is rounded up and held at or
    // above MinFitWidth.
    return needed < 0 ? DefaultFitWidth : std::max(MinFitWidth, std::ceil(needed));
}

double Grid::fittedRowHeight(int32_t row) {
    if (!sheet_ || !wb_) return MinFitHeight;
    const Sheet& sheet = *sheet_;
    double needed = MinFitHeight;
    sheet.cells.forEachRowMajor(
        Rect{row, 0, row, MaxCols - 1}, [&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.v.isBlank()) return;
            const StyleRecord& style = wb_->styleOf(rec.s);
            // Point size to pixels at 4/3: the default 11 pt gives about 14.67 px.
            const double f = style.size.value_or(11) * 4.0 / 3.0;
            int lines = 1;
            if (style.wrap.value_or(false)) {
                const std::u16string_view code =
                    style.fmt ? std::u16string_view(*style.fmt) : std::u16string_view();
                QString shown = text_->display(sheet.id, cellKeyOf(r, c), rec, code).text;
                shown.remove(QChar(FillMarker));
                const GridFont& font = text_->fontFor(rec.s, style, 1.0);
                // Wrapped lines are counted against the column width less the same 8 pixels of
                // padding used for widths.
                lines = wrappedLineCount(shown, sheet.cols.size(c) - 8,
                                         [&](const QString& t) { return text_->measure(font, t); });
            }
            // One 11 pt line needs ceil(14.67 × 1.25 + 4) = 23. An unwrapped cell counts as one
            // line even if its text holds line breaks.
            needed = std::max(needed, std::ceil(lines * f * 1.25 + 4));
        });
    return needed;
}

// Column autofit is always one undoable step, unlike autofitRows.
void Grid::autofitCols(const std::vector<int32_t>& cols) {
    if (!sheet_ || !wb_ || cols.empty()) return;
    std::vector<std::pair<int32_t, double>> sizes;
    for (int32_t c : cols) sizes.emplace_back(c, fittedColWidth(c));
    sizesStep(*wb_, *sheet_, u"AutoFit column width", true, sizes);
    clampScroll();
    invalidate();
}

void Grid::autofitRows(const std::vector<int32_t>& rows, bool undoable) {
    if (!sheet_ || !wb_ || rows.empty()) return;
    std::vector<std::pair<int32_t, double>> sizes;
    for (int32_t r : rows) sizes.emplace_back(r, fittedRowHeight(r));
    // Without `undoable` the heights are set directly and leave nothing to undo.
    if (undoable) {
        sizesStep(*wb_, *sheet_, u"AutoFit row height", false, sizes);
    } else {
        for (const auto& [r, h] : sizes) sheet_->rows.set(r, h);
    }
    clampScroll();
    invalidate();
}

}  // namespace cellora
