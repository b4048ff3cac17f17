#pragma once
// Rewriting every formula a workbook holds: cell formulas, defined names, and the formula texts
// of rules, validations and hyperlink locations. Sheet renames and structural edits use it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cellora {

class Sheet;
class Workbook;

// Receives a formula text (without "=") and the sheet that holds it (null for a defined name);
// returns the new text, or nothing to keep the old one.
using FormulaRewrite =
    std::function<std::optional<std::u16string>(std::u16string_view text, const Sheet* owner)>;

// Applies the rewrite everywhere and leaves the dependency index to the caller to rebuild.
// A hyperlink whose rewritten location holds "#REF!" is removed.
void rewriteAllFormulas(Workbook& wb, const FormulaRewrite& rewrite);

// Renames a sheet and requalifies every reference to it; then rebuilds the dependency index and
// recalculates. The name is taken as given: callers validate it.
void renameSheet(Workbook& wb, Sheet& sheet, const std::u16string& newName);

// After a load: every sheet gets a clean, unique name, renamed with its references.
void normalizeSheetNames(Workbook& wb);

}  // namespace cellora
