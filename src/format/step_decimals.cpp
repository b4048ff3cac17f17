// Increase Decimal and Decrease Decimal: one decimal place more or fewer in every section.
//
// The change goes to the last run of placeholders ("0.00", "#", "?") of each section, found after
// hiding quoted text, bracketed tags and escaped characters. Scientific codes change their
// mantissa, not their exponent; time codes change their fractions of a second (up to three);
// fractions and codes without placeholders stay as they are.

#include "format/number_format.h"

namespace cellora {

namespace {

constexpr char16_t Hidden = u'\u0001';

bool isPlaceholder(char16_t c) {
    return c == '0' || c == '#' || c == '?';
}

// The section with quoted runs, bracketed runs and escaped characters hidden, same length.
std::u16string mask(std::u16string_view src) {
    std::u16string m(src);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const char16_t c = m[i];
        std::size_t end = i;
        if (c == '"' || c == '[') {
            end = m.find(c == '"' ? u'"' : u']', i + 1);
            if (end == std::u16string::npos) end = m.size() - 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            end = std::min(i + 1, m.size() - 1);
        } else {
            continue;
        }
        for (std::size_t k = i; k <= end; ++k) m[k] = Hidden;
        i = end;
    }
    return m;
}

struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found = false;
};

// The last placeholder, or placeholder with a point and further placeholders, before `limit`.
Run lastRun(std::u16string_view m, std::size_t limit) {
    Run run;
    for (std::size_t i = 0; i < limit;) {
        if (!isPlaceholder(m[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j < limit && m[j] == '.') {
            ++j;
            while (j < limit && isPlaceholder(m[j])) ++j;
        }
        run = Run{i, j, true};
        i = j;
    }
    return run;
}

std::u16string stepNumberSection(std::u16string_view src, int direction) {
    const std::u16string m = mask(src);
    std::size_t limit = m.size();
    for (std::size_t i = 0; i + 1 < m.size(); ++i) {
        if ((m[i] == 'E' || m[i] == 'e') && (m[i + 1] == '+' || m[i + 1] == '-')) {
            limit = i;
            break;
        }
    }
    const Run run = lastRun(m, limit);
    std::u16string out(src);
    if (!run.found) return out;
    const std::u16string_view text = std::u16string_view(m).substr(run.begin, run.end - run.begin);
    const bool hasPoint = text.find(u'.') != std::u16string_view::npos;
    if (direction > 0) {
        out.insert(run.end, hasPoint ? std::u16string_view(u"0") : std::u16string_view(u".0"));
    } else if (hasPoint) {
        const std::size_t drop = text.size() >= 2 && text[text.size() - 2] == '.' ? 2 : 1;
        out.erase(run.end - drop, drop);
    }
    return out;
}

// Time codes: the placeholders after the point of the seconds.
std::u16string stepTimeSection(std::u16string_view src, int direction) {
    const std::u16string m = mask(src);
    std::u16string out(src);
    const std::size_t point = m.rfind(u'.');
    if (point == std::u16string::npos) return out;
    std::size_t end = point + 1;
    while (end < m.size() && isPlaceholder(m[end])) ++end;
    const std::size_t digits = end - point - 1;
    if (digits == 0) return out;
    if (direction > 0) {
        if (digits < 3) out.insert(end, 1, u'0');
    } else {
        const std::size_t drop = digits == 1 ? 2 : 1;
        out.erase(end - drop, drop);
    }
    return out;
}

}  // namespace

std::u16string stepDecimals(std::u16string_view code, int direction) {
    if (isGeneralCode(code)) return direction > 0 ? u"0.0" : u"0";
    std::u16string out;
    bool first = true;
    for (std::u16string_view src : splitFormatSections(code)) {
        if (!first) out += u';';
        first = false;
        const ParsedFormat parsed = parseFormatCode(src);
        const SectionKind kind = parsed.sections.front().kind;
        if (kind == SectionKind::Date) {
            out += stepTimeSection(src, direction);
        } else if (kind == SectionKind::Fraction) {
            out += src;
        } else {
            out += stepNumberSection(src, direction);
        }
    }
    return out;
}

}  // namespace cellora
