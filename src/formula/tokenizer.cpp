// Formula tokens. At each position the first rule that applies wins, in this order: white space,
// string, error literal, reference, number, identifier, punctuation, operator, anything else.
//
// Quirks kept on purpose, because stored formulas depend on them:
//  - ‘12:30’ is the row range 12 to 30, never a time; ‘A1:B2’ is one token, ‘A1 : B2’ three.
//  - ‘LOG10(’ is a function and ‘A1.5’, ‘A1?’, ‘XFE1’ are names: a reference must not run on
//    into "(", an identifier character or "." and must lie inside the sheet.
//  - Identifiers may start with "\" and contain "?" (‘Rate?’), as defined names in files do.
//  - ‘SUM (A1)’ is a name followed by "(": a function token needs "(" at once.
//  - "Letters" are ASCII letters; every code unit from U+00C0 up counts as one too, so accented
//    names and sheets work without a Unicode table. U+0080..U+00BF are never name characters.
//  - A sheet prefix commits: in ‘Sheet1!XFE1’ nothing is a reference; "Sheet1" is not retried.
//  - Between "{" and "}" (array constants) ";" is a row separator whatever separates arguments
//    outside, and nothing is a reference, so ‘{A1}’ holds the name A1 and no rewrite touches it.

#include "formula/tokenizer.h"

#include <type_traits>

#include "core/address.h"
#include "core/ascii.h"
#include "core/value.h"

namespace cellora {

namespace {

constexpr auto npos = std::u16string_view::npos;

bool isHigh(char16_t c) {
    return c >= 0xC0;
}
bool isLetter(char16_t c) {
    return isAsciiLetter(c) || isHigh(c);
}
bool isWhite(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsReference(char16_t c) {
    return isLetter(c) || isAsciiDigit(c) || c == '_' || c == '$' || c == '\'';
}
bool startsBareSheet(char16_t c) {
    return isLetter(c) || c == '_';
}
bool continuesBareSheet(char16_t c) {
    return isLetter(c) || isAsciiDigit(c) || c == '_' || c == '.';
}
bool startsIdentifier(char16_t c) {
    return isLetter(c) || c == '_' || c == '\\';
}
bool continuesIdentifier(char16_t c) {
    return isLetter(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?';
}
// A reference followed by one of these is the start of something longer.
bool blocksReference(char16_t c) {
    return c == '(' || continuesIdentifier(c);
}

std::size_t skipWhile(std::u16string_view s, std::size_t i, bool (*pred)(char16_t)) {
    while (i < s.size() && pred(s[i])) ++i;
    return i;
}

// The shapes below only check the characters; parseRangeRef checks the limits.

// $?[letters]{1,3}$?[digits]+
std::size_t scanCell(std::u16string_view s, std::size_t i) {
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t letters = skipWhile(s, i, isAsciiLetter);
    if (letters == i || letters - i > 3) return npos;
    i = letters;
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t digits = skipWhile(s, i, isAsciiDigit);
    return digits == i ? npos : digits;
}

// $?[letters]{1,3}
std::size_t scanColumn(std::u16string_view s, std::size_t i) {
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t letters = skipWhile(s, i, isAsciiLetter);
    return letters == i || letters - i > 3 ? npos : letters;
}

// $?[digits]+
std::size_t scanRow(std::u16string_view s, std::size_t i) {
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t digits = skipWhile(s, i, isAsciiDigit);
    return digits == i ? npos : digits;
}

// Two pieces joined by ":" when both match the same shape.
std::size_t scanPair(std::u16string_view s, std::size_t i,
                     std::size_t (*piece)(std::u16string_view, std::size_t)) {
    std::size_t first = piece(s, i);
    if (first == npos || first >= s.size() || s[first] != ':') return npos;
    return piece(s, first + 1);
}

// The end of the range part starting at i, by the first shape that matches.
std::size_t scanRange(std::u16string_view s, std::size_t i) {
    std::size_t cell = scanCell(s, i);
    if (cell != npos) {
        if (cell < s.size() && s[cell] == ':') {
            std::size_t second = scanCell(s, cell + 1);
            if (second != npos) return second;
        }
        return cell;
    }
    std::size_t columns = scanPair(s, i, scanColumn);
    if (columns != npos) return columns;
    return scanPair(s, i, scanRow);
}

// A sheet prefix up to and including "!": returns the position after it and, given `sheet`,
// fills it with the name unquoted.
std::size_t scanSheetPrefix(std::u16string_view s, std::size_t i, std::u16string* sheet) {
    if (s[i] == '\'') {
        std::size_t j = i + 1;
        bool named = false;
        while (j < s.size()) {
            if (s[j] == '\'') {
                if (j + 1 < s.size() && s[j + 1] == '\'') {
                    if (sheet) *sheet += u'\'';
                    named = true;
                    j += 2;
                    continue;
                }
                break;
            }
            if (sheet) *sheet += s[j];
            named = true;
            ++j;
        }
        if (j >= s.size() || !named || j + 1 >= s.size() || s[j + 1] != '!') return npos;
        return j + 2;
    }
    if (!startsBareSheet(s[i])) return npos;
    std::size_t j = skipWhile(s, i + 1, continuesBareSheet);
    if (j >= s.size() || s[j] != '!') return npos;
    if (sheet) sheet->assign(s.substr(i, j - i));
    return j + 1;
}

// With `Texts`, every token carries its text (and a reference its sheet); without, only its
// kind, place and range, which is all a rewrite of references needs and spares a string a token.
template <bool Texts>
class Tokenizer {
  public:
    using Token = std::conditional_t<Texts, FormulaToken, TokenSpan>;

    // Formulas average well over two code units a token; reserving spares the regrowth.
    explicit Tokenizer(std::u16string_view text, std::vector<Token> out = {})
        : s_(text), out_(std::move(out)) {
        out_.clear();
        out_.reserve(text.size() / 2 + 1);
    }

    std::vector<Token> run() {
        while (pos_ < s_.size()) {
            if (!(whiteSpace() || string() || errorLiteral() || (braces_ == 0 && reference()) ||
                  number() || identifier())) {
                punctuation();
            }
        }
        return std::move(out_);
    }

  private:
    // `text` makes the token's text when it is not the text as written.
    template <typename MakeText>
    void emit(TokenKind kind, std::size_t end, MakeText&& text) {
        Token t;
        t.kind = kind;
        if constexpr (Texts) t.text = text();
        t.start = pos_;
        t.end = end;
        out_.push_back(std::move(t));
        pos_ = end;
    }
    void emitAsWritten(TokenKind kind, std::size_t end) {
        emit(kind, end, [&] { return std::u16string(s_.substr(pos_, end - pos_)); });
    }

    bool whiteSpace() {
        if (!isWhite(s_[pos_])) return false;
        emitAsWritten(TokenKind::Ws, skipWhile(s_, pos_, isWhite));
        return true;
    }

    bool string() {
        if (s_[pos_] != '"') return false;
        std::u16string content;
        for (std::size_t j = pos_ + 1; j < s_.size(); ++j) {
            if (s_[j] != '"') {
                if constexpr (Texts) content += s_[j];
            } else if (j + 1 < s_.size() && s_[j + 1] == '"') {
                if constexpr (Texts) content += u'"';
                ++j;
            } else {
                emit(TokenKind::Str, j + 1, [&] { return std::move(content); });
                return true;
            }
        }
        emitAsWritten(TokenKind::Bad, s_.size());
        return true;
    }

    bool errorLiteral() {
        if (s_[pos_] != '#') return false;
        for (int i = 0; i < ErrorCount; ++i) {
            auto found = errorByCode(s_.substr(pos_, errorText(static_cast<ErrorCode>(i)).size()));
            if (found) {
                auto code = errorText(*found);
                emit(TokenKind::Err, pos_ + code.size(), [&] { return std::u16string(code); });
                return true;
            }
        }
        return false;
    }

    bool reference() {
        if (!startsReference(s_[pos_])) return false;
        std::u16string sheet;
        std::size_t rangeStart = scanSheetPrefix(s_, pos_, Texts ? &sheet : nullptr);
        bool qualified = rangeStart != npos;
        if (!qualified) rangeStart = pos_;
        std::size_t end = scanRange(s_, rangeStart);
        if (end == npos || (end < s_.size() && blocksReference(s_[end]))) return false;
        auto range = parseRangeRef(s_.substr(rangeStart, end - rangeStart));
        if (!range) return false;
        emitAsWritten(TokenKind::Ref, end);
        if constexpr (Texts) {
            if (qualified) out_.back().sheet = std::move(sheet);
        } else {
            out_.back().qualified = qualified;
        }
        out_.back().range = *range;
        return true;
    }

    // Digits with an optional point and digits, or a point and digits; then an exponent only
    // when digits follow it, so ‘1e’ is the number 1 and the name e.
    bool number() {
        std::size_t j = skipWhile(s_, pos_, isAsciiDigit);
        bool whole = j > pos_;
        if (j < s_.size() && s_[j] == '.') {
            std::size_t fraction = skipWhile(s_, j + 1, isAsciiDigit);
            if (!whole && fraction == j + 1) return false;
            j = fraction;
        } else if (!whole) {
            return false;
        }
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            std::size_t digits = skipWhile(s_, k, isAsciiDigit);
            if (digits > k) j = digits;
        }
        emitAsWritten(TokenKind::Num, j);
        return true;
    }

    bool identifier() {
        if (!startsIdentifier(s_[pos_])) return false;
        std::size_t end = skipWhile(s_, pos_ + 1, continuesIdentifier);
        auto word = s_.substr(pos_, end - pos_);
        TokenKind kind = TokenKind::Name;
        if (end < s_.size() && s_[end] == '(') {
            kind = TokenKind::Func;
        } else if (isBoolWord(word)) {
            kind = TokenKind::Bool;
        }
        emitAsWritten(kind, end);
        return true;
    }

    static bool isBoolWord(std::u16string_view w) {
        auto same = [&](std::u16string_view upper) {
            if (w.size() != upper.size()) return false;
            for (std::size_t i = 0; i < w.size(); ++i) {
                char16_t c = w[i];
                if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
                if (c != upper[i]) return false;
            }
            return true;
        };
        return same(u"TRUE") || same(u"FALSE");
    }

    void punctuation() {
        char16_t c = s_[pos_];
        char16_t next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : u'\0';
        const auto comma = [] { return std::u16string(u","); };
        switch (c) {
            case '(':
                return emitAsWritten(TokenKind::LParen, pos_ + 1);
            case ')':
                return emitAsWritten(TokenKind::RParen, pos_ + 1);
            case '{':
                ++braces_;
                return emitAsWritten(TokenKind::LBrace, pos_ + 1);
            case '}':
                if (braces_ > 0) --braces_;
                return emitAsWritten(TokenKind::RBrace, pos_ + 1);
            case ';':
                if (braces_ > 0) return emitAsWritten(TokenKind::RowSep, pos_ + 1);
                return emit(TokenKind::Comma, pos_ + 1, comma);
            case ',':
                return emit(TokenKind::Comma, pos_ + 1, comma);
            case '<':
                if (next == '=' || next == '>') return emitAsWritten(TokenKind::Op, pos_ + 2);
                return emitAsWritten(TokenKind::Op, pos_ + 1);
            case '>':
                if (next == '=') return emitAsWritten(TokenKind::Op, pos_ + 2);
                return emitAsWritten(TokenKind::Op, pos_ + 1);
            case '+':
            case '-':
            case '*':
            case '/':
            case '^':
            case '&':
            case '=':
            case '%':
            case ':':
                return emitAsWritten(TokenKind::Op, pos_ + 1);
            default:
                return emitAsWritten(TokenKind::Bad, pos_ + 1);
        }
    }

    std::u16string_view s_;
    std::size_t pos_ = 0;
    int braces_ = 0;  // "{" not yet closed
    std::vector<Token> out_;
};

// Limits as parsed: column index 0..16383, row number 1..1048576. Each reader takes its piece
// from i on and leaves i after it; a piece must then end the text it was given.

// $?[letters]{1,3}
bool readColumn(std::u16string_view s, std::size_t& i, int32_t& c, bool& abs) {
    abs = i < s.size() && s[i] == '$';
    if (abs) ++i;
    const std::size_t from = i;
    int64_t n = 0;
    for (; i < s.size() && isAsciiLetter(s[i]); ++i) {
        if (i - from == 3) return false;
        n = n * 26 + (s[i] >= 'a' ? s[i] - 'a' : s[i] - 'A') + 1;
    }
    if (i == from || n > MaxCols) return false;
    c = static_cast<int32_t>(n - 1);
    return true;
}

// $?[digits]+, to the end of s
bool readRow(std::u16string_view s, std::size_t& i, int32_t& r, bool& abs) {
    abs = i < s.size() && s[i] == '$';
    if (abs) ++i;
    if (i == s.size()) return false;
    int64_t n = 0;
    for (; i < s.size(); ++i) {
        if (!isAsciiDigit(s[i])) return false;
        n = n * 10 + (s[i] - '0');
        if (n > MaxRows) return false;
    }
    if (n < 1) return false;
    r = static_cast<int32_t>(n - 1);
    return true;
}

std::optional<std::pair<int32_t, bool>> columnPiece(std::u16string_view s) {
    std::size_t i = 0;
    int32_t c = 0;
    bool abs = false;
    if (!readColumn(s, i, c, abs) || i != s.size()) return std::nullopt;
    return std::pair{c, abs};
}

std::optional<std::pair<int32_t, bool>> rowPiece(std::u16string_view s) {
    std::size_t i = 0;
    int32_t r = 0;
    bool abs = false;
    if (!readRow(s, i, r, abs)) return std::nullopt;
    return std::pair{r, abs};
}

// Column and row in one pass: every reference of every formula read or rewritten comes here.
std::optional<RefEndpoint> cellPiece(std::u16string_view s) {
    std::size_t i = 0;
    RefEndpoint e;
    if (!readColumn(s, i, e.c, e.absC) || !readRow(s, i, e.r, e.absR)) return std::nullopt;
    return e;
}

}  // namespace

std::vector<FormulaToken> tokenizeFormula(std::u16string_view text) {
    return Tokenizer<true>(text).run();
}

void tokenSpans(std::u16string_view text, std::vector<TokenSpan>& out) {
    out = Tokenizer<false>(text, std::move(out)).run();
}

std::u16string referenceSheet(std::u16string_view text, const TokenSpan& t) {
    std::u16string sheet;
    if (t.qualified) scanSheetPrefix(text, t.start, &sheet);
    return sheet;
}

std::optional<RangeRef> parseRangeRef(std::u16string_view text) {
    std::size_t colon = text.find(u':');
    if (colon == npos) {
        auto a = cellPiece(text);
        if (!a) return std::nullopt;
        return RangeRef{*a, std::nullopt, Whole::None};
    }
    auto left = text.substr(0, colon), right = text.substr(colon + 1);
    if (auto a = cellPiece(left)) {
        auto b = cellPiece(right);
        if (!b) return std::nullopt;
        return RangeRef{*a, *b, Whole::None};
    }
    if (auto x = columnPiece(left)) {
        auto y = columnPiece(right);
        if (!y) return std::nullopt;
        return RangeRef{RefEndpoint{0, x->first, true, x->second},
                        RefEndpoint{MaxRows - 1, y->first, true, y->second}, Whole::Col};
    }
    if (auto x = rowPiece(left)) {
        auto y = rowPiece(right);
        if (!y) return std::nullopt;
        return RangeRef{RefEndpoint{x->first, 0, x->second, true},
                        RefEndpoint{y->first, MaxCols - 1, y->second, true}, Whole::Row};
    }
    return std::nullopt;
}

}  // namespace cellora
