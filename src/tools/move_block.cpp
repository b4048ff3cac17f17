/*
 * Moves a block of cells, within a sheet or to another sheet, as a cut and paste does. moveBlock
 * checks the destination and array formulas, then in one transaction copies the source records,
 * clears destination and source, and writes the copies at their new place, qualifying formulas
 * that leave their sheet. It moves merges too, then calls moveAttached for notes, hyperlinks,
 * validations and conditional-format rules, and followBlock so that every reference into the
 * block, on any sheet, points at its new place. moveRefs and qualifyRefs are the token-level
 * rewrites they use; clearAttached cuts attached records out of a region without copying them.
 */
#include "tools/move_block.h"

#include <algorithm>
#include <unordered_map>

#include "core/text.h"
#include "core/workbook.h"
#include "formula/rewrite.h"
#include "formula/sheet_formulas.h"
#include "formula/tokenizer.h"
#include "tools/array_carry.h"
#include "tools/rect_pieces.h"

namespace cellora {

namespace {

// A reference to one cell: no second end and no whole row or column.
bool isSingleCell(const FormulaToken& t) {
    return t.kind == TokenKind::Ref && !t.range.b && t.range.whole == Whole::None;
}

// The index of the cell that closes a range ‘A1 : B5’ opened by the cell at i, or i itself: the
// parser reads such a pair as one range with the sheet of the first.
std::size_t rangePartner(const std::vector<FormulaToken>& tokens, std::size_t i) {
    if (!isSingleCell(tokens[i])) return i;
    const auto skip = [&](std::size_t k) {
        while (k < tokens.size() && tokens[k].kind == TokenKind::Ws) ++k;
        return k;
    };
    // Whitespace tokens around ":" are skipped, so "A1 : B5" pairs the A1 token with the B5 token;
    // anything else leaves i.
    std::size_t k = skip(i + 1);
    if (k == tokens.size() || tokens[k].kind != TokenKind::Op || tokens[k].text != u":") return i;
    k = skip(k + 1);
    return k < tokens.size() && isSingleCell(tokens[k]) ? k : i;
}

// The qualifier of a reference token as written, "!" included; empty when unqualified.
std::u16string_view qualifierOf(std::u16string_view text, const FormulaToken& t) {
    if (!t.sheet) return {};
    const auto written = text.substr(t.start, t.end - t.start);
    // Everything up to the token's last "!", so the sheet name keeps the quoting it was written
    // with.
    return written.substr(0, written.rfind(u'!') + 1);
}

void moveEnd(RefEndpoint& p, int32_t dr, int32_t dc) {
    p.r += dr;
    p.c += dc;
}

}  // namespace

std::optional<std::u16string> moveRefs(std::u16string_view text, std::u16string_view own,
                                       std::u16string_view fromName, const Rect& src, int32_t dr,
                                       int32_t dc, const std::u16string* toName) {
    const std::vector<FormulaToken> tokens = tokenizeFormula(text);
    std::u16string out;
    std::size_t done = 0;
    bool changed = false;
    // Copies the text since the previous rewrite, then the new text; done marks the first
    // character not yet copied.
    const auto replace = [&](std::size_t start, std::size_t end, std::u16string_view with) {
        out.append(text.substr(done, start - done));
        out.append(with);
        done = end;
        changed = true;
    };
    // With toName every reference that moves is written with the destination's quoted name,
    // including those that had no qualifier.
    const std::u16string newQualifier = toName ? quoteSheetName(*toName) + u"!" : std::u16string();
    const auto qualifier = [&](const FormulaToken& t) {
        return toName ? std::u16string(newQualifier) : std::u16string(qualifierOf(text, t));
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const FormulaToken& t = tokens[i];
        if (t.kind != TokenKind::Ref) continue;
        const std::size_t j = rangePartner(tokens, i);
        const FormulaToken& last = tokens[j];
        // The partner token is consumed with its opener, so the loop never reads it as a reference
        // of its own.
        i = j;
        // A reference belongs to the sheet it names, or without a qualifier to own, the sheet
        // holding the formula; names compare ignoring case.
        if (!equalsIgnoreCase(t.sheet ? std::u16string_view(*t.sheet) : own, fromName)) continue;
        RangeRef range = t.range;
        if (&last != &t) range.b = last.range.a;
        // Whole rows and columns stay where they are.
        if (range.whole != Whole::None) continue;
        // Only references lying wholly inside the block follow it; a range reaching outside stays
        // as written. Example: block A1:C3 moved 5 rows down turns A1:B2 into rows 6 to 7, while
        // A1:D2 is left alone.
        if (!src.contains(range.a.r, range.a.c)) continue;
        if (range.b && !src.contains(range.b->r, range.b->c)) continue;
        moveEnd(range.a, dr, dc);
        if (range.b) moveEnd(*range.b, dr, dc);
        if (&last == &t) {
            replace(t.start, t.end, qualifier(t) + refText(range.a, range.b, range.whole));
            continue;
        }
        // The two tokens are rewritten apart, so the text between them, spacing included, stays as
        // typed.
        replace(t.start, t.end, qualifier(t) + refText(range.a));
        // The closing cell keeps its own qualifier, if it had one.
        const std::u16string second = last.sheet ? qualifier(last) : std::u16string();
        replace(last.start, last.end, second + refText(*range.b));
    }
    // Nothing in the text pointed into the block, so there is no new text.
    if (!changed) return std::nullopt;
    out.append(text.substr(done));
    return out;
}

// Puts the quoted sheetName and "!" before each reference written without a sheet; qualified
// references stay as they are. A formula moved to another sheet goes through this so its
// references still read the sheet it came from.
std::u16string qualifyRefs(std::u16string_view text, std::u16string_view sheetName) {
    const std::u16string prefix = quoteSheetName(sheetName) + u"!";
    std::u16string out;
    std::size_t done = 0;
    for (const FormulaToken& t : tokenizeFormula(text)) {
        if (t.kind != TokenKind::Ref || t.sheet) continue;
        out.append(text.substr(done, t.start - done));
        out += prefix;
        done = t.start;
    }
    out.append(text.substr(done));
    return out;
}

namespace {

// True when the sheet holds any record of the four kinds that moveAttached and clearAttached
// handle.
bool holdsRecords(const Sheet& sheet) {
    return !sheet.comments.empty() || !sheet.hyperlinks.empty() || !sheet.validations.empty() ||
           !sheet.cf.empty();
}

bool anyRecords(const Workbook& wb) {
    return std::any_of(wb.sheets().begin(), wb.sheets().end(),
                       [](const Sheet* s) { return holdsRecords(*s); });
}

// Rules that judge their whole area at once: splitting one would change what it finds.
bool judgesWholeArea(const CfRule& rule) {
    static constexpr std::u16string_view kinds[] = {u"dup",   u"unique", u"top",   u"bottom",
                                                    u"above", u"below",  u"scale", u"bar"};
    return std::find(std::begin(kinds), std::end(kinds), rule.type) != std::end(kinds);
}

bool meetsAny(const Rect& r, const std::vector<Rect>& regions) {
    return std::any_of(regions.begin(), regions.end(),
                       [&](const Rect& region) { return overlaps(r, region); });
}

// True when r lies wholly within a single region; a rule spread over two regions without lying
// inside either one is not inside any.
bool insideAny(const Rect& r, const std::vector<Rect>& regions) {
    return std::any_of(regions.begin(), regions.end(),
                       [&](const Rect& region) { return within(r, region); });
}

// Moves the relative parts of a record's formulas by (dr, dc); across sheets, unqualified
// references then name the sheet the record came from.
TextRewrite reanchor(int32_t dr, int32_t dc, const std::u16string* fromName = nullptr) {
    return [=](std::u16string_view text) -> std::optional<std::u16string> {
        // The fromName pointer is captured, so the string it points at must outlive the returned
        // rewrite. An unchanged text is reported as nothing, as moveRefs does.
        std::u16string out = relocateFormula(text, dr, dc);
        if (fromName) out = qualifyRefs(out, *fromName);
        if (out == text) return std::nullopt;
        return out;
    };
}

void cutNotes(Sheet& sheet, const std::vector<Rect>& regions) {
    // A note goes with its single cell: it is removed when that cell lies in any region.
    std::erase_if(sheet.comments, [&](const CommentRecord& note) {
        return std::any_of(regions.begin(), regions.end(),
                           [&](const Rect& region) { return region.contains(note.r, note.c); });
    });
}

void cutLinks(Sheet& sheet, const std::vector<Rect>& regions) {
    std::vector<HyperlinkRecord> kept;
    for (const HyperlinkRecord& link : sheet.hyperlinks) {
        // cutOut gives the parts of the link's area outside the regions; each becomes a link of
        // its own, and a link wholly inside them vanishes.
        for (const Rect& piece : cutOut(link.rect, regions)) {
            HyperlinkRecord part = link;
            part.rect = piece;
            kept.push_back(std::move(part));
        }
    }
    sheet.hyperlinks = std::move(kept);
}

void cutValidations(Sheet& sheet, const std::vector<Rect>& regions) {
    std::vector<ValidationRecord> kept;
    for (const ValidationRecord& check : sheet.validations) {
        std::vector<Rect> rects;
        for (const Rect& r : check.rects) {
            for (const Rect& piece : cutOut(r, regions)) rects.push_back(piece);
        }
        // A validation with no area left is dropped.
        if (rects.empty()) continue;
        ValidationRecord part = check;
        // When its area changed, the formulas follow the offset between the old and new first
        // rectangles' top-left corners, e.g. 3 rows when the first piece now starts 3 rows lower.
        if (rects != check.rects && !check.rects.empty()) {
            const Rect& was = check.rects.front();
            rewriteValidationFormulas(
                part, reanchor(rects.front().r1 - was.r1, rects.front().c1 - was.c1));
        }
        part.rects = std::move(rects);
        kept.push_back(std::move(part));
    }
    sheet.validations = std::move(kept);
}

// The rules of a sheet with the cleared regions cut out, each followed by its moved copy when
// `copyOf` makes one (a move within one sheet keeps a rule and its copy together).
template <typename CopyOf>
void cutRules(Workbook& wb, Sheet& sheet, const std::vector<Rect>& regions, CopyOf&& copyOf) {
    std::vector<CfRule> kept;
    for (const CfRule& rule : sheet.cf) {
        // The copy is made from the rule as it was, before any cutting below.
        std::optional<CfRule> copy = copyOf(rule);
        if (!meetsAny(rule.rect, regions)) {
            kept.push_back(rule);
        } else if (judgesWholeArea(rule)) {
            // A rule judging its whole area is never split: it keeps its full area unless a single
            // region holds all of it, and then it is dropped.
            if (!insideAny(rule.rect, regions)) kept.push_back(rule);
        } else {
            // Each piece becomes a new rule with a fresh id and formulas anchored at the piece's
            // top-left; a rule wholly inside the regions gives no pieces and is gone.
            for (const Rect& piece : cutOut(rule.rect, regions)) {
                CfRule part = rule;
                part.id = wb.takeRuleId();
                part.rect = piece;
                rewriteRuleFormulas(part,
                                    reanchor(piece.r1 - rule.rect.r1, piece.c1 - rule.rect.c1));
                kept.push_back(std::move(part));
            }
        }
        // The copy lands right after its source rule, so on one sheet it keeps that rule's place
        // in the order CfEngine::evaluate walks, where the earliest match wins.
        if (copy) kept.push_back(std::move(*copy));
    }
    sheet.cf = std::move(kept);
}

// Used where rules are only cut and their copies are gathered elsewhere.
std::optional<CfRule> noCopy(const CfRule&) {
    return std::nullopt;
}

}  // namespace

AttachedCopies moveAttached(Workbook& wb, Sheet& from, const Rect& src, Sheet& to, int32_t dr,
                            int32_t dc) {
    AttachedCopies copies;
    const bool same = &from == &to;
    // Nothing moves when the block stays in place, and no transaction opens when neither sheet
    // holds attached records; the returned copies are then empty.
    if (same && dr == 0 && dc == 0) return copies;
    if (!holdsRecords(from) && !holdsRecords(to)) return copies;
    const Rect dst = shifted(src, dr, dc);
    // On one sheet both the source and the destination are cleared there, so the old records under
    // the destination give way to the moved ones.
    const std::vector<Rect> fromRegions = same ? std::vector<Rect>{src, dst} : std::vector{src};
    const std::vector<Rect> toRegions{dst};
    // Across sheets the carried formulas are qualified with the source sheet's name.
    const std::u16string* qualify = same ? nullptr : &from.name;

    wb.transact(
        u"Move cells",
        [&] {
            // Notes.
            std::vector<CommentRecord> notes;
            // Each kind is gathered from the source before the cutting below removes it, then
            // appended on to.
            for (const CommentRecord& note : from.comments) {
                if (!src.contains(note.r, note.c)) continue;
                CommentRecord moved = note;
                moved.r += dr;
                moved.c += dc;
                notes.push_back(std::move(moved));
            }
            cutNotes(from, fromRegions);
            if (!same) cutNotes(to, toRegions);
            to.comments.insert(to.comments.end(), notes.begin(), notes.end());

            // Hyperlinks.
            std::vector<HyperlinkRecord> links;
            for (const HyperlinkRecord& link : from.hyperlinks) {
                // Only the part of a link inside the block moves; cutLinks keeps the rest where it
                // was.
                if (const auto part = intersection(link.rect, src)) {
                    HyperlinkRecord moved = link;
                    moved.rect = shifted(*part, dr, dc);
                    links.push_back(std::move(moved));
                }
            }
            cutLinks(from, fromRegions);
            if (!same) cutLinks(to, toRegions);
            to.hyperlinks.insert(to.hyperlinks.end(), links.begin(), links.end());

            // Validations.
            std::vector<ValidationRecord> checks;
            for (const ValidationRecord& check : from.validations) {
                std::vector<Rect> parts;
                for (const Rect& r : check.rects) {
                    if (const auto part = intersection(r, src))
                        parts.push_back(shifted(*part, dr, dc));
                }
                if (parts.empty()) continue;
                ValidationRecord moved = check;
                const Rect& was = check.rects.front();
                // Formulas move by the offset between the old first rectangle and the first moved
                // part. Example: a validation over rows 0 to 9 with a block over rows 5 to 20
                // moved 10 down: the part rows 5 to 9 lands on rows 15 to 19, and the formulas
                // move 15 rows.
                rewriteValidationFormulas(
                    moved, reanchor(parts.front().r1 - was.r1, parts.front().c1 - was.c1, qualify));
                moved.rects = std::move(parts);
                checks.push_back(std::move(moved));
            }
            cutValidations(from, fromRegions);
            if (!same) cutValidations(to, toRegions);
            to.validations.insert(to.validations.end(), checks.begin(), checks.end());
            // The copies sit at the end of to.validations, and followBlock uses this count to find
            // them.
            copies.validations = checks.size();

            // Conditional-format rules.
            const auto copyOf = [&](const CfRule& rule) -> std::optional<CfRule> {
                const auto part = intersection(rule.rect, src);
                // A whole-area rule moves only when the block holds all of it; otherwise the
                // overlapping part moves under a fresh id, recorded for followBlock.
                if (!part || (judgesWholeArea(rule) && !within(rule.rect, src)))
                    return std::nullopt;
                CfRule moved = rule;
                moved.id = wb.takeRuleId();
                moved.rect = shifted(*part, dr, dc);
                rewriteRuleFormulas(moved, reanchor(moved.rect.r1 - rule.rect.r1,
                                                    moved.rect.c1 - rule.rect.c1, qualify));
                copies.ruleIds.push_back(moved.id);
                return moved;
            };
            // On one sheet each copy follows its rule (see cutRules); across sheets the copies are
            // gathered first, both sheets are cut, and the copies go to the end of to.cf.
            if (same) {
                cutRules(wb, from, fromRegions, copyOf);
            } else {
                std::vector<CfRule> moved;
                for (const CfRule& rule : from.cf) {
                    if (auto copy = copyOf(rule)) moved.push_back(std::move(*copy));
                }
                cutRules(wb, from, fromRegions, noCopy);
                cutRules(wb, to, toRegions, noCopy);
                to.cf.insert(to.cf.end(), moved.begin(), moved.end());
            }
        },
        true);
    return copies;
}

// Cuts notes, links, validations and rules out of the region without copying them; a sheet holding
// none of these opens no transaction.
void clearAttached(Workbook& wb, Sheet& sheet, const Rect& region) {
    if (!holdsRecords(sheet)) return;
    const std::vector<Rect> regions{region};
    wb.transact(
        u"Move cells",
        [&] {
            cutNotes(sheet, regions);
            cutLinks(sheet, regions);
            cutValidations(sheet, regions);
            cutRules(wb, sheet, regions, noCopy);
        },
        true);
}

namespace {

// Every reference into `src` on `from`, anywhere in the workbook, follows the block. The rules
// and validations that moveAttached carried over were re-anchored to their new place already;
// they are first put back over the block, so that what they read inside it is moved once.
void followBlock(Workbook& wb, Sheet& from, const Rect& src, Sheet& to, int32_t dr, int32_t dc,
                 const AttachedCopies& copies) {
    // A null toName keeps moved references on their sheet, each with its own qualifier.
    const std::u16string* toName = &from == &to ? nullptr : &to.name;
    const std::u16string fromName = from.name;
    for (Sheet* sheet : wb.sheets()) {
        const std::u16string own = sheet->name;
        const auto follow = [&](std::u16string_view text) {
            return moveRefs(text, own, fromName, src, dr, dc, toName);
        };

        std::vector<std::pair<CellAddress, CellRecord>> changed;
        // An array formula follows once; its cells share the result.
        std::unordered_map<const Formula*, FormulaRef> arrays;
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (!rec.hasFormula()) return;
            // Elsewhere than on the source sheet only a qualifier can name it.
            if (sheet != &from && rec.formula().find(u'!') == std::u16string_view::npos) return;
            if (const Rect* area = rec.arrayAt(r, c)) {
                // Keyed by the shared formula: its first cell rewrites the text, the other cells
                // reuse the result, and an empty FormulaRef records that it did not change.
                auto [it, fresh] = arrays.try_emplace(rec.f.get());
                if (fresh) {
                    if (auto text = follow(rec.formula()))
                        it->second = FormulaRef::make(*text, *area);
                }
                if (it->second)
                    changed.push_back({CellAddress{r, c}, CellRecord{rec.v, it->second, rec.s}});
                return;
            }
            if (auto text = follow(rec.formula())) {
                changed.push_back(
                    {CellAddress{r, c}, CellRecord{rec.v, FormulaRef::make(*text), rec.s}});
            }
        });
        // Writes wait until the walk is over, since setCell changes the store that forEach walks.
        for (auto& [at, rec] : changed) wb.setCell(*sheet, at.r, at.c, std::move(rec));

        const TextRewrite plain = follow;
        // For a carried copy, first undo moveAttached's re-anchoring, then follow the block, so a
        // reference into the block moves once. Example: moved 10 rows down, a copy's B1 was made
        // B11; back at B1, inside the block, follow moves it to B11, not B21. A reference outside
        // the block is left as it read before the re-anchoring.
        const TextRewrite carried = [&](std::u16string_view text) -> std::optional<std::u16string> {
            std::u16string back = relocateFormula(text, -dr, -dc);
            if (auto moved = follow(back)) return moved;
            if (back == text) return std::nullopt;
            return back;
        };
        // Copies are told apart by the ids moveAttached recorded, and only on to.
        for (CfRule& rule : sheet->cf) {
            const bool copy =
                sheet == &to && std::find(copies.ruleIds.begin(), copies.ruleIds.end(), rule.id) !=
                                    copies.ruleIds.end();
            rewriteRuleFormulas(rule, copy ? carried : plain);
        }
        // The last copies.validations entries on to are the carried copies.
        const std::size_t firstCopy = sheet == &to ? sheet->validations.size() - copies.validations
                                                   : sheet->validations.size();
        for (std::size_t i = 0; i < sheet->validations.size(); ++i) {
            rewriteValidationFormulas(sheet->validations[i], i >= firstCopy ? carried : plain);
        }
        for (HyperlinkRecord& link : sheet->hyperlinks) {
            if (!link.location) continue;
            if (auto text = follow(*link.location)) link.location = std::move(*text);
        }
    }
}

}  // namespace

Rect moveBlock(Workbook& wb, Sheet& from, const Rect& src, Sheet& to, int32_t r, int32_t c) {
    // The offset from the source's top-left to (r, c). A destination starting above row 0 or left
    // of column 0, or reaching past the sheet's last row or column, changes nothing and returns
    // the source.
    const int32_t dr = r - src.r1, dc = c - src.c1;
    if (r < 0 || c < 0 || int64_t{src.r2} + dr >= MaxRows || int64_t{src.c2} + dc >= MaxCols) {
        return src;
    }
    const Rect dst = shifted(src, dr, dc);
    const bool same = &from == &to;
    if (same && dr == 0 && dc == 0) return src;
    // An array formula moves whole or not at all, and is replaced whole or not at all (one
    // moving out of the way is no obstacle).
    wb.refusePartOfArray(from, src);
    for (const FormulaRef& f : wb.arrays(to)) {
        const Rect& a = *f->arrayRect();
        // An array on the destination sheet may overlap the destination only when the destination
        // holds all of it, or, on one sheet, when it lies in the source and so moves away; any
        // other overlap throws before anything changes.
        if (overlaps(a, dst) && !within(a, dst) && !(same && within(a, src))) {
            throw ArrayEditError();
        }
    }

    // Measured before the transaction, since the moves below change both merge lists.
    const bool mergesTouched = std::any_of(from.merges.begin(), from.merges.end(),
                                           [&](const Rect& m) { return overlaps(m, src); }) ||
                               std::any_of(to.merges.begin(), to.merges.end(),
                                           [&](const Rect& m) { return overlaps(m, dst); });

    wb.transact(
        u"Move cells",
        [&] {
            // Copies: the writes below change the store under the records.
            std::vector<std::pair<CellAddress, CellRecord>> taken;
            from.cells.forEachRowMajor(src, [&](int32_t rr, int32_t cc, const CellRecord& rec) {
                taken.push_back({CellAddress{rr, cc}, rec});
            });
            std::vector<CellAddress> cleared;
            // Only the addresses are kept; the records are cleared below.
            to.cells.forEachInRect(dst, [&](int32_t rr, int32_t cc, const CellRecord&) {
                cleared.push_back({rr, cc});
            });
            // Both clears run before any write, so when source and destination overlap, e.g. A1:A3
            // moved one row down, no written copy is cleared afterwards.
            for (const CellAddress& a : cleared) wb.setCell(to, a.r, a.c, std::nullopt);
            for (const auto& [a, rec] : taken) wb.setCell(from, a.r, a.c, std::nullopt);
            ArrayCarry arrays(dr, dc);
            for (auto& [a, rec] : taken) {
                if (rec.arrayAt(a.r, a.c)) {
                    // Array cells are handed to one ArrayCarry for the move; across sheets their
                    // formula text is qualified with the source name first.
                    rec.f =
                        same ? arrays.carry(rec, a.r, a.c)
                             : arrays.carry(rec, a.r, a.c, qualifyRefs(rec.formula(), from.name));
                } else if (!same && rec.hasFormula()) {
                    rec.f = FormulaRef::make(qualifyRefs(rec.formula(), from.name));
                }
                // The formula text itself is not relocated: its references keep their cells, and
                // followBlock later moves only those pointing into the block.
                wb.setCell(to, a.r + dr, a.c + dc, std::move(rec));
            }

            if (mergesTouched) {
                std::vector<Rect> moved;
                // Merges wholly inside the source move with it; merges only partly inside stay on
                // from, and any merge on to touching the destination is dropped.
                for (const Rect& m : from.merges) {
                    if (within(m, src)) moved.push_back(shifted(m, dr, dc));
                }
                std::erase_if(from.merges, [&](const Rect& m) { return within(m, src); });
                std::erase_if(to.merges, [&](const Rect& m) { return overlaps(m, dst); });
                to.merges.insert(to.merges.end(), moved.begin(), moved.end());
            }

            // Attached records move after the cells, and followBlock runs last so it sees both the
            // moved cells and the copies moveAttached made.
            const AttachedCopies copies = moveAttached(wb, from, src, to, dr, dc);
            followBlock(wb, from, src, to, dr, dc, copies);
        },
        mergesTouched || anyRecords(wb));
    return dst;
}

}  // namespace cellora
