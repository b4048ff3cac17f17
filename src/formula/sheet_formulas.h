#pragma once
// Rewriting every formula a workbook holds: cell formulas, defined names, and the formula texts
// of conditional-format rules, validations and hyperlink locations. Sheet renames, sheet
// deletion and row and column edits (structure.h) all go through here.
//
// These functions change formula texts only. They open no transaction and leave the dependency
// index to the caller, which rebuilds it once when it is done.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formula/tokenizer.h"

namespace cellora {

class Sheet;
class Workbook;
struct CfRule;
struct ValidationRecord;

// Decides what an edit makes of one reference, given the sheet it points at (its qualifier, else
// the sheet that holds the formula) and its range as written. Returns false when the reference
// loses its target; otherwise it may change the range's endpoints in place.
using RefAdjust = std::function<bool(std::u16string_view sheet, RangeRef& range)>;

// Rewrites one formula text (without "=") token by token. A reference the adjustment leaves
// alone stays exactly as written (case, quoting, spacing); a moved one is re-printed after its
// qualifier as written; a lost one, qualifier included, becomes "#REF!". Two single cells
// joined by ":" (‘A1 : B5’, ‘Sheet1!A1:Sheet1!B5’) are one range, as the parser reads them,
// with the sheet of the first. `own` is the name of the sheet holding the formula; without one
// (a workbook-wide name) unqualified references are not offered to the adjustment. Returns
// nothing when no reference changed.
std::optional<std::u16string> adjustRefs(std::u16string_view text, const std::u16string* own,
                                         const RefAdjust& adjust);

// Receives a formula text (without "=") and returns its new text, or nothing to keep it.
using TextRewrite = std::function<std::optional<std::u16string>(std::u16string_view text)>;

// The formula texts of one rule: `v1` and `v2` of a "cell" rule when they begin with "=" (after
// trimming; the "=" is kept), `v1` of a "formula" rule with or without "=". Other rules hold no
// formulas.
void rewriteRuleFormulas(CfRule& rule, const TextRewrite& rewrite);
// `f1` and `f2` of a validation record.
void rewriteValidationFormulas(ValidationRecord& check, const TextRewrite& rewrite);

// As TextRewrite, also told which sheet holds the formula: for a cell, rule, validation or link
// that sheet; for a defined name its scope sheet, or null for a workbook-wide name.
using FormulaRewrite =
    std::function<std::optional<std::u16string>(std::u16string_view text, const Sheet* owner)>;

// Cell formulas of one sheet. A changed formula becomes a new record with the old value and
// style and no cached parse.
void rewriteCellFormulas(Sheet& sheet, const FormulaRewrite& rewrite);
// Rules, validations and hyperlink locations of one sheet. A hyperlink whose location the
// rewrite turns into text holding "#REF!" is removed: it no longer leads anywhere.
void rewriteRecordFormulas(Sheet& sheet, const FormulaRewrite& rewrite);
// The `refers` texts of the defined names.
void rewriteNameFormulas(Workbook& wb, const FormulaRewrite& rewrite);
// All of the above, on every sheet in the workbook's list.
void rewriteAllFormulas(Workbook& wb, const FormulaRewrite& rewrite);

// Gives a sheet its new name and requalifies every reference to the old one (any case) in every
// formula text of the workbook. The name is taken as given: callers validate it.
void requalifySheet(Workbook& wb, Sheet& sheet, const std::u16string& newName);

// A step of loading: every sheet, in tab order, gets the unique form of its sanitised name,
// renamed with its references. Opens no transaction; the loader then rebuilds the dependency
// index, recalculates and clears the history.
void normalizeSheetNames(Workbook& wb);

}  // namespace cellora
