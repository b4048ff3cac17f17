/*
 * Turns formatting commands into style patches and applies them to the selected ranges, each
 * widened over its merges, inside one workbook transaction. Most commands build a StylePatch with
 * the small helpers (setting, removing, with, textField, formatCode) and pass it to
 * formatSelection. formatSelection shares one memo of patched styles across every rectangle and
 * lets patchRect walk each cut rectangle column by column, either cell by cell or page by page.
 * Toggles and the size, indent, alignment and decimal steps read only the active cell's style to
 * choose their result. Borders and the format painter instead visit every position of each range
 * themselves, behind limits checked through App::tooLarge.
 */
#include "shell/format_commands.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/workbook.h"
#include "format/number_format.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "shell/selection_stats.h"

namespace cellora {

const char16_t* const AccountingCode =
    u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";

namespace {

// Cell count above which cutForPatch starts trimming a rectangle that reaches the sheet's last row
// or column.
constexpr int64_t CutAbove = 200000;
// Rough cell budget that cutForPatch trims a rectangle's rows down to, unless the used area
// reaches further.
constexpr int64_t PatchCap = 400000;
// Limits that bordersCommand and painterApply pass to App::tooLarge; those ranges are never cut,
// so every position is visited.
constexpr int64_t BorderLimit = 500000;
constexpr int64_t PainterLimit = 500000;
// Rows past each range's first row that formatSelection still fits after turning wrap on; the loop
// is inclusive, so up to 501 rows.
constexpr int32_t WrapFitRows = 500;
// From this many cells a patch is recorded as a snapshot and written page by page.
constexpr int64_t DirectPatchCells = 65536;

// Cell count of an inclusive rectangle, multiplied in 64 bits so whole-sheet selections do not
// overflow; rows 0..9 by columns 0..2 give 30.
int64_t area(const Rect& r) {
    return int64_t(r.r2 - r.r1 + 1) * int64_t(r.c2 - r.c1 + 1);
}

std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

// The selected ranges, each widened over the merges it touches.
std::vector<Rect> widenedRanges(App& app) {
    std::vector<Rect> out;
    for (const Rect& r : app.grid().selectionRects()) out.push_back(app.grid().expandForMerges(r));
    return out;
}

// Copies one field from values. When values leaves that field unset, the patch also clears it, so
// an empty optional means remove rather than keep.
StylePatch setting(StyleField field, const StyleRecord& values) {
    StylePatch patch;
    patch.set.copyField(field, values);
    if (!values.has(field)) patch.clear(field);
    return patch;
}

StylePatch removing(StyleField field) {
    StylePatch patch;
    patch.clear(field);
    return patch;
}

// Decides for the whole selection from the active cell alone. If the active cell has the flag on,
// every selected cell has it cleared; otherwise every selected cell gets it set. An unset flag
// counts as off.
void toggle(App& app, StyleField field, std::optional<bool> StyleRecord::*member) {
    const bool on = (app.activeStyle().*member).value_or(false);
    StyleRecord values;
    if (!on) values.*member = true;
    formatSelection(app, setting(field, values));
}

// Because this goes through setting, passing nullopt gives a clearing patch; setSize relies on
// this for 11 points.
template <typename T>
StylePatch with(StyleField field, std::optional<T> StyleRecord::*member, std::optional<T> value) {
    StyleRecord values;
    values.*member = std::move(value);
    return setting(field, values);
}

// Empty text, or text equal to asNone ignoring case, clears the field; anything else is stored as
// UTF-16. Both "general" for formats and "calibri" for fonts therefore remove the field.
StylePatch textField(StyleField field, std::optional<std::u16string> StyleRecord::*member,
                     const QString& value, const QString& asNone = {}) {
    if (value.isEmpty() || (!asNone.isEmpty() && value.compare(asNone, Qt::CaseInsensitive) == 0))
        return removing(field);
    return with(field, member, std::optional<std::u16string>(u16(value)));
}

// General is the default number format, so it is stored as no format at all.
StylePatch formatCode(const QString& code) {
    return textField(StyleField::Fmt, &StyleRecord::fmt, code, QStringLiteral("General"));
}

}  // namespace

// ---- Patching ------------------------------------------------------------------------------

Rect cutForPatch(const Sheet& sheet, const Rect& rect) {
    // Only large, open-ended selections are trimmed; a rectangle of at most 200,000 cells comes
    // back unchanged.
    Rect r = rect;
    if (area(r) <= CutAbove) return r;
    const std::optional<Rect> used = sheet.usedRect();
    // With no used area these are -1, so only the 200-row and 30-column floors apply.
    const int32_t usedRow = used ? used->r2 : -1;
    const int32_t usedCol = used ? used->c2 : -1;
    // Only an end at the very last row or column is trimmed; a rectangle that ends earlier keeps
    // its extent on that axis.
    if (r.r2 == MaxRows - 1) r.r2 = std::min(r.r2, std::max(usedRow, r.r1 + 200));
    if (r.c2 == MaxCols - 1) r.c2 = std::min(r.c2, std::max(usedCol, r.c1 + 30));
    // Example: full rows over columns 0..4999, used to row 50. The rows are trimmed to max(50,
    // 200) = 200, which gives 1,005,000 cells. capped = 0 + 400000/5000 = 80, so r2 = min(200,
    // max(80, 50)) = 80, which gives 405,000 cells.
    if (area(r) > PatchCap) {
        const int32_t cols = r.c2 - r.c1 + 1;
        const int64_t capped = int64_t(r.r1) + PatchCap / cols;
        r.r2 = int32_t(std::min<int64_t>(r.r2, std::max<int64_t>(capped, usedRow)));
    }
    return r;
}

namespace {

// Rewrites the column's rows of `r` straight into the store, for a change recorded as a
// snapshot: one pass that builds fresh pages and leaves the old ones to the snapshot, instead
// of a journal entry and an index update for every cell.
bool patchColumnDirect(Sheet& sheet, int32_t c, const Rect& r, StyleId blank,
                       const std::function<StyleId(StyleId)>& patched) {
    // One record per row of r, empty by default. When the patched blank style is non-zero, every
    // empty position gets it, so the column ends up styled exactly as the slow path's fillEmpty
    // would leave it.
    std::vector<CellRecord> after(std::size_t(r.r2 - r.r1 + 1));
    if (blank != 0) {
        for (CellRecord& rec : after) rec.s = blank;
    }
    bool formulas = false;
    // Stored cells overwrite their slot whole and take their own patched style. The flag notes
    // whether any cell holds a formula, so the caller knows to rebuild dependencies.
    sheet.cells.forEachInColumn(c, r.r1, r.r2, [&](int32_t row, int32_t, const CellRecord& rec) {
        CellRecord& out = after[std::size_t(row - r.r1)];
        out = rec;
        out.s = patched(rec.s);
        formulas = formulas || rec.hasFormula();
    });
    sheet.cells.replaceRows(c, r.r1, after);
    return formulas;
}

}  // namespace

// Both paths give the same styles per position and differ only in how the change is recorded.
void patchRect(Workbook& wb, Sheet& sheet, const Rect& rect, const StylePatch& patch,
               std::unordered_map<StyleId, StyleId>& memo) {
    // The rectangle is cut first so that an open-ended selection is bounded before any cell is
    // visited.
    const Rect r = cutForPatch(sheet, rect);
    // Calls patchStyle only the first time a source style is seen. The memo lives as long as one
    // command, so a style that repeats across ranges is patched once.
    const std::function<StyleId(StyleId)> patched = [&](StyleId from) {
        const auto [it, fresh] = memo.try_emplace(from, 0);
        if (fresh) it->second = wb.patchStyle(from, patch);
        return it->second;
    };
    // Empty positions all take the patch of style 0; stored cells the patch of their own.
    const StyleId blank = patched(0);
    Transaction* tx = wb.transaction();
    // The direct path needs an open transaction with meta set and at least DirectPatchCells cells.
    // formatSelection asks for that kind of transaction through patchIsLarge, which uses the same
    // threshold.
    if (tx && tx->meta && area(r) >= DirectPatchCells) {
        bool formulas = false;
        for (int32_t c = r.c1; c <= r.c2; ++c)
            formulas |= patchColumnDirect(sheet, c, r, blank, patched);
        // The transaction's rect grows to the bounding box of every rectangle written directly
        // inside it.
        tx->sheetId = sheet.id;
        tx->rect = tx->rect ? makeRect(std::min(tx->rect->r1, r.r1), std::min(tx->rect->c1, r.c1),
                                       std::max(tx->rect->r2, r.r2), std::max(tx->rect->c2, r.c2))
                            : r;
        // Extents grow only when blank positions got a non-zero style, since only then does every
        // position of r hold a record.
        sheet.maxRow = std::max(sheet.maxRow, blank != 0 ? r.r2 : sheet.maxRow);
        sheet.maxCol = std::max(sheet.maxCol, blank != 0 ? r.c2 : sheet.maxCol);
        // Formulas kept their text and place but live in new records now.
        if (formulas) wb.rebuildDeps();
        // Bumped here because the store changed without the per-cell setStyle calls of the slow
        // path.
        wb.bumpDataVersion();
        return;
    }
    for (int32_t c = r.c1; c <= r.c2; ++c) {
        int32_t next = r.r1;  // the first row not yet visited
        const auto fillEmpty = [&](int32_t upTo) {
            if (blank == 0) return;
            for (int32_t row = next; row < upTo; ++row) wb.setStyle(sheet, row, c, blank);
        };
        // Rows and styles are collected first, so the setStyle calls below run only after the
        // column walk has finished.
        std::vector<std::pair<int32_t, StyleId>> stored;
        sheet.cells.forEachInColumn(
            c, r.r1, r.r2,
            [&](int32_t row, int32_t, const CellRecord& rec) { stored.emplace_back(row, rec.s); });
        // The gap filling relies on forEachInColumn yielding rows in ascending order. With stored
        // rows 3 and 7 and r1..r2 = 0..9, the blank style goes to rows 0-2, 4-6 and 8-9.
        for (const auto& [row, style] : stored) {
            fillEmpty(row);
            const StyleId target = patched(style);
            // A cell whose patched style equals its current one is not rewritten.
            if (target != style) wb.setStyle(sheet, row, c, target);
            next = row + 1;
        }
        fillEmpty(r.r2 + 1);
    }
}

bool patchIsLarge(const Sheet& sheet, const std::vector<Rect>& ranges) {
    // Sums the same cut areas that patchRect will write. Overlapping ranges are counted once for
    // each range.
    int64_t cells = 0;
    for (const Rect& r : ranges) cells += area(cutForPatch(sheet, r));
    return cells >= DirectPatchCells;
}

void formatSelection(App& app, const StylePatch& patch, const QString& label) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const std::vector<Rect> ranges = widenedRanges(app);
    std::unordered_map<StyleId, StyleId> memo;
    // The third argument asks for a snapshot transaction when the combined cut area reaches
    // DirectPatchCells, which lets patchRect take its direct path.
    wb.transact(
        u16(label),
        [&] {
            for (const Rect& r : ranges) patchRect(wb, sheet, r, patch, memo);
        },
        patchIsLarge(sheet, ranges));
    // Runs after the transaction, only when the patch explicitly sets wrap on and a fitter is
    // installed. Rows that already have a stored height are left alone.
    if (patch.set.wrap.value_or(false) && app.fitRowHeight) {
        for (const Rect& r : ranges) {
            const int32_t last = std::min(r.r2, r.r1 + WrapFitRows);
            for (int32_t row = r.r1; row <= last; ++row) {
                if (!sheet.rows.sizes().count(row)) app.fitRowHeight(sheet, row);
            }
        }
    }
}

// ---- Font ----------------------------------------------------------------------------------

void boldCommand(App& app, const QVariant&) {
    toggle(app, StyleField::Bold, &StyleRecord::bold);
}
void italicCommand(App& app, const QVariant&) {
    toggle(app, StyleField::Italic, &StyleRecord::italic);
}
void underlineCommand(App& app, const QVariant&) {
    toggle(app, StyleField::Underline, &StyleRecord::underline);
}
void strikeCommand(App& app, const QVariant&) {
    toggle(app, StyleField::Strike, &StyleRecord::strike);
}

void fontCommand(App& app, const QVariant& arg) {
    // A blank or whitespace-only name is ignored. Calibri, in any case, is stored as no font.
    const QString family = arg.toString().trimmed();
    if (family.isEmpty()) return;
    formatSelection(
        app, textField(StyleField::Font, &StyleRecord::font, family, QStringLiteral("Calibri")));
}

namespace {

void setSize(App& app, double points) {
    // NaN, infinities and non-positive sizes are rejected. 11 points is stored as no size.
    if (!std::isfinite(points) || points <= 0) return;
    const std::optional<double> value = points == 11 ? std::nullopt : std::optional(points);
    formatSelection(app, with(StyleField::Size, &StyleRecord::size, value));
}

}  // namespace

double nextFontSize(double size, bool larger) {
    // Kept ascending, as upper_bound and lower_bound require.
    static constexpr std::array<double, 16> Sizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                     20, 22, 24, 26, 28, 36, 48, 72};
    if (larger) {
        // Takes the first size strictly above: 11 gives 12 and 13 gives 14. At or past 72 it steps
        // by 2, so 72 gives 74.
        const auto it = std::upper_bound(Sizes.begin(), Sizes.end(), size);
        return it == Sizes.end() ? size + 2 : *it;
    }
    // Takes the largest size strictly below: 12 gives 11 and 13 gives 12. At or below 8 it steps
    // down by 1 and stops at 1, so 8 gives 7 and 1.5 gives 1.
    const auto it = std::lower_bound(Sizes.begin(), Sizes.end(), size);
    return it == Sizes.begin() ? std::max(1.0, size - 1) : *(it - 1);
}

void sizeCommand(App& app, const QVariant& arg) {
    bool ok = false;
    // A non-numeric argument is dropped; setSize does the range check.
    const double points = arg.toDouble(&ok);
    if (ok) setSize(app, points);
}

void sizeIncCommand(App& app, const QVariant&) {
    // An unset size counts as 11, so the first step up gives 12.
    setSize(app, nextFontSize(app.activeStyle().size.value_or(11), true));
}

void sizeDecCommand(App& app, const QVariant&) {
    setSize(app, nextFontSize(app.activeStyle().size.value_or(11), false));
}

void fontColorCommand(App& app, const QVariant& arg) {
    // An empty colour clears the field; any other string is stored as given, without checks here.
    formatSelection(app, textField(StyleField::Color, &StyleRecord::color, arg.toString()));
}

void fillColorCommand(App& app, const QVariant& arg) {
    formatSelection(app, textField(StyleField::Fill, &StyleRecord::fill, arg.toString()));
}

// ---- Alignment -----------------------------------------------------------------------------

void halignCommand(App& app, const QVariant& arg) {
    const QString how = arg.toString();
    // Only these three values are accepted. Choosing the active cell's current alignment again
    // clears it, so the command acts as a toggle.
    if (how != u"left" && how != u"center" && how != u"right") return;
    const bool same = app.activeStyle().h == u16(how);
    formatSelection(
        app, same ? removing(StyleField::H) : textField(StyleField::H, &StyleRecord::h, how));
}

void valignCommand(App& app, const QVariant& arg) {
    const QString how = arg.toString();
    if (how != u"top" && how != u"middle" && how != u"bottom") return;
    const bool same = app.activeStyle().v == u16(how);
    // Bottom is always stored as no vertical alignment, and so is re-choosing the active cell's
    // current value. Only top and middle are ever set.
    formatSelection(app, how == u"bottom" || same ? removing(StyleField::V)
                                                  : textField(StyleField::V, &StyleRecord::v, how));
}

void wrapCommand(App& app, const QVariant&) {
    toggle(app, StyleField::Wrap, &StyleRecord::wrap);
}

void indentCommand(App& app, const QVariant& arg) {
    // A negative argument steps down one level; anything else steps up, including a missing
    // argument, which reads as 0.
    const int step = arg.toInt() < 0 ? -1 : 1;
    const StyleRecord& active = app.activeStyle();
    // The level never drops below 0, and 0 is stored as no indent. Indent 2 with step -1 gives 1;
    // indent 0 with step -1 gives 0, which clears.
    const double level = std::max(0.0, active.indent.value_or(0) + step);
    StylePatch patch = with(StyleField::Indent, &StyleRecord::indent,
                            level > 0 ? std::optional(level) : std::nullopt);
    // The indent keeps the active cell's alignment, or takes the left one to show at all.
    if (active.h) {
        // Every selected cell receives the active cell's alignment along with the new indent.
        patch.set.h = active.h;
    } else if (level > 0) {
        // Only when indenting. With no alignment and level 0, the patch clears just the indent.
        patch.set.h = u"left";
    }
    formatSelection(app, patch);
}

// ---- Number formats ------------------------------------------------------------------------

void numFmtCommand(App& app, const QVariant& arg) {
    // Empty text, or General in any case, removes the format.
    formatSelection(app, formatCode(arg.toString()), QStringLiteral("Number format"));
}

void currencyCommand(App& app, const QVariant& arg) {
    const QString code = arg.toString();
    // A missing or empty argument falls back to CurrencyCode.
    formatSelection(app, formatCode(code.isEmpty() ? CurrencyCode : code));
}

void percentCommand(App& app, const QVariant&) {
    formatSelection(app, formatCode(QStringLiteral("0%")));
}

void commaCommand(App& app, const QVariant&) {
    formatSelection(app, formatCode(QStringLiteral("#,##0.00")));
}

namespace {

void stepDecimalsOfSelection(App& app, int direction) {
    // The active cell's format decides the new code for the whole selection. An unset format is
    // treated as General, and the result passes through formatCode, so a result of General clears.
    const std::u16string code = app.activeStyle().fmt.value_or(u"General");
    formatSelection(app, formatCode(QString::fromStdU16String(stepDecimals(code, direction))),
                    QStringLiteral("Decimals"));
}

}  // namespace

void decIncCommand(App& app, const QVariant&) {
    stepDecimalsOfSelection(app, 1);
}

void decDecCommand(App& app, const QVariant&) {
    stepDecimalsOfSelection(app, -1);
}

// ---- Cell styles ---------------------------------------------------------------------------

namespace {

BorderEdge edge(const char16_t* style, const char16_t* color) {
    return BorderEdge{style, color};
}

// A cell style's patch, written as the fields it sets.
StylePatch patchOf(const std::function<void(StyleRecord&)>& fields) {
    StylePatch p;
    fields(p.set);
    return p;
}

void allSides(StyleRecord& s, const BorderEdge& e) {
    s.bl = s.br = s.bt = s.bb = e;
}

}  // namespace

const std::vector<CellStyleEntry>& cellStyles() {
    // Built once, on the first call, by this immediately invoked lambda. C++11 and later run the
    // initialisation of a function-local static only once, even across threads.
    static const std::vector<CellStyleEntry> table = [] {
        const char* good = "Good, Bad and Neutral";
        const char* data = "Data and Model";
        const char* titles = "Titles and Headings";
        const char* numbers = "Number Format";
        const BorderEdge grey = edge(u"thin", u"#7f7f7f");
        StylePatch normal;
        // Normal sets no field; its whole effect comes from remove.set().
        normal.remove.set();
        std::vector<CellStyleEntry> t;
        t.push_back({good, "Normal", normal});
        t.push_back({good, "Bad", patchOf([](StyleRecord& s) {
                         s.color = u"#9c0006";
                         s.fill = u"#ffc7ce";
                     })});
        t.push_back({good, "Good", patchOf([](StyleRecord& s) {
                         s.color = u"#006100";
                         s.fill = u"#c6efce";
                     })});
        t.push_back({good, "Neutral", patchOf([](StyleRecord& s) {
                         s.color = u"#9c5700";
                         s.fill = u"#ffeb9c";
                     })});
        // patchOf runs the lambda at once, inside this initialiser, so grey only has to live
        // through construction.
        t.push_back({data, "Calculation", patchOf([&](StyleRecord& s) {
                         s.color = u"#fa7d00";
                         s.bold = true;
                         s.fill = u"#f2f2f2";
                         allSides(s, grey);
                     })});
        t.push_back({data, "Check Cell", patchOf([](StyleRecord& s) {
                         s.color = u"#ffffff";
                         s.bold = true;
                         s.fill = u"#a5a5a5";
                         allSides(s, edge(u"double", u"#3f3f3f"));
                     })});
        t.push_back({data, "Explanatory Text", patchOf([](StyleRecord& s) {
                         s.color = u"#7f7f7f";
                         s.italic = true;
                     })});
        t.push_back({data, "Input", patchOf([&](StyleRecord& s) {
                         s.color = u"#3f3f76";
                         s.fill = u"#ffcc99";
                         allSides(s, grey);
                     })});
        t.push_back({data, "Linked Cell", patchOf([](StyleRecord& s) {
                         s.color = u"#fa7d00";
                         s.bb = edge(u"double", u"#ff8001");
                     })});
        t.push_back({data, "Note", patchOf([](StyleRecord& s) {
                         s.fill = u"#ffffcc";
                         allSides(s, edge(u"thin", u"#b2b2b2"));
                     })});
        t.push_back({data, "Output", patchOf([](StyleRecord& s) {
                         s.color = u"#3f3f3f";
                         s.bold = true;
                         s.fill = u"#f2f2f2";
                         allSides(s, edge(u"thin", u"#3f3f3f"));
                     })});
        t.push_back({data, "Warning Text", patchOf([](StyleRecord& s) { s.color = u"#ff0000"; })});
        // patchOf runs the inner lambda before heading returns, so capturing size and bottom by
        // reference only needs them during that call. A nullopt bottom, as for Heading 4, leaves
        // bb unset in the patch.
        const auto heading = [](double size, std::optional<BorderEdge> bottom) {
            return patchOf([&](StyleRecord& s) {
                s.bold = true;
                s.size = size;
                s.color = u"#44546a";
                s.bb = bottom;
            });
        };
        t.push_back({titles, "Heading 1", heading(15, edge(u"thick", u"#4472c4"))});
        t.push_back({titles, "Heading 2", heading(13, edge(u"thick", u"#a9bdd6"))});
        t.push_back({titles, "Heading 3", heading(11, edge(u"medium", u"#8ea9db"))});
        t.push_back({titles, "Heading 4", heading(11, std::nullopt)});
        t.push_back({titles, "Title", patchOf([](StyleRecord& s) {
                         s.size = 18;
                         s.color = u"#44546a";
                         s.font = u"Cambria";
                     })});
        t.push_back({titles, "Total", patchOf([](StyleRecord& s) {
                         s.bold = true;
                         s.bt = edge(u"thin", u"#4472c4");
                         s.bb = edge(u"double", u"#4472c4");
                     })});
        t.push_back({numbers, "Comma", patchOf([](StyleRecord& s) { s.fmt = u"#,##0.00"; })});
        t.push_back({numbers, "Currency",
                     patchOf([](StyleRecord& s) { s.fmt = CurrencyCode.toStdU16String(); })});
        t.push_back({numbers, "Percent", patchOf([](StyleRecord& s) { s.fmt = u"0%"; })});
        return t;
    }();
    return table;
}

void cellStyleCommand(App& app, const QVariant& arg) {
    const QString name = arg.toString();
    // Matches the name exactly and case-sensitively; an unknown name changes nothing.
    for (const CellStyleEntry& entry : cellStyles()) {
        if (name == QLatin1String(entry.name)) {
            formatSelection(app, entry.patch, QStringLiteral("Cell Style"));
            return;
        }
    }
}

// ---- Borders -------------------------------------------------------------------------------

namespace {

// The edges one cell receives. An unset edge stays out of the patch, and clearAll marks all four
// sides for removal.
struct Sides {
    std::optional<BorderEdge> left, right, top, bottom;
    bool clearAll = false;
};

// What one cell at (r, c) of range `x` gets in `mode`.
Sides bordersFor(const QString& mode, const Rect& x, int32_t r, int32_t c) {
    // These flags say which outer edges of x the cell lies on. A one-row range is both first and
    // last, so "outside" gives it both a top and a bottom edge.
    const BorderEdge thin = edge(u"thin", u"#000000");
    const BorderEdge thick = edge(u"thick", u"#000000");
    const bool first = r == x.r1, last = r == x.r2, left = c == x.c1, right = c == x.c2;
    Sides s;
    if (mode == u"none") {
        s.clearAll = true;
    } else if (mode == u"all") {
        s.left = s.right = s.top = s.bottom = thin;
    } else if (mode == u"inside") {
        // Each inner boundary gets two edges, the right of one cell and the left of its neighbour.
        // A one-cell range gets none.
        if (!left) s.left = thin;
        if (!right) s.right = thin;
        if (!first) s.top = thin;
        if (!last) s.bottom = thin;
    } else if (mode == u"outside" || mode == u"thickOutside") {
        const BorderEdge e = mode == u"outside" ? thin : thick;
        if (left) s.left = e;
        if (right) s.right = e;
        if (first) s.top = e;
        if (last) s.bottom = e;
    } else if (mode == u"bottom") {
        if (last) s.bottom = thin;
    } else if (mode == u"top") {
        if (first) s.top = thin;
    } else if (mode == u"left") {
        if (left) s.left = thin;
    } else if (mode == u"right") {
        if (right) s.right = thin;
    } else if (mode == u"bottomDouble") {
        if (last) s.bottom = edge(u"double", u"#000000");
    } else if (mode == u"thickBottom") {
        if (last) s.bottom = thick;
    } else if (mode == u"topBottom") {
        if (first) s.top = thin;
        if (last) s.bottom = thin;
    } else if (mode == u"topThickBottom") {
        if (first) s.top = thin;
        if (last) s.bottom = edge(u"medium", u"#000000");
    }
    return s;
}

bool knownBorderMode(const QString& mode) {
    static const QStringList modes = {
        "none", "all",   "inside",       "outside",     "thickOutside", "bottom",        "top",
        "left", "right", "bottomDouble", "thickBottom", "topBottom",    "topThickBottom"};
    return modes.contains(mode);
}

}  // namespace

void bordersCommand(App& app, const QVariant& arg) {
    // A missing or empty argument means all borders. Unknown modes are rejected before any work,
    // so bordersFor never sees one.
    const QString mode = arg.toString().isEmpty() ? QStringLiteral("all") : arg.toString();
    if (!knownBorderMode(mode)) return;
    const std::vector<Rect> ranges = widenedRanges(app);
    // These ranges are not cut as style patches are. Every position is visited, so tooLarge is
    // checked against BorderLimit first.
    if (app.tooLarge(ranges, BorderLimit, QStringLiteral("Borders"))) return;
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    wb.transact(u"Borders", [&] {
        for (const Rect& x : ranges) {
            for (int32_t r = x.r1; r <= x.r2; ++r) {
                for (int32_t c = x.c1; c <= x.c2; ++c) {
                    const Sides s = bordersFor(mode, x, r, c);
                    StylePatch patch;
                    if (s.clearAll) {
                        patch.clear(StyleField::Bl).clear(StyleField::Br);
                        patch.clear(StyleField::Bt).clear(StyleField::Bb);
                    }
                    patch.set.bl = s.left;
                    patch.set.br = s.right;
                    patch.set.bt = s.top;
                    patch.set.bb = s.bottom;
                    // A cell that the mode gives no edge, such as an inner cell for "outside", is
                    // skipped without being read or rewritten.
                    if (!s.clearAll && patch.set.empty()) continue;
                    const CellRecord* cell = sheet.get(r, c);
                    // An empty position starts from style 0. A result equal to the current style
                    // writes nothing.
                    const StyleId from = cell ? cell->s : 0;
                    const StyleId to = wb.patchStyle(from, patch);
                    if (to != from) wb.setStyle(sheet, r, c, to);
                }
            }
        }
    });
}

// ---- Format painter ------------------------------------------------------------------------

void painterCommand(App& app, const QVariant& arg) {
    // A second run cancels a pending painter. Otherwise the active cell's style is captured, 0 for
    // an empty cell, and the argument decides whether the painter stays armed.
    if (app.painter) {
        app.painter.reset();
    } else {
        const CellAddress at = app.activeCell();
        const CellRecord* cell = app.sheet().get(at.r, at.c);
        app.painter = PainterState{cell ? cell->s : 0, arg.toBool()};
    }
    app.grid().invalidate();
}

void App::painterApply(const Rect& rect) {
    if (!painter) return;
    // Copied so the values are still readable after painter.reset below.
    const PainterState state = *painter;
    // If the range is refused here, the painter stays armed for another try.
    if (tooLarge({rect}, PainterLimit, QStringLiteral("Format Painter"))) return;
    Sheet& target = sheet();
    wb_->transact(u"Format Painter", [&] {
        for (int32_t r = rect.r1; r <= rect.r2; ++r) {
            for (int32_t c = rect.c1; c <= rect.c2; ++c) {
                const CellRecord* cell = target.get(r, c);
                // Skips positions that already hold the source style: an empty position when that
                // style is 0, or a stored cell with the same id. Every other position is set to
                // the source style, 0 included.
                if (!cell && state.style == 0) continue;
                if (cell && cell->s == state.style) continue;
                wb_->setStyle(target, r, c, state.style);
            }
        }
    });
    // A one-shot painter ends after one application; a sticky one stays until painterCommand runs
    // again.
    if (!state.sticky) painter.reset();
    grid().invalidate();
}

}  // namespace cellora
