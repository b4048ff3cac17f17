// cellora-cli eval FORMULA [--set CELL=TEXT]...
// Each TEXT is typed as a user types it: "3/14/2024" is a date, "1,234" a number, "=..." a formula.

#include <algorithm>
#include <cstdio>

#include "cli/cli_values.h"
#include "cli/commands.h"
#include "core/coerce.h"
#include "core/workbook.h"
#include "formula/parser.h"
#include "formula/tokenizer.h"
#include "input/input.h"

namespace cellora::cli {

namespace {

std::u16string_view withoutEquals(std::u16string_view s) {
    if (!s.empty() && s.front() == u'=') s.remove_prefix(1);
    return s;
}

// A cell that neither the formula's references nor the typed cells touch, so the formula never
// reads itself: row 1, in the column after every column they reach (a formula that reads
// nothing lands where it always has, after the typed cells). A whole-row reference reaches the
// last column; then column A of the row after every row they reach.
CellAddress freeCellFor(std::u16string_view formula, const std::vector<CellAddress>& typed) {
    int32_t lastRow = -1, lastCol = -1;
    for (const CellAddress& at : typed) {
        lastRow = std::max(lastRow, at.r);
        lastCol = std::max(lastCol, at.c);
    }
    for (const FormulaToken& t : tokenizeFormula(formula)) {
        if (t.kind != TokenKind::Ref) continue;
        const RefEndpoint b = t.range.b.value_or(t.range.a);
        lastRow = std::max({lastRow, t.range.a.r, b.r});
        lastCol = std::max({lastCol, t.range.a.c, b.c});
    }
    if (lastCol + 1 < MaxCols) return {0, lastCol + 1};
    return {std::min(lastRow + 1, MaxRows - 1), 0};
}

}  // namespace

int runEval(const Args& args) {
    std::optional<std::u16string> formula;
    std::vector<std::pair<CellAddress, std::u16string>> sets;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--set") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "--set needs CELL=TEXT\n");
                return 2;
            }
            const std::u16string entry = fromUtf8(args[++i]);
            const auto eq = entry.find(u'=');
            auto cell =
                eq == std::u16string::npos ? std::nullopt : parseCellText(entry.substr(0, eq));
            if (!cell) {
                std::fprintf(stderr, "\"%s\" is not CELL=TEXT with a cell such as A1.\n",
                             args[i].c_str());
                return 2;
            }
            sets.emplace_back(*cell, entry.substr(eq + 1));
        } else if (!formula) {
            formula = fromUtf8(args[i]);
        } else {
            std::fprintf(stderr, "Unexpected argument \"%s\".\n", args[i].c_str());
            return 2;
        }
    }
    if (!formula) {
        std::fprintf(stderr, "Usage: cellora-cli eval FORMULA [--set CELL=TEXT]...\n");
        return 2;
    }
    const std::u16string_view text = withoutEquals(*formula);
    try {
        validateFormula(text);
    } catch (const FormulaError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Workbook wb;
    Sheet& sheet = *wb.sheets()[0];
    for (const auto& [cell, entry] : sets) {
        try {
            setCellFromInput(wb, sheet, cell.r, cell.c, entry);
        } catch (const FormulaError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    std::vector<CellAddress> typed;
    for (const auto& set : sets) typed.push_back(set.first);
    const CellAddress at = freeCellFor(text, typed);
    wb.setCell(sheet, at.r, at.c, CellRecord::ofFormula(text));
    const Value v = wb.getValue(sheet, at.r, at.c);
    std::printf("%s\t%s\n", kindName(v), valueText(v).c_str());
    return 0;
}

}  // namespace cellora::cli
