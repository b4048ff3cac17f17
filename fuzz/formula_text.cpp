// Formula text: the tokenizer covers every input with adjacent tokens; the parser builds a tree
// or refuses with a FormulaSyntaxError; printing (every reference re-printed in canonical form)
// never fails, and a formula that parses prints to a text that parses to the same tree and
// prints to itself.

#include <string_view>

#include "core/text.h"
#include "formula/parser.h"
#include "formula/rewrite.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/same_tree.h"

using namespace cellora;

namespace {

FormulaAst parsed(std::u16string_view text) {
    try {
        return parseFormula(text);
    } catch (const FormulaSyntaxError&) {
        return nullptr;
    }
}

std::optional<RefRewrite> same(const std::optional<std::u16string>&, const RefEndpoint& a,
                               const std::optional<RefEndpoint>& b, Whole) {
    return RefRewrite{a, b, {}};
}

}  // namespace

FUZZ_TARGET(formula_text) {
    const std::u16string text =
        fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    std::size_t at = 0;
    for (const FormulaToken& t : tokenizeFormula(text)) {
        FUZZ_CHECK(t.start == at && t.end > t.start);
        at = t.end;
    }
    FUZZ_CHECK(at == text.size());

    const FormulaAst tree = parsed(text);
    const std::u16string printed = rewriteRefs(text, same);
    // Printing is promised for formulas only: in text that does not parse, a reference may
    // follow a name character directly ("x'Nw'!A1"), and printing its sheet without quotes
    // joins the two.
    if (!tree) return 0;
    FUZZ_CHECK(rewriteRefs(printed, same) == printed);
    const FormulaAst again = parsed(printed);
    FUZZ_CHECK(again && sameTree(*tree, *again));
    return 0;
}
