/*
 * Maps error codes to and from their display texts through one table kept in enum order, and
 * defines value equality kind by kind.
 */
#include "core/value.h"

#include <array>

namespace cellora {

namespace {
constexpr std::array<std::u16string_view, ErrorCount> Codes = {
    u"#DIV/0!", u"#REF!", u"#NAME?", u"#VALUE!", u"#N/A", u"#NUM!", u"#NULL!", u"#CIRC!"};
}

std::u16string_view errorText(ErrorCode e) noexcept {
    return Codes[static_cast<int>(e)];
}

std::optional<ErrorCode> errorByCode(std::u16string_view code) noexcept {
    for (int i = 0; i < ErrorCount; ++i) {
        auto c = Codes[i];
        if (c.size() != code.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < c.size() && same; ++k) {
            char16_t x = code[k];
            // Only the input is upper-cased, and only its ASCII letters, so "#div/0!" finds Div0;
            // the table's texts are already upper case.
            if (x >= 'a' && x <= 'z') x -= 32;
            same = x == c[k];
        }
        if (same) return static_cast<ErrorCode>(i);
    }
    return std::nullopt;
}

bool operator==(const Value& a, const Value& b) noexcept {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case ValueKind::Blank:
            return true;
        case ValueKind::Number:
            // This is plain double comparison, so NaN never equals itself and 0 equals -0.
            return a.num_ == b.num_;
        case ValueKind::Logical:
            return a.bool_ == b.bool_;
        case ValueKind::Error:
            return a.err_ == b.err_;
        case ValueKind::Text:
            return a.asText() == b.asText();
    }
    return false;
}

}  // namespace cellora
