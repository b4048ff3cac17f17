#include "formula/sheet_formulas.h"

#include <algorithm>

#include "core/workbook.h"
#include "formula/rewrite.h"

namespace cellora {

namespace {

// Rule bounds are literals unless they begin with "=" (after trimming); the "=" is kept.
std::optional<std::u16string> rewriteBound(const std::optional<std::u16string>& bound,
                                           const Sheet* owner, const FormulaRewrite& rewrite,
                                           bool equalsOptional) {
    if (!bound) return std::nullopt;
    std::u16string_view t = trim(*bound);
    const bool hasEquals = !t.empty() && t.front() == u'=';
    if (!hasEquals && !equalsOptional) return std::nullopt;
    auto out = rewrite(hasEquals ? t.substr(1) : t, owner);
    if (!out) return std::nullopt;
    return hasEquals ? u"=" + *out : *out;
}

}  // namespace

void rewriteAllFormulas(Workbook& wb, const FormulaRewrite& rewrite) {
    for (Sheet* sheet : wb.sheets()) {
        std::vector<std::pair<CellAddress, CellRecord>> changed;
        sheet->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (!rec.hasFormula()) return;
            auto text = rewrite(rec.formula(), sheet);
            if (!text || *text == rec.formula()) return;
            changed.push_back({CellAddress{r, c}, CellRecord{rec.v, FormulaRef::make(*text), rec.s}});
        });
        for (auto& [at, rec] : changed) sheet->cells.put(at.r, at.c, std::move(rec));

        for (CfRule& rule : sheet->cf) {
            const bool formulaRule = rule.type == u"formula";
            if (rule.type != u"cell" && !formulaRule) continue;
            if (auto v = rewriteBound(rule.v1, sheet, rewrite, formulaRule)) rule.v1 = std::move(v);
            if (!formulaRule) {
                if (auto v = rewriteBound(rule.v2, sheet, rewrite, false)) rule.v2 = std::move(v);
            }
        }
        for (ValidationRecord& check : sheet->validations) {
            for (auto* f : {&check.f1, &check.f2}) {
                if (!*f) continue;
                if (auto text = rewrite(**f, sheet)) *f = std::move(*text);
            }
        }
        for (HyperlinkRecord& link : sheet->hyperlinks) {
            if (!link.location) continue;
            if (auto text = rewrite(*link.location, sheet)) link.location = std::move(*text);
        }
        std::erase_if(sheet->hyperlinks, [](const HyperlinkRecord& link) {
            return link.location && link.location->find(u"#REF!") != std::u16string::npos;
        });
    }
    std::vector<NameRecord> names = wb.names();
    bool namesChanged = false;
    for (NameRecord& n : names) {
        if (auto text = rewrite(n.refers, nullptr); text && *text != n.refers) {
            n.refers = std::move(*text);
            namesChanged = true;
        }
    }
    if (namesChanged) wb.replaceNames(std::move(names));
}

void renameSheet(Workbook& wb, Sheet& sheet, const std::u16string& newName) {
    const std::u16string oldName = sheet.name;
    sheet.name = newName;
    rewriteAllFormulas(wb, [&](std::u16string_view text, const Sheet*) -> std::optional<std::u16string> {
        return renameSheetRefs(text, oldName, newName);
    });
    wb.rebuildDeps();
    wb.requestFullRecalc();
}

void normalizeSheetNames(Workbook& wb) {
    for (Sheet* sheet : wb.sheets()) {
        const std::u16string wanted = wb.uniqueSheetName(sanitizeSheetName(sheet->name), sheet);
        if (wanted != sheet->name) renameSheet(wb, *sheet, wanted);
    }
}

}  // namespace cellora
