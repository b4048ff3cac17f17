#pragma once
// The criteria language of COUNTIF and its relatives, wildcard patterns, and the scan that
// finds the positions where every (range, criterion) pair matches.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formula/evaluator.h"

namespace cellora {

// "*" any run, "?" one character, "~" makes the next character literal; whole-text match,
// letter case ignored.
class WildcardPattern {
  public:
    explicit WildcardPattern(std::u16string_view text);
    bool matches(std::u16string_view text) const;

  private:
    enum class Kind : uint8_t { Char, One, Any };
    struct Piece {
        Kind kind;
        char16_t ch;
    };
    std::vector<Piece> pieces_;
};

bool hasWildcard(std::u16string_view text) noexcept;
WildcardPattern wildcardPattern(std::u16string_view text);

class Criterion {
  public:
    bool matches(const Value& v) const;

  private:
    friend Criterion makeCriterion(const Value& criterion);
    enum class Kind : uint8_t { Number, Logical, Blank, Error, Numeric, TextEqual, TextOrder };
    enum class Cmp : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
    Kind kind_ = Kind::Blank;
    Cmp cmp_ = Cmp::Eq;
    double number_ = 0;
    bool logical_ = false;
    ErrorCode error_ = ErrorCode::Value;
    std::u16string text_;  // lower case for equality, upper case for ordering
    std::optional<WildcardPattern> pattern_;
};

Criterion makeCriterion(const Value& criterion);

struct CriteriaPair {
    EvalValue range;
    EvalValue criterion;
};

struct ScanResult {
    std::optional<ErrorCode> error;
    // Positions past the walked block where every criterion accepts a blank. Every range
    // involved is blank there, so counting functions add this and aggregates ignore it.
    int64_t blankMatchesBeyond = 0;
};

// Calls onMatch(dr, dc) for each offset inside the first range where every pair matches, in
// row-major order. `alsoRead` lists further ranges read at the same offsets (the range summed),
// which must stay inside the walked block.
ScanResult scanCriteria(const std::vector<CriteriaPair>& pairs, const EvalContext& ctx,
                        const std::function<void(int32_t, int32_t)>& onMatch,
                        const std::vector<RangeValue>& alsoRead = {});

}  // namespace cellora
