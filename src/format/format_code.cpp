// The parser of format codes. A code is split into sections, each section into tokens, and the
// positions that formatting needs are found once here, so that formatting never re-reads a code.
//
// Grammar of a section (the first rule that matches at a position applies):
//   token   := quoted | escaped | bracket | "_" any | "*" any | "0" | "#" | "?"
//            | "." | "," | "%" | "@" | "/" | ("E"|"e") ("+"|"-") | "General"
//            | "AM/PM" | "A/P" | run-of(y|m|d|h|s) | any
//   quoted  := '"' chars ('"' | end of section)
//   escaped := "\" any
//   bracket := "[" (colour | condition | elapsed | "$" currency | ignored) "]"
//   condition := ("<=" | ">=" | "<>" | "<" | ">" | "=") spaces ["-"] (digit | ".")+
//   elapsed := run of one of h, m, s
// Letters are matched in any case; a "[" without a "]" ends the section.

#include "format/format_code.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/text.h"

namespace cellora {

const std::array<FormatColor, 8> formatColors = {{
    {u"black", u"#000000"},
    {u"blue", u"#0000ff"},
    {u"cyan", u"#00aaaa"},
    {u"green", u"#007a00"},
    {u"magenta", u"#cc00cc"},
    {u"red", u"#e00000"},
    {u"white", u"#ffffff"},
    {u"yellow", u"#c8a800"},
}};

bool FormatCondition::test(double x) const noexcept {
    switch (op) {
        case Op::Lt:
            return x < v;
        case Op::Gt:
            return x > v;
        case Op::Le:
            return x <= v;
        case Op::Ge:
            return x >= v;
        case Op::Eq:
            return x == v;
        case Op::Ne:
            return x != v;
    }
    return false;
}

namespace {

using Kind = FormatTokenKind;

char16_t lowerAscii(char16_t c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool isDigitChar(char16_t c) noexcept {
    return c >= '0' && c <= '9';
}

// Whether s at position i starts with `word` (given in lower case), letter case ignored.
bool startsWithWord(std::u16string_view s, std::size_t i, std::u16string_view word) noexcept {
    if (s.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (lowerAscii(s[i + k]) != word[k]) return false;
    }
    return true;
}

bool equalsWord(std::u16string_view s, std::u16string_view word) noexcept {
    return s.size() == word.size() && startsWithWord(s, 0, word);
}

std::optional<FormatCondition> parseCondition(std::u16string_view body) {
    using Op = FormatCondition::Op;
    static constexpr struct {
        std::u16string_view text;
        Op op;
    } ops[] = {{u"<=", Op::Le}, {u">=", Op::Ge}, {u"<>", Op::Ne},
               {u"<", Op::Lt},  {u">", Op::Gt},  {u"=", Op::Eq}};
    for (const auto& o : ops) {
        if (body.substr(0, o.text.size()) != o.text) continue;
        std::size_t i = o.text.size();
        while (i < body.size() && body[i] == ' ') ++i;
        std::string number;
        if (i < body.size() && body[i] == '-') number += static_cast<char>(body[i++]);
        bool anyDigit = false;
        while (i < body.size() && (isDigitChar(body[i]) || body[i] == '.')) {
            anyDigit = anyDigit || body[i] != '.';
            number += static_cast<char>(body[i++]);
        }
        while (i < body.size() && body[i] == ' ') ++i;
        if (!anyDigit || i != body.size()) return std::nullopt;
        double v = 0;
        const char* first = number.data();
        bool neg = *first == '-';
        if (neg) ++first;
        std::from_chars(first, number.data() + number.size(), v);
        return FormatCondition{o.op, neg ? -v : v};
    }
    return std::nullopt;
}

// Builds the tokens of one section.
class SectionTokenizer {
  public:
    SectionTokenizer(std::u16string_view src, FormatSection& out) : s_(src), out_(out) {}

    void run() {
        std::size_t i = 0;
        while (i < s_.size()) {
            if (!step(i)) break;
        }
    }

  private:
    void add(Kind t, char16_t c = 0) {
        FormatToken tok;
        tok.t = t;
        tok.c = c;
        out_.toks.push_back(tok);
    }

    void addText(Kind t, std::u16string_view text, char16_t c = 0) {
        FormatToken tok;
        tok.t = t;
        tok.c = c;
        tok.off = static_cast<uint32_t>(out_.lits.size());
        tok.len = static_cast<uint32_t>(text.size());
        out_.lits.append(text);
        out_.toks.push_back(tok);
    }

    void addDate(DatePart part, std::size_t run) {
        FormatToken tok;
        tok.t = Kind::Date;
        tok.part = part;
        tok.n = static_cast<uint16_t>(run > 255 ? 255 : run);
        out_.toks.push_back(tok);
        out_.isDate = true;
    }

    // Reads the token at i and moves past it; false when the rest of the section is ignored.
    bool step(std::size_t& i) {
        const char16_t ch = s_[i];
        const char16_t lo = lowerAscii(ch);
        switch (ch) {
            case '"': {
                std::size_t close = s_.find(u'"', i + 1);
                if (close == std::u16string_view::npos) close = s_.size();
                addText(Kind::Lit, s_.substr(i + 1, close - i - 1));
                i = close + 1;
                return true;
            }
            case '\\':
                addText(Kind::Lit, s_.substr(i + 1, 1));
                i += 2;
                return true;
            case '[':
                return bracket(i);
            case '_':
                addText(Kind::Lit, u" ");
                i += 2;
                return true;
            case '*':
                add(Kind::Fill);
                i += 2;
                return true;
            case '0':
            case '#':
            case '?':
                add(Kind::Digit, ch), ++i;
                return true;
            case '.':
                add(Kind::Dec), ++i;
                return true;
            case ',':
                add(Kind::Comma), ++i;
                return true;
            case '%':
                add(Kind::Pct), ++i;
                return true;
            case '@':
                add(Kind::Text), ++i;
                return true;
            case '/':
                add(Kind::Slash), ++i;
                return true;
            default:
                break;
        }
        if (lo == 'e' && i + 1 < s_.size() && (s_[i + 1] == '+' || s_[i + 1] == '-')) {
            add(Kind::Exp, s_[i + 1]);
            i += 2;
            return true;
        }
        if (lo == 'g' && startsWithWord(s_, i, u"general")) {
            add(Kind::General);
            i += 7;
            return true;
        }
        if (lo == 'a') {
            std::size_t len = startsWithWord(s_, i, u"am/pm") ? 5
                              : startsWithWord(s_, i, u"a/p") ? 3
                                                              : 0;
            if (len) {
                addText(Kind::AmPm, s_.substr(i, len), len == 3 ? u'A' : u'M');
                out_.isDate = true;
                i += len;
                return true;
            }
        }
        if (lo == 'y' || lo == 'm' || lo == 'd' || lo == 'h' || lo == 's') {
            std::size_t j = i;
            while (j < s_.size() && lowerAscii(s_[j]) == lo) ++j;
            addDate(lo == 'y'   ? DatePart::Year
                    : lo == 'm' ? DatePart::Month
                    : lo == 'd' ? DatePart::Day
                    : lo == 'h' ? DatePart::Hour
                                : DatePart::Second,
                    j - i);
            i = j;
            return true;
        }
        addText(Kind::Lit, s_.substr(i, 1));
        ++i;
        return true;
    }

    bool bracket(std::size_t& i) {
        const std::size_t close = s_.find(u']', i + 1);
        if (close == std::u16string_view::npos) return false;
        const std::u16string_view body = s_.substr(i + 1, close - i - 1);
        i = close + 1;
        for (const auto& c : formatColors) {
            if (equalsWord(body, c.name)) {
                out_.color = c.hex;
                return true;
            }
        }
        if (auto cond = parseCondition(body)) {
            out_.cond = cond;
            return true;
        }
        if (!body.empty()) {
            const char16_t lo = lowerAscii(body[0]);
            bool run = lo == 'h' || lo == 'm' || lo == 's';
            for (char16_t c : body) run = run && lowerAscii(c) == lo;
            if (run) {
                addDate(lo == 'h'   ? DatePart::ElapsedHours
                        : lo == 'm' ? DatePart::ElapsedMinutes
                                    : DatePart::ElapsedSeconds,
                        body.size());
                return true;
            }
            if (body[0] == '$') {
                std::u16string_view symbol = body.substr(1);
                symbol = symbol.substr(0, symbol.find(u'-'));
                if (!symbol.empty()) addText(Kind::Lit, symbol);
            }
        }
        return true;
    }

    std::u16string_view s_;
    FormatSection& out_;
};

bool isHour(const FormatToken& t) {
    return t.part == DatePart::Hour || t.part == DatePart::ElapsedHours;
}
bool isSecond(const FormatToken& t) {
    return t.part == DatePart::Second || t.part == DatePart::ElapsedSeconds;
}

// A run of "m" means minutes when the nearest date token before it is an hour, or else when
// the nearest one after it is a seconds token; an AM/PM token ends the search that way.
bool meansMinutes(const std::vector<FormatToken>& toks, std::size_t i) {
    for (std::size_t j = i; j-- > 0;) {
        if (toks[j].t == Kind::AmPm) break;
        if (toks[j].t == Kind::Date) {
            if (isHour(toks[j])) return true;
            break;
        }
    }
    for (std::size_t j = i + 1; j < toks.size(); ++j) {
        if (toks[j].t == Kind::AmPm) break;
        if (toks[j].t == Kind::Date) return isSecond(toks[j]);
    }
    return false;
}

void layoutDate(FormatSection& s) {
    auto& toks = s.toks;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        FormatToken& t = toks[i];
        if (t.t == Kind::Date && t.part == DatePart::Month && meansMinutes(toks, i)) {
            t.part = DatePart::Minute;
        }
        if (t.t == Kind::AmPm) s.hasAmPm = true;
        if (t.t == Kind::AmPm || t.t == Kind::Dec ||
            (t.t == Kind::Date && t.part != DatePart::Year && t.part != DatePart::Month &&
             t.part != DatePart::Day)) {
            s.hasTime = true;
        }
        if (t.t == Kind::Date &&
            (t.part == DatePart::ElapsedHours || t.part == DatePart::ElapsedMinutes ||
             t.part == DatePart::ElapsedSeconds)) {
            s.hasElapsed = true;
        }
        if (t.t == Kind::Dec) {
            std::size_t j = i + 1;
            while (j < toks.size() && toks[j].t == Kind::Digit) ++j;
            t.n = static_cast<uint16_t>(std::min<std::size_t>(j - i - 1, 255));
            if (t.n > s.subSecondDigits) s.subSecondDigits = t.n;
        }
    }
}

int32_t countKind(const std::vector<FormatToken>& toks, int32_t from, int32_t to, Kind k) {
    int32_t n = 0;
    for (int32_t i = std::max(from, 0); i < to && i < static_cast<int32_t>(toks.size()); ++i) {
        n += toks[i].t == k;
    }
    return n;
}

// The first prefix literal without white space takes the minus in front of it: "$" gives
// "-$5", while a spaced literal such as "USD " keeps the minus after it.
int32_t minusSlot(const FormatSection& s, int32_t prefixEnd) {
    for (int32_t i = 0; i < prefixEnd; ++i) {
        const FormatToken& t = s.toks[i];
        if (t.t != Kind::Lit) continue;
        bool spaced = false;
        for (char16_t c : s.text(t)) spaced = spaced || isSpace(c);
        if (!spaced) return i;
    }
    return -1;
}

uint16_t clamp16(int32_t n) {
    return static_cast<uint16_t>(std::min(n, 65535));
}

void layoutNumber(FormatSection& s) {
    const auto& toks = s.toks;
    const int32_t count = static_cast<int32_t>(toks.size());
    NumberLayout& L = s.layout;
    for (int32_t i = 0; i < count; ++i) {
        if (toks[i].t == Kind::Digit) {
            if (L.firstDigit < 0) L.firstDigit = i;
            L.lastDigit = i;
        }
        if (toks[i].t == Kind::General || toks[i].t == Kind::Text) L.valueText = true;
    }
    L.percents = clamp16(countKind(toks, 0, count, Kind::Pct));
    if (L.firstDigit < 0) return;
    // An exponent before every placeholder has no mantissa to follow; it is left as a token.
    for (int32_t i = L.firstDigit; i < count && L.expPos < 0; ++i) {
        if (toks[i].t == Kind::Exp) L.expPos = i;
    }
    // A point before every placeholder (".00") starts the decimals, and the integer part is
    // empty: the integer digits are written in front of the point.
    for (int32_t i = 0; i < L.firstDigit && L.decPos < 0; ++i) {
        if (toks[i].t == Kind::Dec) L.decPos = L.firstDigit = i;
    }
    const int32_t decLimit = L.expPos >= 0 ? L.expPos : L.lastDigit;
    for (int32_t i = L.firstDigit; i <= decLimit && L.decPos < 0; ++i) {
        if (toks[i].t == Kind::Dec) L.decPos = i;
    }
    L.intEnd = L.decPos >= 0 ? L.decPos : L.expPos >= 0 ? L.expPos : L.lastDigit + 1;
    L.fracEnd = L.expPos >= 0 ? L.expPos : L.lastDigit + 1;
    if (L.decPos >= 0) L.decimals = clamp16(countKind(toks, L.decPos + 1, L.fracEnd, Kind::Digit));
    if (L.expPos >= 0) L.expDigits = clamp16(countKind(toks, L.expPos + 1, count, Kind::Digit));
    L.intDigits = clamp16(countKind(toks, L.firstDigit, L.intEnd, Kind::Digit));
    for (int32_t i = L.lastDigit + 1; i < count && toks[i].t == Kind::Comma; ++i) ++L.scale;
    L.thousands = countKind(toks, L.firstDigit, L.lastDigit, Kind::Comma) > 0;
    for (int32_t i = L.firstDigit; i < L.intEnd; ++i) {
        L.intHasZero = L.intHasZero || (toks[i].t == Kind::Digit && toks[i].c == '0');
    }
    if (L.decPos >= 0) {
        L.decimalsAllHash = true;
        bool trailing = true;
        for (int32_t i = L.fracEnd - 1; i > L.decPos; --i) {
            if (toks[i].t != Kind::Digit) continue;
            const bool hash = toks[i].c == '#';
            L.decimalsAllHash = L.decimalsAllHash && hash;
            trailing = trailing && hash;
            if (trailing) ++L.trailingHashes;
        }
    }
    L.minusBefore = minusSlot(s, L.firstDigit);
}

// The digits of a fixed denominator ("# ?/8", "# ??/100"): literal digits, then maybe "0"
// placeholders, which stand for themselves here.
int64_t fixedDenominator(const FormatSection& s, int32_t& pos) {
    const auto& toks = s.toks;
    int64_t den = 0;
    int digits = 0;
    const int32_t start = pos;
    while (pos < static_cast<int32_t>(toks.size())) {
        const FormatToken& t = toks[pos];
        std::u16string_view run;
        if (t.t == Kind::Lit) {
            run = s.text(t);
        } else if (t.t == Kind::Digit && t.c == '0' && pos > start) {
            run = u"0";
        } else {
            break;
        }
        bool allDigits = !run.empty();
        for (char16_t c : run) allDigits = allDigits && isDigitChar(c);
        if (!allDigits || (digits == 0 && run[0] == '0')) break;
        for (char16_t c : run) {
            if (digits++ < 15) den = den * 10 + (c - '0');
        }
        ++pos;
    }
    return den;
}

void layoutFraction(FormatSection& s) {
    const auto& toks = s.toks;
    const int32_t count = static_cast<int32_t>(toks.size());
    NumberLayout& L = s.layout;
    for (int32_t i = 0; i < count && L.slashPos < 0; ++i) {
        if (toks[i].t == Kind::Slash) L.slashPos = i;
    }
    L.numStart = L.slashPos;
    while (L.numStart > 0 && toks[L.numStart - 1].t == Kind::Digit) --L.numStart;
    for (int32_t i = L.numStart - 1; i >= 0 && L.intLast < 0; --i) {
        if (toks[i].t == Kind::Digit) L.intLast = i;
    }
    L.mixed = L.intLast >= 0;
    int32_t pos = L.slashPos + 1;
    if (pos < count && toks[pos].t == Kind::Digit) {
        while (pos < count && toks[pos].t == Kind::Digit) ++pos;
        L.denDigits = clamp16(pos - L.slashPos - 1);
    } else {
        L.fixedDen = fixedDenominator(s, pos);
    }
    L.denEnd = pos;
    // The number starts at the whole part, else at the numerator.
    L.firstDigit = L.mixed ? L.firstDigit : L.numStart;
    L.minusBefore = minusSlot(s, L.firstDigit);
}

void classify(FormatSection& s) {
    bool slash = false, digit = false;
    for (const auto& t : s.toks) {
        slash = slash || t.t == Kind::Slash;
        digit = digit || t.t == Kind::Digit;
    }
    if (s.toks.empty()) {
        s.kind = SectionKind::Empty;
    } else if (s.toks.size() == 1 && s.toks[0].t == Kind::General) {
        s.kind = SectionKind::General;
    } else if (s.isDate) {
        s.kind = SectionKind::Date;
        layoutDate(s);
    } else {
        layoutNumber(s);
        s.kind = !digit  ? SectionKind::Literal
                 : slash ? SectionKind::Fraction
                         : SectionKind::Number;
        if (s.kind == SectionKind::Fraction) layoutFraction(s);
    }
}

}  // namespace

// A backslash outside quotes protects the next character from ending the section.
std::vector<std::u16string_view> splitFormatSections(std::u16string_view code) {
    std::vector<std::u16string_view> out;
    bool quoted = false, bracketed = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == '\\' && !quoted) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '[') {
            bracketed = true;
        } else if (!quoted && c == ']') {
            bracketed = false;
        } else if (!quoted && !bracketed && c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(std::min(start, code.size())));
    return out;
}

namespace {

struct CodeHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept {
        return std::hash<std::u16string_view>{}(s);
    }
};

using FormatCache = std::unordered_map<std::u16string, std::shared_ptr<const ParsedFormat>,
                                       CodeHash, std::equal_to<>>;

// One cache per thread: the engine formats on one thread, and a second thread (a file writer,
// a test) then never races the first.
FormatCache& cache() {
    thread_local FormatCache c;
    return c;
}

// A sheet repaint formats thousands of cells through a handful of codes. A few recent codes,
// found by a cheap hash of their text, spare hashing the whole code and probing the map.
struct RecentCode {
    std::u16string code;
    const ParsedFormat* parsed = nullptr;
};
constexpr std::size_t RecentSlots = 16;

std::array<RecentCode, RecentSlots>& recentCodes() {
    thread_local std::array<RecentCode, RecentSlots> r;
    return r;
}

std::size_t recentSlot(std::u16string_view code) noexcept {
    if (code.empty()) return 0;
    const std::size_t n = code.size();
    return (n * 31 + code[0] * 7 + code[n / 2] * 3 + code[n - 1]) % RecentSlots;
}

const std::shared_ptr<const ParsedFormat>& lookup(std::u16string_view code) {
    FormatCache& c = cache();
    auto it = c.find(code);
    if (it != c.end()) return it->second;
    auto parsed = std::make_shared<const ParsedFormat>(parseFormatCode(code));
    if (c.size() > FormatCacheLimit) {
        c.clear();
        for (auto& r : recentCodes()) r.parsed = nullptr;
    }
    return c.emplace(std::u16string(code), std::move(parsed)).first->second;
}

}  // namespace

ParsedFormat parseFormatCode(std::u16string_view code) {
    ParsedFormat pf;
    for (std::u16string_view src : splitFormatSections(code)) {
        FormatSection& s = pf.sections.emplace_back();
        s.src = src;
        SectionTokenizer(src, s).run();
        classify(s);
        pf.hasCondition = pf.hasCondition || s.cond.has_value();
    }
    if (pf.sections.size() >= 4) {
        pf.textSection = 3;
    } else {
        for (std::size_t i = 0; i < pf.sections.size() && pf.textSection < 0; ++i) {
            for (const auto& t : pf.sections[i].toks) {
                if (t.t == Kind::Text) pf.textSection = static_cast<int>(i);
            }
        }
    }
    return pf;
}

std::shared_ptr<const ParsedFormat> parseFormat(std::u16string_view code) {
    return lookup(code);
}

const ParsedFormat& cachedFormat(std::u16string_view code) {
    RecentCode& recent = recentCodes()[recentSlot(code)];
    if (recent.parsed && recent.code.size() == code.size() &&
        std::memcmp(recent.code.data(), code.data(), code.size() * sizeof(char16_t)) == 0) {
        return *recent.parsed;
    }
    const ParsedFormat& parsed = *lookup(code);
    recent.code = code;
    recent.parsed = &parsed;
    return parsed;
}

std::size_t formatCacheSize() noexcept {
    return cache().size();
}

bool isGeneralCode(std::u16string_view code) noexcept {
    return code.empty() ||
           (code.size() == 7 && lowerAscii(code[0]) == 'g' && equalsWord(code, u"general"));
}

bool isDateFormat(std::u16string_view code) {
    if (isGeneralCode(code)) return false;
    return cachedFormat(code).sections.front().isDate;
}

}  // namespace cellora
