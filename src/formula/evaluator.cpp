/*
 * Evaluates parsed formula trees into values. evaluateForCell and evaluateArrayFormula set up an
 * EvalState and call evaluateNode, which dispatches on the node's kind. References given as
 * function arguments stay ranges, and calls go through callFunction, or callForArray in array
 * mode. Left-leaning operator chains fold in evaluateBinary, and operators on ranges or arrays go
 * through arrayOp, which materializes them and repeats single rows or columns to fit. The
 * EvalState is shared down the whole evaluation: it holds the path of names being expanded, the
 * array-mode flag, and the element position and extents that callForArray and liftValue exchange.
 */
#include "formula/evaluator.h"

#include <algorithm>
#include <cmath>

#include "core/coerce.h"
#include "core/workbook.h"
#include "formula/registry.h"

namespace cellora {

namespace {

// Limits the rows materializeRange allocates, so no range yields more rows than a sheet can hold.
constexpr int32_t MaterializeRowCap = MaxRows;

// A node without a sheet prefix reads the formula's own sheet; otherwise the sheet is looked up by
// name, and null (an unknown sheet) becomes #REF! in the callers.
const Sheet* resolveSheet(const FormulaNode& node, const EvalContext& ctx) {
    if (!node.sheet()) return ctx.sheet;
    return ctx.wb.sheetByName(node.sheet()->view());
}

// A Ref uses endpoint a for both corners, giving a one-cell range. Corners are normalized, so
// a=(4,1), b=(0,0) gives r1=0, c1=0, r2=4, c2=1.
EvalValue rangeOf(const FormulaNode& node, const EvalContext& ctx) {
    const Sheet* sheet = resolveSheet(node, ctx);
    if (!sheet) return EvalValue::error(ErrorCode::Ref);
    const RefEndpoint& b = node.kind == NodeKind::Range ? node.b() : node.a();
    return RangeValue{sheet, std::min(node.a().r, b.r), std::min(node.a().c, b.c),
                      std::max(node.a().r, b.r), std::max(node.a().c, b.c)};
}

// Declared ahead because evaluateArg and evaluateName call each other.
EvalValue evaluateName(const FormulaNode& node, const EvalContext& ctx, int depth, bool asArg);

// A function argument. A reference to one cell stays a range of one cell, so functions that walk
// ranges treat it as they treat a larger range (SUM(A1) skips text in A1, as files expect).
EvalValue evaluateArg(const FormulaNode& node, const EvalContext& ctx, int depth) {
    // Ref and Name bypass evaluateNode here, so the depth check is repeated.
    if (depth > MaxEvalDepth) return EvalValue::error(ErrorCode::Value);
    if (node.kind == NodeKind::Ref) return rangeOf(node, ctx);
    if (node.kind == NodeKind::Name) return evaluateName(node, ctx, depth, true);
    return evaluateNode(node, ctx, depth);
}

// With asArg, a reference the name stands for stays a range, as a direct argument would. Cycle
// detection runs only when the context carries an EvalState; without one, the depth limit stops
// the recursion.
EvalValue evaluateName(const FormulaNode& node, const EvalContext& ctx, int depth, bool asArg) {
    const NameRecord* rec = ctx.wb.getName(node.name(), ctx.sheet);
    if (!rec) return EvalValue::error(ErrorCode::Name);
    // A name met again on its own path would only recurse to the depth limit.
    if (ctx.state) {
        auto& path = ctx.state->namePath;
        if (std::find(path.begin(), path.end(), rec) != path.end()) {
            return EvalValue::error(ErrorCode::Value);
        }
    }
    // A name whose tree cannot be had gives #NAME?, like an unknown name.
    FormulaAst ast = ctx.wb.nameAst(*rec);
    if (!ast) return EvalValue::error(ErrorCode::Name);
    // Pushed only around this evaluation and popped after it, so namePath always holds the chain
    // of names currently open.
    if (ctx.state) ctx.state->namePath.push_back(rec);
    EvalValue out = asArg ? evaluateArg(*ast, ctx, depth + 1) : evaluateNode(*ast, ctx, depth + 1);
    if (ctx.state) ctx.state->namePath.pop_back();
    return out;
}

// Element (i, j) of a range or an array seen as part of a larger extent: a single row or column
// repeats, and a position past its own extent is #N/A.
Value elementOf(const EvalValue& v, int64_t i, int64_t j) {
    if (v.isScalar()) return v.scalar();
    const int64_t rows = v.isRange() ? v.range().rows() : v.array().rows;
    const int64_t cols = v.isRange() ? v.range().cols() : v.array().cols;
    // A one-row or one-column value repeats along that axis. For A1:A3 asked for (2,5), j becomes
    // 0 and A3 is read; asked for (4,0), 4 >= 3 gives #N/A.
    if (rows == 1) i = 0;
    if (cols == 1) j = 0;
    if (i >= rows || j >= cols) return Value::error(ErrorCode::NA);
    if (v.isArray()) return v.array().at(static_cast<int32_t>(i), static_cast<int32_t>(j));
    const RangeValue& r = v.range();
    // A range without a sheet reads as blank.
    if (!r.sheet) return Value();
    return cellValue(*r.sheet, static_cast<int32_t>(r.r1 + i), static_cast<int32_t>(r.c1 + j));
}

// In an array formula, a one-value parameter given a range or an array: in the function's first
// call the extent is noted and the first element taken; in the calls that follow, the element
// being computed.
Value liftValue(const EvalValue& v, EvalState& state) {
    // elementRow >= 0 only during callForArray's per-element calls.
    if (state.elementRow >= 0) return elementOf(v, state.elementRow, state.elementCol);
    const int64_t rows = v.isRange() ? v.range().rows() : v.array().rows;
    const int64_t cols = v.isRange() ? v.range().cols() : v.array().cols;
    // Only extents of more than one cell are noted, so a one-cell range does not turn the call
    // into an array.
    if (rows * cols > 1) {
        state.liftRows = std::max(state.liftRows, rows);
        state.liftCols = std::max(state.liftCols, cols);
    }
    // An empty extent gives blank rather than reading element (0,0).
    return rows > 0 && cols > 0 ? elementOf(v, 0, 0) : Value();
}

// A call inside an array formula. The function is called once; when it reduced a range or an
// array to one value, it is called again for every element of the largest such extent, each
// reduction taking that element, and the results make an array. Arguments are evaluated once
// for all the calls (lazily for lazy functions, as they ask). Calls nested in the arguments
// gather their own extents: SUM(LEN(A1:A5)) sums the five lengths.
EvalValue callForArray(const FunctionSpec& spec, std::span<const FormulaNode> argNodes,
                       const EvalContext& ctx, int depth) {
    EvalState& state = *ctx.state;
    struct Saved {
        EvalState& state;
        int64_t row, col, rows, cols;
        // The destructor restores the caller's element position and extents on every return path.
        // A nested array call therefore leaves the outer call's extents as it found them.
        ~Saved() {
            state.elementRow = row;
            state.elementCol = col;
            state.liftRows = rows;
            state.liftCols = cols;
        }
    } saved{state, state.elementRow, state.elementCol, state.liftRows, state.liftCols};
    // Arguments are evaluated as in a first call (no element chosen), so calls nested in them
    // gather and return their own extents.
    state.elementRow = state.elementCol = -1;
    std::vector<EvalValue> args;
    std::vector<std::optional<EvalValue>> memo;
    // Lazy arguments are memoized so the repeated calls below evaluate each argument at most once.
    if (spec.lazy) {
        memo.resize(argNodes.size());
    } else {
        args.reserve(argNodes.size());
        for (const auto& child : argNodes) args.push_back(evaluateArg(child, ctx, depth + 1));
    }
    auto call = [&]() -> EvalValue {
        if (spec.lazy) return spec.lazy(LazyArgs(argNodes, ctx, depth, &memo), ctx);
        return spec.fn(args, ctx);
    };
    // Cleared just before the first call so only this call's reductions set the extent.
    state.liftRows = state.liftCols = 0;
    EvalValue first = call();
    const int64_t rows = state.liftRows, cols = state.liftCols;
    // Nothing was lifted, so the single call's result stands. rows and cols are set together, so
    // cols is 0 too.
    if (rows == 0) return first;
    if (rows * cols > MaxOperandCells) return EvalValue::error(ErrorCode::Value);
    auto out = std::make_shared<ArrayValue>();
    out->rows = static_cast<int32_t>(rows);
    out->cols = static_cast<int32_t>(cols);
    out->cells.reserve(static_cast<std::size_t>(rows * cols));
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < cols; ++j) {
            state.elementRow = i;
            state.elementCol = j;
            // Each call picks its element through liftValue. elementOf then takes element (i,j) of
            // a compound result, or returns a scalar result unchanged.
            out->cells.push_back(elementOf(call(), i, j));
        }
    }
    return ArrayRef(std::move(out));
}

EvalValue callFunction(const FormulaNode& node, const EvalContext& ctx, int depth) {
    // A negative function index marks a name the registry does not know.
    if (node.fn() < 0) return EvalValue::error(ErrorCode::Name);
    const FunctionSpec& spec = FunctionRegistry::instance().at(node.fn());
    const std::span<const FormulaNode> argNodes = node.children();
    const int argc = static_cast<int>(argNodes.size());
    // Argument counts are checked before any argument is evaluated.
    if (argc < spec.min || (spec.max != Unbounded && argc > spec.max)) {
        return EvalValue::error(ErrorCode::Value);
    }
    if (ctx.state && ctx.state->arrayMode) return callForArray(spec, argNodes, ctx, depth);
    // A lazy function gets the nodes and evaluates only the arguments it asks for.
    if (spec.lazy) return spec.lazy(LazyArgs(argNodes, ctx, depth), ctx);
    // Most calls have few arguments: keep them off the heap.
    constexpr std::size_t Inline = 4;
    if (argNodes.size() <= Inline) {
        EvalValue args[Inline];
        for (std::size_t i = 0; i < argNodes.size(); ++i) {
            args[i] = evaluateArg(argNodes[i], ctx, depth + 1);
        }
        return spec.fn(Args(args, argNodes.size()), ctx);
    }
    std::vector<EvalValue> args;
    args.reserve(argNodes.size());
    for (const auto& child : argNodes) args.push_back(evaluateArg(child, ctx, depth + 1));
    return spec.fn(args, ctx);
}

// From 2^52 on every double is a whole number; below, the conversion truncates exactly, and
// costs less than a call to trunc.
bool isWhole(double v) {
    // The magnitude test short-circuits, so values of 2^52 and above never reach the cast.
    return std::fabs(v) >= 0x1p52 || v == static_cast<double>(static_cast<int64_t>(v));
}

// x + y and x - y keep 15 significant digits, so 0.1 + 0.2 is exactly 0.3.
double roundSum(double r, double x, double y) {
    // Zero, infinities and NaN pass through unrounded.
    if (r == 0 || !std::isfinite(r)) return r;
    // Integers well inside the exact range need no rounding; this is the common case.
    if (isWhole(x) && isWhole(y) && std::fabs(r) < 9e15) return r;
    return roundToSignificant(r, 15);
}

// The operators evaluateBinary may work out in place through arithmetic().
bool isArithmetic(Op op) {
    return op == Op::Plus || op == Op::Minus || op == Op::Times || op == Op::Divide ||
           op == Op::Power;
}

// + - * / ^ on two numbers.
Value arithmetic(Op op, double x, double y) {
    // Only Plus and Minus are rounded; Times and Divide return the raw product or quotient.
    switch (op) {
        case Op::Plus:
            return Value::number(roundSum(x + y, x, y));
        case Op::Minus:
            return Value::number(roundSum(x - y, x, y));
        case Op::Times:
            return Value::number(x * y);
        case Op::Divide:
            if (y == 0) return Value::error(ErrorCode::Div0);
            return Value::number(x / y);
        default: {
            // Power rules: 0^0 is #NUM!, 0 to a negative power is #DIV/0!, and a non-finite result
            // (overflow, or NaN from a negative base with a fractional exponent) is #NUM!.
            if (x == 0 && y == 0) return Value::error(ErrorCode::Num);
            if (x == 0 && y < 0) return Value::error(ErrorCode::Div0);
            const double r = std::pow(x, y);
            if (!std::isfinite(r)) return Value::error(ErrorCode::Num);
            return Value::number(r);
        }
    }
}

// The number a literal, or a reference to a cell of the formula's own sheet, stands for; false
// for anything else, which then takes the general way.
bool plainNumber(const FormulaNode& node, const EvalContext& ctx, double& out) {
    if (node.kind == NodeKind::Num) {
        out = node.num();
        return true;
    }
    // Only same-sheet refs qualify; another sheet needs a lookup by name. A blank or text cell
    // returns false, so the general operator's coercion decides.
    if (node.kind != NodeKind::Ref || node.sheet() || !ctx.sheet) return false;
    const CellRecord* rec = ctx.sheet->get(node.a().r, node.a().c);
    if (!rec || !rec->v.isNumber()) return false;
    out = rec->v.asNumber();
    return true;
}

// Left-leaning chains (1+2+3+...) fold from the left without recursing down the spine.
EvalValue evaluateBinary(const FormulaNode& node, const EvalContext& ctx, int depth) {
    // spine[0] is the root and later entries go down the left children. The first 16 sit on the
    // stack and are copied to longSpine once a chain is longer.
    const FormulaNode* spine[16];
    std::vector<const FormulaNode*> longSpine;
    std::size_t n = 0;
    const FormulaNode* left = &node;
    while (left->kind == NodeKind::Binary) {
        if (n < 16) {
            spine[n] = left;
        } else {
            if (longSpine.empty()) longSpine.assign(spine, spine + 16);
            longSpine.push_back(left);
        }
        ++n;
        left = &left->children()[0];
    }
    auto at = [&](std::size_t i) { return n <= 16 ? spine[i] : longSpine[i]; };
    // Only the leftmost leaf is evaluated before the loop. Each step then applies one operator,
    // from the deepest (i = n-1) up to the root. For (1+2)+3, n=2: acc=1, then 1+2=3, then 3+3=6.
    EvalValue acc = evaluateNode(*left, ctx, depth + 1);
    // Leaves nest no deeper than this node, so they are within the depth limit when it is.
    const bool leavesInDepth = depth + 1 <= MaxEvalDepth;
    for (std::size_t i = n; i-- > 0;) {
        const FormulaNode* b = at(i);
        const FormulaNode& right = b->children()[1];
        // Arithmetic on a number and a literal or a cell holding a number, the bulk of most
        // sheets' formulas, is worked out in place, without the general operator's copies.
        double y;
        if (leavesInDepth && isArithmetic(b->op) && acc.isScalar() && acc.scalar().isNumber() &&
            plainNumber(right, ctx, y)) {
            acc.scalar() = arithmetic(b->op, acc.scalar().asNumber(), y);
            continue;
        }
        EvalValue rhs = evaluateNode(right, ctx, depth + 1);
        // Anything not on the fast path (text, errors, ranges, arrays, comparisons, concatenation)
        // goes through arrayOp.
        acc = arrayOp(b->op, acc, rhs, ctx);
    }
    return acc;
}

// The values are literals, each a scalar of its own node.
EvalValue arrayConstant(const FormulaNode& node) {
    auto out = std::make_shared<ArrayValue>();
    const std::span<const FormulaNode> values = node.children();
    // Values are stored row by row; rows = count / columns, and zero columns give zero rows.
    out->cols = static_cast<int32_t>(node.columns());
    out->rows = out->cols > 0 ? static_cast<int32_t>(values.size() / node.columns()) : 0;
    out->cells.reserve(values.size());
    for (const FormulaNode& v : values) {
        switch (v.kind) {
            case NodeKind::Num:
                out->cells.push_back(Value::number(v.num()));
                break;
            case NodeKind::Str:
                out->cells.push_back(Value::text(v.str()));
                break;
            case NodeKind::Bool:
                out->cells.push_back(Value::logical(v.logical));
                break;
            // Any kind other than Num, Str or Bool is stored as an error literal.
            default:
                out->cells.push_back(Value::error(v.error));
                break;
        }
    }
    return ArrayRef(std::move(out));
}

Value negate(const Value& v) {
    // Coerced through toNumber; a failing coercion returns its error as the value.
    auto n = toNumber(v);
    if (!n.ok()) return Value::error(*n.error);
    return Value::number(-n.value);
}

Value percent(const Value& v) {
    auto n = toNumber(v);
    if (!n.ok()) return Value::error(*n.error);
    return Value::number(n.value / 100);
}

}  // namespace

// Exposes evaluateArg so a reference argument stays a range for callers of this interface.
EvalValue evaluateArgument(const FormulaNode& node, const EvalContext& ctx, int depth) {
    return evaluateArg(node, ctx, depth);
}

// The arguments of a lazy function, evaluated when its body asks for them.
EvalValue LazyArgs::operator[](std::size_t i) const {
    // Without a memo, each access evaluates the argument again. With one (array mode), the first
    // result is kept and returned on later calls.
    if (!memo_) return evaluateArgument(nodes_[i], ctx_, depth_ + 1);
    std::optional<EvalValue>& kept = (*memo_)[i];
    if (!kept) kept = evaluateArgument(nodes_[i], ctx_, depth_ + 1);
    return *kept;
}

bool LazyArgs::missing(std::size_t i) const {
    return nodes_[i].kind == NodeKind::Missing;
}

// A position holding no record reads as blank.
Value cellValue(const Sheet& sheet, int32_t r, int32_t c) {
    const CellRecord* rec = sheet.get(r, c);
    return rec ? rec->v : Value();
}

EvalValue evaluateNode(const FormulaNode& node, const EvalContext& ctx, int depth) {
    if (depth > MaxEvalDepth) return EvalValue::error(ErrorCode::Value);
    switch (node.kind) {
        case NodeKind::Num:
            return EvalValue::number(node.num());
        case NodeKind::Str:
            return Value::text(node.str());
        case NodeKind::Bool:
            return Value::logical(node.logical);
        case NodeKind::Err:
            return EvalValue::error(node.error);
        case NodeKind::Missing:
            return Value();
        // As an operand, a reference yields the one cell's value, unlike an argument, which keeps
        // a range.
        case NodeKind::Ref: {
            const Sheet* sheet = resolveSheet(node, ctx);
            if (!sheet) return EvalValue::error(ErrorCode::Ref);
            return cellValue(*sheet, node.a().r, node.a().c);
        }
        case NodeKind::Range:
            return rangeOf(node, ctx);
        case NodeKind::Name:
            return evaluateName(node, ctx, depth, false);
        case NodeKind::Unary: {
            EvalValue x = evaluateNode(node.children()[0], ctx, depth + 1);
            // Unary plus returns its operand unchanged, range or array included.
            if (node.op == Op::Plus) return x;
            if (x.isScalar()) return negate(x.scalar());
            // On a range or array, negation is applied element by element through mapValue.
            return mapValue(x, ctx, negate);
        }
        case NodeKind::Percent: {
            EvalValue x = evaluateNode(node.children()[0], ctx, depth + 1);
            if (x.isScalar()) return percent(x.scalar());
            return mapValue(x, ctx, percent);
        }
        case NodeKind::Binary:
            return evaluateBinary(node, ctx, depth);
        case NodeKind::Call:
            return callFunction(node, ctx, depth);
        case NodeKind::Array:
            return arrayConstant(node);
    }
    // Reached only for a kind the switch does not list.
    return EvalValue::error(ErrorCode::Value);
}

Value evaluateForCell(const FormulaNode& node, const EvalContext& ctx) {
    EvalState state;
    // A caller's EvalState is kept, so its name path and array mode carry on. Otherwise a fresh
    // state with array mode off is used.
    EvalContext local{ctx.wb, ctx.sheet, ctx.row, ctx.col, ctx.state ? ctx.state : &state};
    EvalValue v = evaluateNode(node, local, 0);
    // A range or array result is reduced to one value by implicit intersection with the formula's
    // cell.
    Value out = v.isScalar() ? std::move(v.scalar()) : intersectValue(v, local);
    // A blank result (for example =A1 with A1 empty) is stored as 0.
    if (out.isBlank()) return Value::number(0);
    return out;
}

EvalValue evaluateArrayFormula(const FormulaNode& node, const EvalContext& ctx) {
    EvalState state;
    // A fresh state with array mode on makes every call lift ranges element by element; the
    // compound result is left for ArraySpread.
    state.arrayMode = true;
    return evaluateNode(node, EvalContext{ctx.wb, ctx.sheet, ctx.row, ctx.col, &state}, 0);
}

ArraySpread::ArraySpread(const EvalValue& result, int32_t rows, int32_t cols) {
    // Only the top-left part that fits the target rectangle is read. rows_ and cols_ keep the full
    // extent, so at() can repeat a single row or column and report positions past the result.
    if (result.isRange()) {
        const RangeValue& r = result.range();
        rows_ = r.rows();
        cols_ = r.cols();
        RangeValue top = r;
        top.r2 = static_cast<int32_t>(r.r1 + std::min<int64_t>(rows_, rows) - 1);
        top.c2 = static_cast<int32_t>(r.c1 + std::min<int64_t>(cols_, cols) - 1);
        cells_ = materializeRange(top);
    } else {
        // A scalar becomes a 1x1 array here, which at() then repeats over the whole rectangle.
        cells_ = rangeRows(result);  // an array's own rows; a scalar as one
        rows_ = cells_->rows;
        cols_ = cells_->cols;
    }
}

Value ArraySpread::at(int32_t i, int32_t j) const {
    // A single row or column repeats; a position beyond a longer extent is #N/A, and blanks spread
    // as 0.
    const int64_t ri = rows_ == 1 ? 0 : i, cj = cols_ == 1 ? 0 : j;
    if (ri >= rows_ || cj >= cols_) return Value::error(ErrorCode::NA);
    const Value& v = cells_->at(static_cast<int32_t>(ri), static_cast<int32_t>(cj));
    return v.isBlank() ? Value::number(0) : v;
}

Value scalarOp(Op op, const Value& a, const Value& b) {
    // Errors propagate before any coercion, the left operand's first.
    if (a.isError()) return a;
    if (b.isError()) return b;
    switch (op) {
        case Op::Plus:
        case Op::Minus:
        case Op::Times:
        case Op::Divide:
        case Op::Power: {
            // Two numbers, the common case, need no coercion.
            double x, y;
            if (a.isNumber() && b.isNumber()) {
                x = a.asNumber();
                y = b.asNumber();
            } else {
                auto xn = toNumber(a);
                if (!xn.ok()) return Value::error(*xn.error);
                auto yn = toNumber(b);
                if (!yn.ok()) return Value::error(*yn.error);
                x = xn.value;
                y = yn.value;
            }
            return arithmetic(op, x, y);
        }
        case Op::Concat: {
            // Both sides are coerced to text; either failing coercion returns its error.
            auto x = toText(a);
            if (!x.ok()) return Value::error(*x.error);
            auto y = toText(b);
            if (!y.ok()) return Value::error(*y.error);
            std::u16string joined;
            joined.reserve(x.value.size() + y.value.size());
            joined.append(x.value.view());
            joined.append(y.value.view());
            return Value::text(joined);
        }
        default: {
            // Every comparison works from one compareValues result; the last case, Ge, also serves
            // as the inner default.
            const int c = compareValues(a, b);
            switch (op) {
                case Op::Eq:
                    return Value::logical(c == 0);
                case Op::Ne:
                    return Value::logical(c != 0);
                case Op::Lt:
                    return Value::logical(c < 0);
                case Op::Gt:
                    return Value::logical(c > 0);
                case Op::Le:
                    return Value::logical(c <= 0);
                default:
                    return Value::logical(c >= 0);
            }
        }
    }
}

EvalValue arrayOp(Op op, const EvalValue& a, const EvalValue& b, const EvalContext& ctx) {
    if (a.isScalar() && b.isScalar()) return scalarOp(op, a.scalar(), b.scalar());
    // The area limit is checked on the range's bounds before anything is materialized.
    if ((a.isRange() && a.range().area() > MaxOperandCells) ||
        (b.isRange() && b.range().area() > MaxOperandCells)) {
        return EvalValue::error(ErrorCode::Value);
    }
    auto materialize = [](const EvalValue& v) -> ArrayRef {
        // A range is materialized over its full extent, rows capped by MaterializeRowCap, not
        // clipped to the used area.
        if (v.isRange()) return materializeRange(v.range());
        if (v.isArray()) return rangeRows(v);
        return nullptr;
    };
    ArrayRef x = materialize(a), y = materialize(b);
    auto is1x1 = [](const ArrayRef& m) { return m && m->rows == 1 && m->cols == 1; };
    if (x && y) {
        // A one-cell side acts as a scalar against each element of the other side.
        if (is1x1(x)) {
            const Value left = x->at(0, 0);
            return mapValue(b, ctx, [&](const Value& e) { return scalarOp(op, left, e); });
        }
        if (is1x1(y)) {
            const Value right = y->at(0, 0);
            return mapValue(a, ctx, [&](const Value& e) { return scalarOp(op, e, right); });
        }
        auto out = std::make_shared<ArrayValue>();
        // The result takes the larger extent on each axis. A 3x1 with a 1x2 gives 3x2, where
        // element (i,j) pairs x's row i with y's column j.
        out->rows = std::max(x->rows, y->rows);
        out->cols = std::max(x->cols, y->cols);
        out->cells.reserve(static_cast<std::size_t>(out->rows) * out->cols);
        auto pick = [](const ArrayValue& m, int32_t i, int32_t j) -> const Value* {
            const int32_t r = m.rows == 1 ? 0 : i;
            const int32_t c = m.cols == 1 ? 0 : j;
            // A position past a side's own extent yields #N/A for that element.
            if (r >= m.rows || c >= m.cols) return nullptr;
            return &m.at(r, c);
        };
        for (int32_t i = 0; i < out->rows; ++i) {
            for (int32_t j = 0; j < out->cols; ++j) {
                const Value* l = pick(*x, i, j);
                const Value* r = pick(*y, i, j);
                out->cells.push_back(l && r ? scalarOp(op, *l, *r) : Value::error(ErrorCode::NA));
            }
        }
        return ArrayRef(std::move(out));
    }
    // Here exactly one side is compound, since both-scalar returned at the top.
    const bool leftCompound = x != nullptr;
    const ArrayValue& m = leftCompound ? *x : *y;
    const Value& other = leftCompound ? b.scalar() : a.scalar();
    // A one-cell compound combines with the scalar into a scalar, not a 1x1 array.
    if (m.rows == 1 && m.cols == 1) {
        return leftCompound ? scalarOp(op, m.at(0, 0), other) : scalarOp(op, other, m.at(0, 0));
    }
    auto out = std::make_shared<ArrayValue>();
    out->rows = m.rows;
    out->cols = m.cols;
    out->cells.reserve(m.cells.size());
    for (const Value& e : m.cells) {
        out->cells.push_back(leftCompound ? scalarOp(op, e, other) : scalarOp(op, other, e));
    }
    return ArrayRef(std::move(out));
}

RangeValue clipToUsed(const RangeValue& r) {
    RangeValue out = r;
    if (!r.sheet) return out;
    // Trimmed to the sheet's last used row and column, but never before r1 or c1, so at least one
    // row and column remain. A1:A1048576 with maxRow 9 becomes A1:A10.
    out.r2 = std::min(r.r2, std::max(r.r1, r.sheet->maxRow));
    out.c2 = std::min(r.c2, std::max(r.c1, r.sheet->maxCol));
    return out;
}

ArrayRef materializeRange(const RangeValue& r) {
    auto out = std::make_shared<ArrayValue>();
    out->rows = static_cast<int32_t>(std::min<int64_t>(r.rows(), MaterializeRowCap));
    out->cols = static_cast<int32_t>(std::min<int64_t>(r.cols(), MaxCols));
    // Cells start blank; only stored records are copied in over them.
    out->cells.resize(static_cast<std::size_t>(out->rows) * out->cols);
    // When the sheet's content ends before the range starts, nothing is read.
    if (r.sheet && r.sheet->maxRow >= r.r1 && r.sheet->maxCol >= r.c1) {
        const Rect used{r.r1, r.c1, std::min(r.r1 + out->rows - 1, r.sheet->maxRow),
                        std::min(r.c1 + out->cols - 1, r.sheet->maxCol)};
        r.sheet->cells.forEachInRect(used, [&](int32_t row, int32_t col, const CellRecord& rec) {
            out->cells[static_cast<std::size_t>(row - r.r1) * out->cols + (col - r.c1)] = rec.v;
        });
    }
    return out;
}

ArrayRef rangeRows(const EvalValue& v) {
    if (v.isArray()) return v.arrayRef();  // arrays are immutable: share the rows
    // Ranges are clipped to the used area first, so blank rows and columns past the sheet's
    // content are dropped.
    if (v.isRange()) return materializeRange(clipToUsed(v.range()));
    auto out = std::make_shared<ArrayValue>();
    out->rows = 1;
    out->cols = 1;
    out->cells.push_back(v.scalar());
    return out;
}

Value intersectValue(const EvalValue& v, const EvalContext& ctx) {
    if (v.isScalar()) return v.scalar();
    // In array mode the reduction is left to liftValue, which notes the extent for callForArray.
    if (ctx.state && ctx.state->arrayMode) return liftValue(v, *ctx.state);
    if (v.isArray()) {
        const ArrayValue& a = v.array();
        // An array reduces to its first element, an empty one to blank.
        return a.cells.empty() ? Value() : a.cells.front();
    }
    const RangeValue& r = v.range();
    if (r.r1 == r.r2 && r.c1 == r.c2) return cellValue(*r.sheet, r.r1, r.c1);
    // Implicit intersection: a one-column range gives the cell in the formula's row and a one-row
    // range the cell in its column. Any other shape, or a row or column outside the range, is
    // #VALUE!.
    if (r.c1 == r.c2 && ctx.row >= r.r1 && ctx.row <= r.r2)
        return cellValue(*r.sheet, ctx.row, r.c1);
    if (r.r1 == r.r2 && ctx.col >= r.c1 && ctx.col <= r.c2)
        return cellValue(*r.sheet, r.r1, ctx.col);
    return Value::error(ErrorCode::Value);
}

EvalValue mapValue(const EvalValue& v, const EvalContext&,
                   const std::function<Value(const Value&)>& f) {
    if (v.isScalar()) return f(v.scalar());
    ArrayRef rows = rangeRows(v);
    // A one-cell value gives a scalar result rather than a 1x1 array.
    if (rows->rows == 1 && rows->cols == 1) return f(rows->at(0, 0));
    auto out = std::make_shared<ArrayValue>();
    out->rows = rows->rows;
    out->cols = rows->cols;
    out->cells.reserve(rows->cells.size());
    for (const Value& e : rows->cells) out->cells.push_back(f(e));
    return ArrayRef(std::move(out));
}

}  // namespace cellora
