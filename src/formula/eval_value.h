#pragma once
// What evaluation produces: a scalar, a reference to a block of cells, or an array. Ranges and
// arrays never reach a cell; the top-level evaluation reduces them to one scalar.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "core/value.h"

namespace cellora {

class Sheet;

// A normalised block of cells on a sheet. It holds no values; functions read through it.
struct RangeValue {
    const Sheet* sheet = nullptr;
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    int64_t rows() const noexcept { return int64_t{r2} - r1 + 1; }
    int64_t cols() const noexcept { return int64_t{c2} - c1 + 1; }
    int64_t area() const noexcept { return rows() * cols(); }
};

// Rows of scalars, all of one length, stored row by row.
struct ArrayValue {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<Value> cells;
    const Value& at(int32_t r, int32_t c) const {
        return cells[static_cast<std::size_t>(r) * cols + c];
    }
};

using ArrayRef = std::shared_ptr<const ArrayValue>;

class EvalValue {
  public:
    EvalValue() = default;
    EvalValue(Value v) : v_(std::move(v)) {}
    EvalValue(const RangeValue& r) : v_(r) {}
    EvalValue(ArrayRef a) : v_(std::move(a)) {}
    static EvalValue error(ErrorCode e) { return EvalValue(Value::error(e)); }
    static EvalValue number(double d) { return EvalValue(Value::number(d)); }

    bool isScalar() const noexcept { return v_.index() == 0; }
    bool isRange() const noexcept { return v_.index() == 1; }
    bool isArray() const noexcept { return v_.index() == 2; }
    bool isCompound() const noexcept { return v_.index() != 0; }
    bool isError() const noexcept { return isScalar() && scalar().isError(); }

    const Value& scalar() const { return std::get<0>(v_); }
    Value& scalar() { return std::get<0>(v_); }
    const RangeValue& range() const { return std::get<1>(v_); }
    const ArrayValue& array() const { return *std::get<2>(v_); }
    const ArrayRef& arrayRef() const { return std::get<2>(v_); }

  private:
    std::variant<Value, RangeValue, ArrayRef> v_;
};

}  // namespace cellora
