#include "formula/structure.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/workbook.h"
#include "formula/parser.h"
#include "formula/rewrite.h"
#include "formula/sheet_formulas.h"

namespace cellora {

std::optional<int32_t> AxisEdit::index(int32_t i) const noexcept {
    if (n > 0) return i >= at ? i + n : i;
    const int32_t d = -n;
    if (i < at) return i;
    if (i < at + d) return std::nullopt;
    return i - d;
}

std::optional<std::pair<int32_t, int32_t>> AxisEdit::interval(int32_t lo,
                                                              int32_t hi) const noexcept {
    if (n > 0) return std::pair{lo >= at ? lo + n : lo, hi >= at ? hi + n : hi};
    const int32_t d = -n;
    const int32_t start = lo < at ? lo : lo < at + d ? at : lo - d;
    const int32_t end = hi < at ? hi : hi < at + d ? at - 1 : hi - d;
    if (start > end) return std::nullopt;
    return std::pair{start, end};
}

std::optional<Rect> AxisEdit::rect(const Rect& r) const noexcept {
    const bool rows = axis == Axis::Row;
    const auto span = interval(rows ? r.r1 : r.c1, rows ? r.r2 : r.c2);
    if (!span || span->first >= limit()) return std::nullopt;
    const int32_t end = std::min(span->second, limit() - 1);
    return rows ? Rect{span->first, r.c1, end, r.c2} : Rect{r.r1, span->first, r.r2, end};
}

namespace {

void rebuildAndRecalc(Workbook& wb) {
    wb.rebuildDeps();
    wb.requestFullRecalc();
}

bool listed(const Workbook& wb, const Sheet& sheet) {
    return wb.sheetIndex(&sheet) >= 0;
}

int32_t& along(const AxisEdit& e, RefEndpoint& p) {
    return e.axis == Axis::Row ? p.r : p.c;
}

// References to the edited sheet follow its rows or columns; whole columns do not care about a
// row edit, nor whole rows about a column edit. "$" markers do not pin a reference: they say
// how it copies, not where it points.
RefAdjust axisAdjust(const AxisEdit& e, const Sheet& edited) {
    return [&e, &edited](std::u16string_view sheet, RangeRef& ref) {
        // An unqualified reference on the edited sheet arrives as that sheet's own name.
        if (sheet.data() != edited.name.data() && !equalsIgnoreCase(sheet, edited.name)) {
            return true;
        }
        if (ref.whole == (e.axis == Axis::Row ? Whole::Col : Whole::Row)) return true;
        const int32_t last = e.limit() - 1;
        int32_t& a = along(e, ref.a);
        if (!ref.b) {
            const auto i = e.index(a);
            if (!i) return false;
            a = std::min(*i, last);
            return true;
        }
        int32_t& b = along(e, *ref.b);
        const auto span = e.interval(std::min(a, b), std::max(a, b));
        if (!span) return false;
        const int32_t lo = std::min(span->first, last), hi = std::min(span->second, last);
        // Back in the order written: ‘B5:B2’ keeps its lower end second.
        if (a <= b) {
            a = lo;
            b = hi;
        } else {
            a = hi;
            b = lo;
        }
        return true;
    };
}

// Rewrites with `adjust` every formula that may refer to `target`. Elsewhere than on the target
// only a qualifier can name it, so texts without "!" are passed over untokenized.
FormulaRewrite refsTo(const Sheet& target, const RefAdjust& adjust) {
    return [&target, &adjust](std::u16string_view text,
                              const Sheet* owner) -> std::optional<std::u16string> {
        if (owner != &target && text.find(u'!') == std::u16string_view::npos) return std::nullopt;
        return adjustRefs(text, owner ? &owner->name : nullptr, adjust);
    };
}

TextRewrite relocation(int32_t dRows, int32_t dCols) {
    return [dRows, dCols](std::u16string_view text) -> std::optional<std::u16string> {
        std::u16string moved = relocateFormula(text, dRows, dCols);
        if (moved == text) return std::nullopt;
        return moved;
    };
}

// One walk over the stored cells into a fresh store, each record at its new index and its
// formula adjusted on the way; records pushed off the sheet or deleted are dropped.
void shiftCells(Sheet& sheet, const AxisEdit& e, const RefAdjust& adjust) {
    const bool rows = e.axis == Axis::Row;
    CellStore moved;
    // The walk meets cells column by column, rows rising: each new page is gathered whole.
    CellStore::Appender into(moved);
    // An array formula moves whole (editAxis refuses edits through one): it is rewritten once,
    // with its rectangle, and its cells share the result.
    std::unordered_map<const Formula*, FormulaRef> arrays;
    // An insert moves each end of a reference on its own (an index at or after the insert
    // moves on, cut at the sheet's edge), so the old tree, moved the same way, is the tree of
    // the rewritten text. Unqualified references only: a text with "!" is parsed afresh, as a
    // reference that is qualified, or that joins a qualified one, may name another sheet.
    const int32_t last = e.limit() - 1;
    const auto insertMove = [&](const FormulaNode& node, RefEndpoint& p) {
        if (node.whole == (rows ? Whole::Col : Whole::Row)) return;
        int32_t& i = rows ? p.r : p.c;
        if (i >= e.at) i = std::min(i + e.n, last);
    };
    sheet.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
        const auto i = e.index(rows ? r : c);
        if (!i || *i >= e.limit()) return;
        const int32_t nr = rows ? *i : r, nc = rows ? c : *i;
        if (const Rect* area = rec.arrayAt(r, c)) {
            auto [it, fresh] = arrays.try_emplace(rec.f.get());
            if (fresh) {
                const auto text = adjustRefs(rec.formula(), &sheet.name, adjust);
                const Rect to = e.rect(*area).value_or(*area);
                it->second =
                    !text && to == *area
                        ? rec.f
                        : FormulaRef::make(text ? std::u16string_view(*text) : rec.formula(), to);
            }
            into.put(nr, nc, CellRecord{rec.v, it->second, rec.s});
            return;
        }
        if (rec.hasFormula()) {
            if (auto text = adjustRefs(rec.formula(), &sheet.name, adjust)) {
                FormulaRef f = FormulaRef::make(*text);
                if (e.n > 0 && rec.f->parsed() && rec.f->ast() &&
                    rec.formula().find(u'!') == std::u16string_view::npos) {
                    f->setAst(remapReferences(*rec.f->ast(), insertMove));
                }
                into.put(nr, nc, CellRecord{rec.v, std::move(f), rec.s});
                return;
            }
        }
        into.put(nr, nc, rec);
    });
    into.finish();
    sheet.cells = std::move(moved);
    sheet.recomputeBounds();
}

void shiftSizes(AxisSizes& sizes, const AxisEdit& e) {
    std::map<int32_t, double> out;
    for (const auto& [i, size] : sizes.sizes()) {
        if (auto j = e.index(i); j && *j < e.limit()) out.emplace_hint(out.end(), *j, size);
    }
    sizes.setSizes(std::move(out));
}

// The first index of lo..hi that a deletion leaves, in the old numbering (the area survives).
int32_t survivingStart(const AxisEdit& e, int32_t lo) {
    return e.n < 0 && lo >= e.at && lo < e.at - e.n ? e.at - e.n : lo;
}

// Relative references in a rule or validation are written for the top-left cell of its area.
// When a deletion takes that cell but the area survives, the formulas are first moved onto the
// first surviving cell, so they go on reading what they read there; the reference adjustment
// then maps them to the new numbering. Otherwise ‘$B2>100’ on A2:A10 would turn into
// ‘#REF!>100’ when row 2 goes, instead of staying ‘$B2>100’ on A2:A9.
CellAddress survivingAnchor(const AxisEdit& e, const Rect& r) {
    return e.axis == Axis::Row ? CellAddress{survivingStart(e, r.r1), r.c1}
                               : CellAddress{r.r1, survivingStart(e, r.c1)};
}

void shiftRules(Sheet& sheet, const AxisEdit& e) {
    std::erase_if(sheet.cf, [&](CfRule& rule) {
        const auto moved = e.rect(rule.rect);
        if (!moved) return true;
        const CellAddress anchor = survivingAnchor(e, rule.rect);
        if (anchor.r != rule.rect.r1 || anchor.c != rule.rect.c1) {
            rewriteRuleFormulas(rule, relocation(anchor.r - rule.rect.r1, anchor.c - rule.rect.c1));
        }
        rule.rect = *moved;
        return false;
    });
}

// A validation's formulas are written for the top-left cell of its first area; when that area
// goes, the next surviving one takes over as the anchor.
void shiftValidations(Sheet& sheet, const AxisEdit& e) {
    std::erase_if(sheet.validations, [&](ValidationRecord& check) {
        if (check.rects.empty()) return true;
        const Rect first = check.rects.front();
        std::vector<Rect> kept;
        CellAddress anchor{first.r1, first.c1};
        for (const Rect& r : check.rects) {
            const auto moved = e.rect(r);
            if (!moved) continue;
            if (kept.empty()) anchor = survivingAnchor(e, r);
            kept.push_back(*moved);
        }
        if (kept.empty()) return true;
        if (anchor.r != first.r1 || anchor.c != first.c1) {
            rewriteValidationFormulas(check, relocation(anchor.r - first.r1, anchor.c - first.c1));
        }
        check.rects = std::move(kept);
        return false;
    });
}

void shiftNotes(Sheet& sheet, const AxisEdit& e) {
    std::erase_if(sheet.comments, [&](CommentRecord& note) {
        int32_t& i = e.axis == Axis::Row ? note.r : note.c;
        const auto j = e.index(i);
        if (!j || *j >= e.limit()) return true;
        i = *j;
        return false;
    });
}

void shiftFilter(Sheet& sheet, const AxisEdit& e) {
    if (!sheet.filter) return;
    const auto moved = e.rect(sheet.filter->rect);
    if (!moved) {
        sheet.filter.reset();
        return;
    }
    sheet.filter->rect = *moved;
    if (e.axis != Axis::Col) return;
    std::map<int32_t, std::set<std::u16string>> cols;
    for (auto& [c, shown] : sheet.filter->cols) {
        if (auto j = e.index(c); j && *j < e.limit()) cols.emplace(*j, std::move(shown));
    }
    sheet.filter->cols = std::move(cols);
}

void shiftFrozen(Sheet& sheet, const AxisEdit& e) {
    int32_t& frozen = e.axis == Axis::Row ? sheet.freezeRows : sheet.freezeCols;
    if (e.n > 0 && e.at < frozen) frozen = std::min(frozen + e.n, e.limit());
}

void applyAxisEdit(Workbook& wb, Sheet& sheet, const AxisEdit& e) {
    const RefAdjust adjust = axisAdjust(e, sheet);
    shiftCells(sheet, e, adjust);
    shiftSizes(e.axis == Axis::Row ? sheet.rows : sheet.cols, e);
    // A merge cut down to one cell merges nothing and goes too.
    std::erase_if(sheet.merges, [&](Rect& merge) {
        const auto moved = e.rect(merge);
        if (!moved || moved->cellCount() == 1) return true;
        merge = *moved;
        return false;
    });
    std::erase_if(sheet.hyperlinks, [&](HyperlinkRecord& link) {
        const auto moved = e.rect(link.rect);
        if (moved) link.rect = *moved;
        return !moved;
    });
    shiftRules(sheet, e);
    shiftValidations(sheet, e);
    shiftNotes(sheet, e);
    shiftFilter(sheet, e);
    shiftFrozen(sheet, e);

    const FormulaRewrite rewrite = refsTo(sheet, adjust);
    for (Sheet* other : wb.sheets()) {
        if (other != &sheet) rewriteCellFormulas(*other, rewrite);  // the edited one's are done
        rewriteRecordFormulas(*other, rewrite);
    }
    rewriteNameFormulas(wb, rewrite);
    rebuildAndRecalc(wb);
}

// Rows or columns inserted or deleted through an array formula would tear it apart, and so
// would an insert pushing part of one off the sheet: refused before anything changes. Deleting
// all of an array's rows (columns) deletes it; pushing it wholly off the sheet drops it.
void refuseTearingArrays(const Workbook& wb, const Sheet& sheet, const AxisEdit& e) {
    const bool rows = e.axis == Axis::Row;
    for (const FormulaRef& f : wb.arrays(sheet)) {
        const Rect& a = *f->arrayRect();
        const int64_t lo = rows ? a.r1 : a.c1, hi = rows ? a.r2 : a.c2;
        bool torn;
        if (e.n > 0) {
            torn = (lo < e.at && e.at <= hi) ||
                   (lo >= e.at && lo + e.n < e.limit() && hi + e.n >= e.limit());
        } else {
            const int64_t last = int64_t{e.at} - e.n - 1;
            torn = lo <= last && hi >= e.at && !(lo >= e.at && hi <= last);
        }
        if (torn) throw ArrayEditError();
    }
}

void editAxis(Workbook& wb, Sheet& sheet, Axis axis, int32_t at, int32_t count, bool insert) {
    AxisEdit e{axis, at, 0};
    if (count < 1 || at < 0 || at >= e.limit() || !listed(wb, sheet)) return;
    // Past the edge there is nothing to move: a larger count changes nothing more.
    count = std::min(count, e.limit() - at);
    e.n = insert ? count : -count;
    refuseTearingArrays(wb, sheet, e);
    const bool rows = axis == Axis::Row;
    const char16_t* label = insert ? (rows ? u"Insert rows" : u"Insert columns")
                                   : (rows ? u"Delete rows" : u"Delete columns");
    wb.transact(
        label, [&] { applyAxisEdit(wb, sheet, e); }, true);
}

}  // namespace

void insertRows(Workbook& wb, Sheet& sheet, int32_t at, int32_t count) {
    editAxis(wb, sheet, Axis::Row, at, count, true);
}

void deleteRows(Workbook& wb, Sheet& sheet, int32_t at, int32_t count) {
    editAxis(wb, sheet, Axis::Row, at, count, false);
}

void insertColumns(Workbook& wb, Sheet& sheet, int32_t at, int32_t count) {
    editAxis(wb, sheet, Axis::Col, at, count, true);
}

void deleteColumns(Workbook& wb, Sheet& sheet, int32_t at, int32_t count) {
    editAxis(wb, sheet, Axis::Col, at, count, false);
}

void renameSheet(Workbook& wb, Sheet& sheet, const std::u16string& newName) {
    if (newName == sheet.name || !listed(wb, sheet)) return;
    wb.transact(
        u"Rename sheet",
        [&] {
            requalifySheet(wb, sheet, newName);
            rebuildAndRecalc(wb);
        },
        true);
}

bool deleteSheet(Workbook& wb, Sheet& sheet) {
    const int32_t index = wb.sheetIndex(&sheet);
    if (index < 0 || wb.sheets().size() < 2) return false;
    wb.transact(
        u"Delete sheet",
        [&] {
            auto& list = wb.sheetList();
            list.erase(list.begin() + index);
            std::vector<NameRecord> names = wb.names();
            std::erase_if(names, [&](const NameRecord& n) { return n.scope == sheet.id; });
            wb.replaceNames(std::move(names));
            const RefAdjust adjust = [&sheet](std::u16string_view name, RangeRef&) {
                return !equalsIgnoreCase(name, sheet.name);
            };
            rewriteAllFormulas(wb, refsTo(sheet, adjust));
            rebuildAndRecalc(wb);
        },
        true);
    return true;
}

void moveSheet(Workbook& wb, int32_t from, int32_t to) {
    auto& list = wb.sheetList();
    const auto count = static_cast<int32_t>(list.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    wb.transact(
        u"Move sheet",
        [&] {
            Sheet* moved = list[from];
            list.erase(list.begin() + from);
            list.insert(list.begin() + to, moved);
        },
        true);
}

Sheet& duplicateSheet(Workbook& wb, Sheet& source) {
    const int32_t index = wb.sheetIndex(&source);
    if (index < 0) return source;
    Sheet* made = wb.transact(
        u"Duplicate sheet",
        [&] {
            Sheet& copy =
                wb.addSheet(wb.uniqueSheetName(source.name), static_cast<std::size_t>(index) + 1);
            const std::u16string name = copy.name;
            copy.content() = source.content();
            copy.name = name;
            // Record by record into pages of its own: a formula's computed value is written into
            // its page in place, so two live sheets must never share one.
            copy.cells = CellStore{};
            source.cells.forEach(
                [&](int32_t r, int32_t c, const CellRecord& rec) { copy.cells.put(r, c, rec); });
            for (CfRule& rule : copy.cf) rule.id = wb.takeRuleId();
            // A filter belongs to the sheet it was set on; the copy shows its rows as they are.
            copy.filter.reset();
            for (const NameRecord& n : wb.names()) {
                if (n.scope == source.id) wb.setName(n.name, n.refers, copy.id);
            }
            copy.recomputeBounds();
            rebuildAndRecalc(wb);
            return &copy;
        },
        true);
    return *made;
}

Sheet& addSheet(Workbook& wb, std::optional<std::u16string> name,
                std::optional<std::size_t> index) {
    Sheet* made = wb.transact(
        u"Add sheet",
        [&] {
            if (name) name = wb.uniqueSheetName(*name);
            Sheet& sheet = wb.addSheet(std::move(name), index);
            // A formula that named the sheet before it existed reads "#REF!" until its
            // references are resolved again.
            rebuildAndRecalc(wb);
            return &sheet;
        },
        true);
    return *made;
}

}  // namespace cellora
