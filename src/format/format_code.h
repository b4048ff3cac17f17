#pragma once
// Number format codes, parsed once into sections of tokens and kept in a bounded cache.
//
// Quirks of the code language, as this engine reads it (all of it in English: "." and ","):
// - Up to four sections split at ";" outside quotes and brackets: positive, negative, zero, text.
//   "0;" has two sections, the second empty; the empty code has one empty section, but an empty
//   code given to formatValue means General, like an absent one.
// - A negative number shown through the second section loses its sign; the section's own
//   literals ("(0)") say it is negative. Every other section keeps the sign and writes a minus,
//   including one picked by a condition: -5 under "[<0]0;0" is "-5".
// - A "," between digit placeholders turns on thousands separators; a run of "," right after the
//   last placeholder divides by 1000 each ("0.0,," shows millions).
// - Rounding is half away from zero on the number's shortest decimal text: 1.005 at two places
//   is 1.01. Percent and scaling shift that text, so 0.285 under "0%" is 29%.
// - "?" pads with a space before the point; after the point it shows its digit like "0".
// - "General" or "@" among other tokens writes the General form of the value in its place.
// - Fractions are not padded to their placeholders; "# ?/8" keeps eighths, unreduced.
// - A run of "m" is minutes next to an hour or before a seconds token, otherwise a month.
// - Bracketed runs of one letter ("[h]", "[mm]", "[ss]") are elapsed totals, not limited to a day.
// - Serial 60 is the fictitious 29 February 1900. Negative values and serials of 1e11 and more
//   show as "##########" under a date code.
// - Any string is a code: an unclosed "[" ends its section, an unclosed quote takes the rest of
//   it, unknown bracket contents are ignored, unknown characters are literals.
//
// Deliberately not supported: locale tags and their digit systems ("[$-409]" is ignored),
// numbered colours ("[Color10]"), the 1904 calendar, Buddhist and other eras ("b", "e"),
// text widths for "_" (it is always one space), and repeating "*" fills: the fill is a marker
// that the grid spreads across the free space.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

// Where a "*" fill stands in formatted text. It is never stored: the grid splits the text at it,
// the Format Cells preview shows a space, every other consumer drops it.
inline constexpr char16_t FillMarker = u'\uE000';

// The colour names a section may carry in brackets, letter case ignored.
struct FormatColor {
    std::u16string_view name;
    std::u16string_view hex;  // "#rrggbb"
};
extern const std::array<FormatColor, 8> formatColors;

enum class FormatTokenKind : uint8_t {
    Lit,      // literal text
    Fill,     // "*" and the character after it
    Digit,    // "0", "#" or "?"
    Dec,      // "."
    Comma,    // ","
    Pct,      // "%"
    Text,     // "@"
    Slash,    // "/"
    Exp,      // "E+", "E-"
    General,  // the word "General"
    AmPm,     // "AM/PM" or "A/P"
    Date,     // runs of y, m, d, h, s and the elapsed "[h]", "[mm]", "[ss]"
};

// What a date token shows. A run of "m" is settled as a month or minutes at parse time.
enum class DatePart : uint8_t {
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
};

struct FormatToken {
    FormatTokenKind t = FormatTokenKind::Lit;
    // Digit: '0', '#' or '?'. Exp: '+' or '-'. AmPm: 'A' for "A/P", 'M' for "AM/PM".
    char16_t c = 0;
    DatePart part = DatePart::Year;  // Date only
    // Date: letters in the run (capped at 255). Dec in a date section: the placeholders right
    // after it, which show fractions of a second.
    uint16_t n = 0;
    // Lit and AmPm: the text, as a span of the section's `lits`.
    uint32_t off = 0;
    uint32_t len = 0;
};

struct FormatCondition {
    enum class Op : uint8_t { Lt, Gt, Le, Ge, Eq, Ne };
    Op op = Op::Eq;
    double v = 0;
    bool test(double x) const noexcept;
};

enum class SectionKind : uint8_t {
    Empty,     // no tokens: the value is hidden
    General,   // exactly one "General" token
    Date,      // any date, time, elapsed or AM/PM token
    Fraction,  // a "/" and a digit placeholder
    Number,    // digit placeholders
    Literal,   // none of the above: literals, and maybe "General" or "@" among them
};

// Token positions of a numeric or fraction section, found once so that formatting a value is a
// single walk over the tokens. Positions are token indices; -1 means absent.
struct NumberLayout {
    int32_t firstDigit = -1;
    int32_t lastDigit = -1;
    int32_t decPos = -1;          // the decimal point
    int32_t expPos = -1;          // the exponent
    int32_t intEnd = 0;           // the integer part is [firstDigit, intEnd)
    int32_t fracEnd = 0;          // the decimal part is (decPos, fracEnd)
    int32_t minusBefore = -1;     // the prefix token a minus goes in front of; -1: after the prefix
    uint16_t decimals = 0;        // decimal placeholders
    uint16_t expDigits = 0;       // placeholders after the exponent
    uint16_t intDigits = 0;       // placeholders in the integer part
    uint16_t percents = 0;        // each multiplies by 100
    uint16_t scale = 0;           // commas right after the last placeholder, each divides by 1000
    uint16_t trailingHashes = 0;  // "#" placeholders that end the decimal part
    bool thousands = false;
    bool intHasZero = false;
    bool decimalsAllHash = false;
    bool valueText = false;  // a "General" or "@" token writes the value: no separate minus

    // Fractions: [firstDigit, intLast] is the whole part (mixed fractions only), (intLast,
    // numStart) what stands between it and the numerator, [numStart, slashPos) the numerator,
    // (slashPos, denEnd) the denominator, which is fixed when fixedDen is not 0.
    int32_t slashPos = -1;
    int32_t numStart = -1;
    int32_t intLast = -1;
    int32_t denEnd = -1;
    uint16_t denDigits = 0;
    int64_t fixedDen = 0;
    bool mixed = false;
};

struct FormatSection {
    std::vector<FormatToken> toks;
    std::u16string lits;  // the texts of Lit and AmPm tokens
    std::optional<FormatCondition> cond;
    std::u16string_view color;  // "#rrggbb", empty when the section names no colour
    bool isDate = false;
    std::u16string src;
    SectionKind kind = SectionKind::Empty;
    NumberLayout layout;
    // Date sections: which parts of the calendar the tokens need.
    bool hasAmPm = false;
    bool hasElapsed = false;
    bool hasTime = false;
    uint16_t subSecondDigits = 0;

    std::u16string_view text(const FormatToken& tok) const noexcept {
        return std::u16string_view(lits).substr(tok.off, tok.len);
    }
};

struct ParsedFormat {
    std::vector<FormatSection> sections;  // never empty
    bool hasCondition = false;
    int textSection = -1;  // the section that shows text values; -1: text shows unchanged
};

// The parse of a code, from the cache. Parsed formats are shared and never change.
std::shared_ptr<const ParsedFormat> parseFormat(std::u16string_view code);

// The same parse without the cache.
ParsedFormat parseFormatCode(std::u16string_view code);

// Like parseFormat without sharing ownership: the reference stays valid until a code that is not
// cached is parsed (which may empty the cache). For formatting, which holds it for one call.
const ParsedFormat& cachedFormat(std::u16string_view code);

// The cache holds at most this many codes and one more; it is emptied whole when it overflows.
inline constexpr std::size_t FormatCacheLimit = 500;
std::size_t formatCacheSize() noexcept;

// The sections of a code, split at ";" outside quotes and brackets; never empty.
std::vector<std::u16string_view> splitFormatSections(std::u16string_view code);

// An absent code (empty) or "General" in any letter case.
bool isGeneralCode(std::u16string_view code) noexcept;

// True when the first section shows dates or times; false for General.
bool isDateFormat(std::u16string_view code);

}  // namespace cellora
