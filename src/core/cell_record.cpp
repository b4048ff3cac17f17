/*
 * Parses the formula text at most once, on the first ast() call; a syntax error is remembered as
 * Unparsable with a null tree, so it is never retried.
 */
#include "core/cell_record.h"

#include "formula/parser.h"

namespace cellora {

const FormulaAst& Formula::ast() const {
    if (state_ == State::Unparsed) {
        try {
            ast_ = parseFormula(text_.view());
            state_ = State::Parsed;
        } catch (const FormulaSyntaxError&) {
            ast_.reset();
            state_ = State::Unparsable;
        }
    }
    return ast_;
}

void Formula::setAst(FormulaAst ast) const {
    state_ = ast ? State::Parsed : State::Unparsable;
    ast_ = std::move(ast);
}

}  // namespace cellora
