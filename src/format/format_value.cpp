// formatValue: the section a value goes through, and text, logical and error values.

#include <algorithm>
#include <cmath>

#include "core/workbook.h"
#include "format/format_render.h"
#include "format/number_format.h"

namespace cellora {

namespace {

using Kind = FormatTokenKind;

// index points into pf.sections; keepSign false makes formatNumber pass |x|, so the section's own
// literals, such as parentheses, stand in for the minus.
struct Choice {
    std::size_t index = 0;
    bool keepSign = true;
};

// With conditions, only the first two sections are tested; otherwise negative numbers take the
// second section and zero the third. Either way a negative number shown through the second
// section loses its sign.
Choice chooseSection(const ParsedFormat& pf, double x) {
    const std::size_t n = pf.sections.size();
    if (pf.hasCondition) {
        // Only the first two sections are tested: for "[<10]0;[>100]0.0;0" and x = 50 neither
        // condition holds, so the loop below picks section 2, the first with no condition.
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 2); ++i) {
            const auto& cond = pf.sections[i].cond;
            // A negative value that meets the second section's condition loses its sign; one that
            // meets the first keeps it.
            if (cond && cond->test(x)) return {i, !(i == 1 && x < 0)};
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!pf.sections[i].cond) return {i, true};
        }
        // Every section carries a condition and none held: the last one is used.
        return {n - 1, true};
    }
    if (n == 1) return {0, true};
    // Example: "0;(0)" with x = -5 takes section 1 with v = 5 and shows "(5)".
    if (x < 0) return {1, false};
    // Zero takes the third section only when one exists; with two sections it falls through to the
    // first.
    if (x == 0 && n >= 3) return {2, true};
    return {0, true};
}

void formatNumber(const ParsedFormat& pf, double x, FormatResult& out) {
    out.isNumber = true;
    // Infinities and NaN bypass section choice: no colour is set and isNumber stays true.
    if (!std::isfinite(x)) {
        out.text += u"#NUM!";
        return;
    }
    const Choice choice = chooseSection(pf, x);
    const FormatSection& s = pf.sections[choice.index];
    out.color = s.color;
    const double v = choice.keepSign ? x : std::fabs(x);
    switch (s.kind) {
        case SectionKind::Empty:
            break;
        case SectionKind::General:
            appendGeneral(out.text, v);
            break;
        case SectionKind::Date:
            renderDate(s, v, out.text);
            break;
        case SectionKind::Fraction:
            renderFraction(s, v, out.text);
            break;
        case SectionKind::Number:
            renderNumber(s, v, out.text);
            break;
        case SectionKind::Literal:
            renderLiteral(s, v, out.text);
            break;
    }
}

void formatText(const ParsedFormat& pf, std::u16string_view text, FormatResult& out) {
    // A negative textSection means the code has no text section: the text is shown unchanged, with
    // no colour.
    if (pf.textSection < 0) {
        out.text.append(text);
        return;
    }
    const FormatSection& s = pf.sections[static_cast<std::size_t>(pf.textSection)];
    out.color = s.color;
    // Only text, literal and fill tokens write anything; every other kind of token is skipped in a
    // text section.
    for (const FormatToken& t : s.toks) {
        switch (t.t) {
            case Kind::Text:
                out.text.append(text);
                break;
            case Kind::Lit:
                out.text.append(s.text(t));
                break;
            case Kind::Fill:
                out.text += FillMarker;
                break;
            default:
                break;
        }
    }
}

// Each entry point starts here so nothing from a previous value survives in a reused result.
void reset(FormatResult& out) {
    out.text.clear();
    out.color = {};
    out.isNumber = false;
}

// Blank, error and logical values look the same under every code; true when `v` was one.
bool formatPlain(const Value& v, FormatResult& out) {
    switch (v.kind()) {
        case ValueKind::Blank:
            return true;
        case ValueKind::Error:
            out.text.append(errorText(v.asError()));
            return true;
        case ValueKind::Logical:
            out.text.append(v.asLogical() ? u"TRUE" : u"FALSE");
            return true;
        default:
            return false;
    }
}

}  // namespace

void formatValue(const Value& v, const ParsedFormat& format, FormatResult& out) {
    reset(out);
    if (formatPlain(v, out)) return;
    if (v.isText()) {
        formatText(format, v.asText(), out);
    } else {
        formatNumber(format, v.asNumber(), out);
    }
}

void formatValue(const Value& v, std::u16string_view code, FormatResult& out) {
    reset(out);
    if (formatPlain(v, out)) return;
    // A General code, an empty one included, skips parsing: text is copied and numbers take
    // appendGeneral, with no colour.
    const bool general = isGeneralCode(code);
    if (v.isText()) {
        if (general) {
            out.text.append(v.asText());
        } else {
            // Other codes get their parsed form through cachedFormat.
            formatText(cachedFormat(code), v.asText(), out);
        }
    } else if (general) {
        out.isNumber = true;
        appendGeneral(out.text, v.asNumber());
    } else {
        formatNumber(cachedFormat(code), v.asNumber(), out);
    }
}

FormatResult formatValue(const Value& v, std::u16string_view code) {
    FormatResult out;
    formatValue(v, code, out);
    return out;
}

std::u16string displayText(const Value& v, std::u16string_view code) {
    FormatResult r;
    formatValue(v, code, r);
    std::erase(r.text, FillMarker);
    return std::move(r.text);
}

std::u16string displayText(const Workbook& wb, const CellRecord* cell) {
    // A missing cell is empty; a style without a code passes an empty view, which formats as
    // General.
    if (!cell) return {};
    const std::optional<std::u16string>& code = wb.styleOf(cell->s).fmt;
    return displayText(cell->v, code ? std::u16string_view(*code) : std::u16string_view());
}

}  // namespace cellora
