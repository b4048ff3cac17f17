/*
 * Turns a cell value into the two fields cellora-cli prints: a lowercase kind word, and text where
 * numbers go through numberText, logicals become TRUE or FALSE, errors go through errorText and
 * blanks are empty.
 */
#include "cli/cli_values.h"

#include "core/coerce.h"

namespace cellora::cli {

const char* kindName(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return "blank";
        case ValueKind::Number:
            return "number";
        case ValueKind::Text:
            return "text";
        case ValueKind::Logical:
            return "logical";
        case ValueKind::Error:
            return "error";
    }
    // A kind outside the switch reads as blank.
    return "blank";
}

std::string valueText(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return "";
        case ValueKind::Number:
            return toUtf8(numberText(v.asNumber()));
        case ValueKind::Text:
            return toUtf8(v.asText());
        case ValueKind::Logical:
            return v.asLogical() ? "TRUE" : "FALSE";
        case ValueKind::Error:
            return toUtf8(errorText(v.asError()));
    }
    return "";
}

}  // namespace cellora::cli
