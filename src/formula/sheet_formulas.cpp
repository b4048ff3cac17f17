#include "formula/sheet_formulas.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/workbook.h"
#include "formula/rewrite.h"

namespace cellora {

namespace {

std::size_t skipSpace(const std::vector<TokenSpan>& tokens, std::size_t i) {
    while (i < tokens.size() && tokens[i].kind == TokenKind::Ws) ++i;
    return i;
}

bool isSingleCell(const TokenSpan& t) {
    return t.kind == TokenKind::Ref && !t.range.b && t.range.whole == Whole::None;
}

// The index of the cell that closes a range ‘A1 : B5’ opened by the cell at i, or i itself.
std::size_t rangePartner(std::u16string_view text, const std::vector<TokenSpan>& tokens,
                         std::size_t i) {
    if (!isSingleCell(tokens[i])) return i;
    std::size_t k = skipSpace(tokens, i + 1);
    if (k == tokens.size() || tokens[k].kind != TokenKind::Op || text[tokens[k].start] != u':') {
        return i;
    }
    k = skipSpace(tokens, k + 1);
    return k < tokens.size() && isSingleCell(tokens[k]) ? k : i;
}

// The qualifier of a reference token as written, "!" included; empty when unqualified.
std::u16string_view qualifierOf(std::u16string_view text, const TokenSpan& t) {
    if (!t.qualified) return {};
    const auto written = text.substr(t.start, t.end - t.start);
    return written.substr(0, written.rfind(u'!') + 1);
}

// Builds the new text lazily: nothing is copied until the first replacement.
class Splicer {
  public:
    explicit Splicer(std::u16string_view text) : text_(text) {}
    void replace(std::size_t start, std::size_t end, std::u16string_view with) {
        replaceBy(start, end, [&](std::u16string& out) { out.append(with); });
    }
    // Replaces text[start, end) with what `write` adds to the end of the text it is given.
    template <typename Write>
    void replaceBy(std::size_t start, std::size_t end, Write&& write) {
        if (!changed_) out_.reserve(text_.size() + 16);
        out_.append(text_.substr(done_, start - done_));
        write(out_);
        done_ = end;
        changed_ = true;
    }
    std::optional<std::u16string> finish() {
        if (!changed_) return std::nullopt;
        out_.append(text_.substr(done_));
        return std::move(out_);
    }

  private:
    std::u16string_view text_;
    std::u16string out_;
    std::size_t done_ = 0;
    bool changed_ = false;
};

// Rule bounds are literals unless they begin with "=" (after trimming); the "=" is kept.
void rewriteBound(std::optional<std::u16string>& bound, const TextRewrite& rewrite,
                  bool equalsOptional) {
    if (!bound) return;
    const std::u16string_view t = trim(*bound);
    const bool hasEquals = !t.empty() && t.front() == u'=';
    if (!hasEquals && !equalsOptional) return;
    auto out = rewrite(hasEquals ? t.substr(1) : t);
    if (!out) return;
    bound = hasEquals ? u"=" + *out : std::move(*out);
}

std::optional<std::u16string> changedOnly(std::u16string text, std::u16string_view old) {
    if (text == old) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::u16string> adjustRefs(std::u16string_view text, const std::u16string* own,
                                         const RefAdjust& adjust) {
    // Most formulas are unqualified and name their own sheet: their tokens need no texts. An
    // edit rewrites every formula of a sheet, so one list serves them all.
    thread_local std::vector<TokenSpan> tokens;
    tokenSpans(text, tokens);
    Splicer out(text);
    std::u16string named;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TokenSpan& t = tokens[i];
        if (t.kind != TokenKind::Ref) continue;
        const std::size_t j = rangePartner(text, tokens, i);
        const TokenSpan& last = tokens[j];
        const std::u16string* sheet = own;
        if (t.qualified) {
            named = referenceSheet(text, t);
            sheet = &named;
        }
        i = j;
        if (!sheet) continue;
        RangeRef range = t.range;
        if (&last != &t) range.b = last.range.a;
        if (!adjust(*sheet, range)) {
            out.replace(t.start, last.end, u"#REF!");
            continue;
        }
        if (&last == &t) {
            if (range == t.range) continue;
            out.replaceBy(t.start, t.end, [&](std::u16string& o) {
                o += qualifierOf(text, t);
                appendRefText(o, range.a, range.b, range.whole);
            });
            continue;
        }
        // Two tokens: re-print only the end that moved, each after its own qualifier.
        if (range.a != t.range.a) {
            out.replaceBy(t.start, t.end, [&](std::u16string& o) {
                o += qualifierOf(text, t);
                appendRefText(o, range.a);
            });
        }
        if (*range.b != last.range.a) {
            out.replaceBy(last.start, last.end, [&](std::u16string& o) {
                o += qualifierOf(text, last);
                appendRefText(o, *range.b);
            });
        }
    }
    return out.finish();
}

void rewriteRuleFormulas(CfRule& rule, const TextRewrite& rewrite) {
    if (rule.type == u"formula") {
        rewriteBound(rule.v1, rewrite, true);
    } else if (rule.type == u"cell") {
        rewriteBound(rule.v1, rewrite, false);
        rewriteBound(rule.v2, rewrite, false);
    }
}

void rewriteValidationFormulas(ValidationRecord& check, const TextRewrite& rewrite) {
    for (auto* f : {&check.f1, &check.f2}) {
        if (!*f) continue;
        if (auto text = rewrite(**f)) *f = std::move(*text);
    }
}

void rewriteCellFormulas(Sheet& sheet, const FormulaRewrite& rewrite) {
    // Collected first: the store cannot be written while it is walked.
    std::vector<std::pair<CellAddress, CellRecord>> changed;
    // An array formula is rewritten once; its cells share the result.
    std::unordered_map<const Formula*, FormulaRef> arrays;
    sheet.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
        if (!rec.hasFormula()) return;
        if (const Rect* area = rec.arrayAt(r, c)) {
            auto [it, fresh] = arrays.try_emplace(rec.f.get());
            if (fresh) {
                auto text = rewrite(rec.formula(), &sheet);
                if (text && *text != rec.formula()) it->second = FormulaRef::make(*text, *area);
            }
            if (it->second)
                changed.push_back({CellAddress{r, c}, CellRecord{rec.v, it->second, rec.s}});
            return;
        }
        auto text = rewrite(rec.formula(), &sheet);
        if (!text || *text == rec.formula()) return;
        changed.push_back({CellAddress{r, c}, CellRecord{rec.v, FormulaRef::make(*text), rec.s}});
    });
    for (auto& [at, rec] : changed) sheet.cells.put(at.r, at.c, std::move(rec));
}

void rewriteRecordFormulas(Sheet& sheet, const FormulaRewrite& rewrite) {
    const TextRewrite own = [&](std::u16string_view text) { return rewrite(text, &sheet); };
    for (CfRule& rule : sheet.cf) rewriteRuleFormulas(rule, own);
    for (ValidationRecord& check : sheet.validations) rewriteValidationFormulas(check, own);
    std::erase_if(sheet.hyperlinks, [&](HyperlinkRecord& link) {
        if (!link.location) return false;
        auto text = rewrite(*link.location, &sheet);
        if (!text) return false;
        link.location = std::move(*text);
        return link.location->find(u"#REF!") != std::u16string::npos;
    });
}

void rewriteNameFormulas(Workbook& wb, const FormulaRewrite& rewrite) {
    std::vector<NameRecord> names = wb.names();
    bool changed = false;
    for (NameRecord& n : names) {
        const Sheet* scope = n.scope ? wb.sheetById(*n.scope) : nullptr;
        if (auto text = rewrite(n.refers, scope); text && *text != n.refers) {
            n.refers = std::move(*text);
            changed = true;
        }
    }
    if (changed) wb.replaceNames(std::move(names));
}

void rewriteAllFormulas(Workbook& wb, const FormulaRewrite& rewrite) {
    for (Sheet* sheet : wb.sheets()) {
        rewriteCellFormulas(*sheet, rewrite);
        rewriteRecordFormulas(*sheet, rewrite);
    }
    rewriteNameFormulas(wb, rewrite);
}

void requalifySheet(Workbook& wb, Sheet& sheet, const std::u16string& newName) {
    const std::u16string oldName = sheet.name;
    sheet.name = newName;
    rewriteAllFormulas(wb, [&](std::u16string_view text, const Sheet*) {
        // Only a qualifier can name a sheet.
        if (text.find(u'!') == std::u16string_view::npos) return std::optional<std::u16string>();
        return changedOnly(renameSheetRefs(text, oldName, newName), text);
    });
}

void normalizeSheetNames(Workbook& wb) {
    // Every other sheet's current name, lower-cased and counted, so that a file of thousands of
    // same-named sheets is repaired in one pass instead of comparing every candidate with every
    // sheet.
    std::unordered_map<std::u16string, int> taken;
    for (const Sheet* sheet : wb.sheets()) ++taken[toLower(sheet->name)];
    for (Sheet* sheet : wb.sheets()) {
        const auto own = taken.find(toLower(sheet->name));
        if (--own->second == 0) taken.erase(own);
        const std::u16string wanted = Workbook::firstFreeSheetName(
            sanitizeSheetName(sheet->name),
            [&](std::u16string_view candidate) { return taken.count(toLower(candidate)) > 0; });
        if (wanted != sheet->name) requalifySheet(wb, *sheet, wanted);
        ++taken[toLower(wanted)];
    }
}

}  // namespace cellora
