#pragma once
// Reference printing and the token-level rewriters behind copy, fill, move, paste, structural
// edits and sheet renames. Each rewrite tokenizes once and copies every non-reference token
// exactly as written, so strings, spacing and the case of function names survive.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formula/tokenizer.h"

namespace cellora {

// What a reference becomes; without `sheet` the token keeps its own qualifier.
struct RefRewrite {
    RefEndpoint a;
    std::optional<RefEndpoint> b;
    std::optional<std::u16string> sheet;
};

// Called once per reference token with its sheet (absent when unqualified), its endpoints and
// its whole-row or whole-column kind. Returning nothing turns the reference into "#REF!".
using RefCallback = std::function<std::optional<RefRewrite>(
    const std::optional<std::u16string>& sheet, const RefEndpoint& a,
    const std::optional<RefEndpoint>& b, Whole whole)>;

// Every reference comes out in canonical form (upper-case letters, minimal quoting) even when
// the callback returns it unchanged; callers compare texts and store only real changes.
std::u16string rewriteRefs(std::u16string_view text, const RefCallback& callback);

// Moves relative parts by the offsets; a reference pushed off the sheet becomes "#REF!".
// Offsets of zero return the text untouched.
std::u16string relocateFormula(std::u16string_view text, int32_t dRows, int32_t dCols);

// Requalifies references to `oldName` (any case); the rest of each token stays as written.
std::u16string renameSheetRefs(std::u16string_view text, std::u16string_view oldName,
                               std::u16string_view newName);

// The sheet name as written before "!": bare when it is a plain ASCII identifier that looks
// like neither a cell nor an R1C1 reference, otherwise in apostrophes with apostrophes doubled.
std::u16string quoteSheetName(std::u16string_view name);

// ‘$A$1’, ‘A1:B2’, ‘$A:C’, ‘1:$3’. A whole range prints only its columns or rows; a whole
// range without `b` spans from `a` to `a`.
std::u16string refText(const RefEndpoint& a, const std::optional<RefEndpoint>& b = std::nullopt,
                       Whole whole = Whole::None);
void appendRefText(std::u16string& out, const RefEndpoint& a,
                   const std::optional<RefEndpoint>& b = std::nullopt, Whole whole = Whole::None);

}  // namespace cellora
