#pragma once
// Evaluation of a parsed formula for one cell. Errors are values here: nothing below throws
// for a bad formula, a bad argument or a missing sheet.

#include <functional>
#include <vector>

#include "core/sheet.h"
#include "formula/eval_value.h"
#include "formula/parser.h"

namespace cellora {

class Workbook;
struct NameRecord;

inline constexpr int MaxEvalDepth = 1000;
inline constexpr int64_t MaxOperandCells = 4000000;

// Shared by every evaluation started from one cell: the defined names being evaluated on the
// current path, so a name that reaches itself stops at once instead of recursing to the limit.
struct EvalState {
    std::vector<const NameRecord*> namePath;
    // Set for an array formula: a range or an array given where a function takes one value is
    // not intersected; the function is applied to each of its elements instead.
    bool arrayMode = false;
    // The element the function being applied so is computing; -1 in its first call, which
    // gathers the largest extent of the ranges and arrays it reduced.
    int64_t elementRow = -1, elementCol = -1;
    int64_t liftRows = 0, liftCols = 0;
};

struct EvalContext {
    const Workbook& wb;
    const Sheet* sheet;
    int32_t row;
    int32_t col;
    EvalState* state = nullptr;
};

EvalValue evaluateNode(const FormulaNode& node, const EvalContext& ctx, int depth = 0);
// A function argument: as evaluateNode, except that a reference to one cell (directly or through
// a defined name) stays a range of one cell, so functions that walk ranges treat it as a range.
EvalValue evaluateArgument(const FormulaNode& node, const EvalContext& ctx, int depth);
// The value stored in a formula cell: ranges and arrays intersected, blank as 0.
Value evaluateForCell(const FormulaNode& node, const EvalContext& ctx);
// The result of an array formula whose top-left cell is the context's: evaluated once, without
// implicit intersection, so it may be a range or an array.
EvalValue evaluateArrayFormula(const FormulaNode& node, const EvalContext& ctx);

// An array formula's result laid over its rectangle of rows x cols cells: a scalar fills it, a
// result of one row (one column) repeats down (across) it, cells past a larger result's extent
// get #N/A, and blank elements read 0.
class ArraySpread {
  public:
    ArraySpread(const EvalValue& result, int32_t rows, int32_t cols);
    Value at(int32_t i, int32_t j) const;

  private:
    int64_t rows_ = 0, cols_ = 0;  // the result's extent
    ArrayRef cells_;               // its top-left part, no larger than the rectangle
};

Value scalarOp(Op op, const Value& a, const Value& b);
EvalValue arrayOp(Op op, const EvalValue& a, const EvalValue& b, const EvalContext& ctx);

Value intersectValue(const EvalValue& v, const EvalContext& ctx);
EvalValue mapValue(const EvalValue& v, const EvalContext& ctx,
                   const std::function<Value(const Value&)>& f);

// Rows of values: an array's own; a range clipped to the used area; a scalar as 1 x 1.
ArrayRef rangeRows(const EvalValue& v);
// The whole block (capped at the sheet's size), blanks beyond the used bounds without lookups.
ArrayRef materializeRange(const RangeValue& r);
RangeValue clipToUsed(const RangeValue& r);

// Visits the non-blank cells of a range in row-major order: visit(value, row, col).
template <typename Visit>
void forEachValue(const RangeValue& r, Visit&& visit);

// A cell's value, blank when empty.
Value cellValue(const Sheet& sheet, int32_t r, int32_t c);

template <typename Visit>
void forEachValue(const RangeValue& range, Visit&& visit) {
    if (!range.sheet) return;
    const RangeValue r = clipToUsed(range);
    const CellStore& cells = range.sheet->cells;
    auto each = [&](int32_t row, int32_t col, const CellRecord& rec) {
        if (!rec.v.isBlank()) visit(rec.v, row, col);
    };
    if (r.c1 == r.c2) {
        cells.forEachInColumn(r.c1, r.r1, r.r2, each);
    } else if (r.area() <= 64) {
        for (int32_t row = r.r1; row <= r.r2; ++row) {
            for (int32_t col = r.c1; col <= r.c2; ++col) {
                if (const CellRecord* rec = cells.get(row, col)) each(row, col, *rec);
            }
        }
    } else {
        cells.forEachRowMajor(Rect{r.r1, r.c1, r.r2, r.c2}, each);
    }
}

}  // namespace cellora
