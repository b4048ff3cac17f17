#pragma once
// Table-driven function tests: each case is a formula, the cells it reads and the value the
// formula cell must hold. Numbers compare exactly unless a case gives a tolerance, so a result
// one binary step off (LOG(125, 5) as 3.0000000000000004) fails.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "eval_harness.h"

namespace cellora::testing {

// Expected values; the one-argument forms of the harness's cell entries.
inline Value num(double d) {
    return Value::number(d);
}
inline Value txt(const char16_t* s) {
    return Value::text(s);
}
inline Value logi(bool b) {
    return Value::logical(b);
}
inline Value err(ErrorCode e) {
    return Value::error(e);
}

struct Case {
    const char16_t* formula;
    std::vector<Entry> cells;
    Value expected;
    double tolerance = 0;
};

inline bool same(const Value& got, const Value& want, double tolerance) {
    if (got.kind() != want.kind()) return false;
    if (got.isNumber()) {
        return tolerance == 0 ? got.asNumber() == want.asNumber()
                              : std::fabs(got.asNumber() - want.asNumber()) <= tolerance;
    }
    return got == want;
}

// Numbers in full, so a result one binary step off is visible in the message.
inline std::string showExact(const Value& v) {
    if (!v.isNumber()) return show(v);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v.asNumber());
    return "number " + std::string(buf, res.ptr);
}

inline void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Value got = eval(c.formula, c.cells);
        EXPECT_TRUE(same(got, c.expected, c.tolerance))
            << "=" << toUtf8(c.formula) << "\n  got      " << showExact(got) << "\n  expected "
            << showExact(c.expected);
    }
}

}  // namespace cellora::testing
