#pragma once
// A workbook for the data-tool tests: cells addressed in A1 text, values shown as short texts so
// that a failing comparison of a column reads like the column.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/coerce.h"
#include "core/workbook.h"

namespace cellora::toolstest {

inline Value num(double d) {
    return Value::number(d);
}
inline Value txt(std::u16string_view s) {
    return Value::text(s);
}
inline Value logical(bool b) {
    return Value::logical(b);
}
inline Value err(ErrorCode e) {
    return Value::error(e);
}
inline const Value blank{};

inline CellAddress addr(std::u16string_view a1) {
    auto a = parseCellText(a1);
    if (!a) throw std::invalid_argument("bad cell address in a test");
    return *a;
}

inline Rect rect(std::u16string_view a1) {
    auto r = parseRangeText(a1);
    if (!r) throw std::invalid_argument("bad range in a test");
    return *r;
}

// GCC 12 warns falsely (-Wrestrict) about a literal + std::string; appending avoids it.
inline std::string quoted(const std::string& s) {
    std::string out(1, '"');
    out += s;
    out += '"';
    return out;
}

// "1", "b" (texts in double quotes), "TRUE", "#N/A", "" for a blank, "=A1*2" for a formula.
inline std::string show(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return "";
        case ValueKind::Number:
            return toUtf8(numberText(v.asNumber()));
        case ValueKind::Text:
            return quoted(toUtf8(v.asText()));
        case ValueKind::Logical:
            return v.asLogical() ? "TRUE" : "FALSE";
        case ValueKind::Error:
            return toUtf8(errorText(v.asError()));
    }
    return "?";
}

struct Book {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];

    void set(std::u16string_view a1, const Value& v, StyleId style = 0) {
        const CellAddress a = addr(a1);
        wb.setCell(s, a.r, a.c, CellRecord::ofValue(v, style));
    }
    void formula(std::u16string_view a1, std::u16string_view f, StyleId style = 0) {
        const CellAddress a = addr(a1);
        wb.setCell(s, a.r, a.c, CellRecord::ofFormula(f, Value(), style));
    }
    // Values down a column from `top`; a blank value leaves the cell empty.
    void column(std::u16string_view top, const std::vector<Value>& values) {
        const CellAddress a = addr(top);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i].isBlank()) {
                wb.setCell(s, a.r + static_cast<int32_t>(i), a.c, CellRecord::ofValue(values[i]));
            }
        }
    }
    const CellRecord* cell(std::u16string_view a1) const {
        const CellAddress a = addr(a1);
        return s.get(a.r, a.c);
    }
    Value at(std::u16string_view a1) const {
        const CellRecord* rec = cell(a1);
        return rec ? rec->v : Value();
    }
    std::string formulaAt(std::u16string_view a1) const {
        const CellRecord* rec = cell(a1);
        std::string out;
        if (rec && rec->hasFormula()) out.append(1, '=').append(toUtf8(rec->formula()));
        return out;
    }
    std::vector<std::string> shown(std::u16string_view top, int count) const {
        const CellAddress a = addr(top);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            const CellRecord* rec = s.get(a.r + i, a.c);
            out.push_back(show(rec ? rec->v : Value()));
        }
        return out;
    }
    // Every stored cell as "A1=value/style", for comparing a whole sheet before and after.
    std::vector<std::string> dump() const {
        std::vector<std::string> out;
        s.cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            std::string line = toUtf8(cellText(r, c));
            line.append(1, '=').append(show(rec.v));
            if (rec.hasFormula()) line.append(" =").append(toUtf8(rec.formula()));
            line.append(1, '/').append(std::to_string(rec.s));
            out.push_back(std::move(line));
        });
        return out;
    }
};

}  // namespace cellora::toolstest
