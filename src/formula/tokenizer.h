#pragma once
// Formula text split into tokens with their code-unit positions. The editor colours references
// from these tokens, the rewriters work on them, and the parser reads them with white space
// dropped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

// One end of a reference: 0-based row and column, and whether the text had "$" before each.
struct RefEndpoint {
    int32_t r = 0;
    int32_t c = 0;
    bool absR = false;
    bool absC = false;
    friend bool operator==(const RefEndpoint&, const RefEndpoint&) = default;
};

// Col: ‘A:C’, Row: ‘1:3’. Whole ranges still carry both endpoints, spanning the sheet.
enum class Whole : uint8_t { None, Col, Row };

// A reference as written: a cell has only `a`; a range has `a` and `b`, not normalised.
struct RangeRef {
    RefEndpoint a;
    std::optional<RefEndpoint> b;
    Whole whole = Whole::None;
    friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

enum class TokenKind : uint8_t {
    Ws,    // a run of white space
    Str,   // text: the content, doubled quotes undoubled
    Bad,   // a character nothing else takes, or an unterminated string to the end
    Err,   // an error literal, upper-cased
    Ref,   // a reference, sheet prefix included
    Num,   // an unsigned number as written
    Func,  // an identifier followed at once by "("
    Bool,  // TRUE or FALSE in any case
    Name,  // any other identifier
    LParen,
    RParen,
    Comma,   // "," or ";", always given as ","; inside braces "," only
    Op,      // <= >= <> + - * / ^ & = < > % :
    LBrace,  // "{", opening an array constant
    RBrace,  // "}"
    RowSep,  // ";" inside braces, ending a row of an array constant
};

struct FormulaToken {
    TokenKind kind = TokenKind::Bad;
    std::u16string text;
    std::size_t start = 0;  // code-unit offsets into the formula, end exclusive
    std::size_t end = 0;
    // Ref tokens only: the sheet without quoting, absent when unqualified, and the range.
    std::optional<std::u16string> sheet;
    RangeRef range;
};

// A token without its text, for work that only looks at references: what it is, where it lies,
// and for a reference its range and whether a sheet qualifies it.
struct TokenSpan {
    TokenKind kind = TokenKind::Bad;
    bool qualified = false;
    std::size_t start = 0;
    std::size_t end = 0;
    RangeRef range;
};

// Covers the whole text, token after token; odd characters become Bad tokens, so it never fails.
// Inside braces no reference is recognised (an array constant holds constants only, and a
// rewrite must leave it exactly as written) and ";" separates rows.
std::vector<FormulaToken> tokenizeFormula(std::u16string_view text);
// The same tokens, without their texts, into `out` (its room kept for the next text).
void tokenSpans(std::u16string_view text, std::vector<TokenSpan>& out);
// The sheet that qualifies a reference span, unquoted; empty when it is unqualified.
std::u16string referenceSheet(std::u16string_view text, const TokenSpan& reference);

// The range part of a reference without a sheet: ‘$A1’, ‘A1:B2’, ‘A:C’ or ‘1:$3’. Columns must
// lie below 16384 and rows within 1..1048576; anything else gives nothing.
std::optional<RangeRef> parseRangeRef(std::u16string_view text);

}  // namespace cellora
