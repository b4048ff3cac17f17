/*
 * Compares two formula parse trees for meaning. sameTree first checks kind and child count, then
 * the fields that kind carries, then recurses into the children in order. sameSheet handles a
 * sheet that may be absent.
 */
#pragma once
// Two parse trees mean the same: same kinds, operators, values, references and names, child by
// child.

#include <cmath>

#include "formula/parser.h"

namespace cellora {

inline bool sameSheet(const FormulaNode& x, const FormulaNode& y) {
    // If either side has no sheet, they match only when both lack one.
    if (!x.sheet() || !y.sheet()) return !x.sheet() == !y.sheet();
    return *x.sheet() == *y.sheet();
}

inline bool sameTree(const FormulaNode& x, const FormulaNode& y) {
    // The child counts are checked before anything else, so the loop below can index both children
    // lists safely.
    if (x.kind != y.kind || x.children().size() != y.children().size()) return false;
    bool same = true;
    switch (x.kind) {
        case NodeKind::Num:
            // Bit for bit: a printed number must not move, not even -0 to 0.
            same = x.num() == y.num() && std::signbit(x.num()) == std::signbit(y.num());
            break;
        case NodeKind::Str:
            same = x.str() == y.str();
            break;
        case NodeKind::Bool:
            same = x.logical == y.logical;
            break;
        case NodeKind::Err:
            same = x.error == y.error;
            break;
        case NodeKind::Ref:
            same = x.a() == y.a() && sameSheet(x, y);
            break;
        case NodeKind::Range:
            same = x.a() == y.a() && x.b() == y.b() && x.whole == y.whole && sameSheet(x, y);
            break;
        case NodeKind::Name:
        // For a call, only the name is compared here; its arguments are the children, compared
        // below.
        case NodeKind::Call:
            same = x.name() == y.name();
            break;
        case NodeKind::Unary:
        case NodeKind::Binary:
            same = x.op == y.op;
            break;
        case NodeKind::Array:
            same = x.columns() == y.columns();
            break;
        case NodeKind::Missing:
        // These kinds carry no fields of their own; only their children matter.
        case NodeKind::Percent:
            break;
    }
    // The loop stops at the first child that differs.
    for (std::size_t i = 0; same && i < x.children().size(); ++i) {
        same = sameTree(x.children()[i], y.children()[i]);
    }
    return same;
}

}  // namespace cellora
