#pragma once
// A small workbook for formula tests: cells typed from text (a leading "=" makes a formula,
// a number reads as a number, TRUE/FALSE as logicals, anything else as text), then a formula
// evaluated as if typed into a free cell.

#include <string>
#include <utility>
#include <vector>

#include "core/coerce.h"
#include "core/workbook.h"

namespace cellora::testing {

struct Entry {
    const char16_t* cell;  // "A1" or "Sheet2!B3"
    Value value;           // a constant; ignored when formula is set
    const char16_t* formula = nullptr;
};

inline Entry num(const char16_t* cell, double d) {
    return {cell, Value::number(d)};
}
inline Entry txt(const char16_t* cell, const char16_t* s) {
    return {cell, Value::text(s)};
}
inline Entry logi(const char16_t* cell, bool b) {
    return {cell, Value::logical(b)};
}
inline Entry err(const char16_t* cell, ErrorCode e) {
    return {cell, Value::error(e)};
}
inline Entry fml(const char16_t* cell, const char16_t* f) {
    return {cell, Value(), f};
}

// Places an entry, adding any sheet it names.
inline void put(Workbook& wb, const Entry& e) {
    std::u16string_view ref(e.cell);
    Sheet* sheet = wb.sheets()[0];
    if (auto bang = ref.find(u'!'); bang != std::u16string_view::npos) {
        std::u16string name(ref.substr(0, bang));
        sheet = wb.sheetByName(name);
        if (!sheet) sheet = &wb.addSheet(name);
        ref.remove_prefix(bang + 1);
    }
    auto at = parseCellText(ref);
    if (!at) throw std::invalid_argument("bad cell in test entry");
    if (e.formula) {
        wb.setCell(*sheet, at->r, at->c, CellRecord::ofFormula(e.formula));
    } else {
        wb.setValue(*sheet, at->r, at->c, e.value);
    }
}

inline void fill(Workbook& wb, const std::vector<Entry>& entries) {
    for (const auto& e : entries) put(wb, e);
}

// Evaluates `formula` (without "=") stored in `at` (default: far from the test's cells) of the
// first sheet, and returns the stored value.
inline Value evalIn(Workbook& wb, const char16_t* formula, const char16_t* at = u"Z1000") {
    auto cell = parseCellText(at);
    Sheet& sheet = *wb.sheets()[0];
    wb.setCell(sheet, cell->r, cell->c, CellRecord::ofFormula(formula));
    return wb.getValue(sheet, cell->r, cell->c);
}

inline Value eval(const char16_t* formula, const std::vector<Entry>& entries = {},
                  const char16_t* at = u"Z1000") {
    Workbook wb;
    fill(wb, entries);
    return evalIn(wb, formula, at);
}

inline std::string show(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return "blank";
        case ValueKind::Number:
            return "number " + toUtf8(numberText(v.asNumber()));
        case ValueKind::Text:
            return "text \"" + toUtf8(v.asText()) + "\"";
        case ValueKind::Logical:
            return v.asLogical() ? "TRUE" : "FALSE";
        case ValueKind::Error:
            return toUtf8(errorText(v.asError()));
    }
    return "?";
}

}  // namespace cellora::testing
