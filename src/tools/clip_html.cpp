// Quirks of the dialects met on clipboards, handled on purpose:
// - LibreOffice writes upper- or lower-case tags with unquoted attributes, the exact value of a
//   number in SDVAL beside its formatted text, colours as BGCOLOR on the cell and <FONT COLOR>
//   inside it, and wraps the table in a full page with a style sheet in its head.
// - Excel writes x:num beside the text, and styles through classes in a style sheet (not read:
//   only inline styles are).
// - Browsers copy the markup of the page: <th> header cells (shown bold), <thead> and <tbody>,
//   styles inline on spans, entities such as &nbsp;.
// - Legacy attributes give colours without "#" ("FFFF00").

#include "tools/clip_html.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ascii.h"
#include "core/coerce.h"
#include "core/text.h"
#include "core/workbook.h"
#include "formula/parser.h"
#include "input/input.h"

namespace cellora {

// Rows can differ in length, so the table's width is its longest row; a table with no rows has
// width 0.
int64_t HtmlTable::cols() const noexcept {
    std::size_t n = 0;
    for (const auto& row : rows) n = std::max(n, row.size());
    return static_cast<int64_t>(n);
}

namespace {

// The five characters HTML counts as white space; any other character, the no-break space
// included, is kept as text.
bool isHtmlSpace(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f';
}

// Each component is clamped to 0..255 and written as two lower-case hex digits, so (300, -5, 171)
// gives "#ff00ab".
std::u16string hexColor(int r, int g, int b) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string out = u"#";
    for (int v : {r, g, b}) {
        v = std::clamp(v, 0, 255);
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

// Every character must be a hex digit. Three digits are each doubled by multiplying by 17, so
// "f0a" gives "#ff00aa". Six digits pair up. Any other length, including an empty text or four or
// eight digits with alpha, gives nothing.
std::optional<std::u16string> hexDigits(std::u16string_view t) {
    if (!std::all_of(t.begin(), t.end(), [](char16_t ch) { return hexDigit(ch) >= 0; })) {
        return std::nullopt;
    }
    if (t.size() == 3) {
        return hexColor(hexDigit(t[0]) * 17, hexDigit(t[1]) * 17, hexDigit(t[2]) * 17);
    }
    if (t.size() == 6) {
        return hexColor(hexDigit(t[0]) * 16 + hexDigit(t[1]), hexDigit(t[2]) * 16 + hexDigit(t[3]),
                        hexDigit(t[4]) * 16 + hexDigit(t[5]));
    }
    return std::nullopt;
}

// "rgb(255, 0, 0)", "rgba(255,0,0,0.5)", "rgb(100%, 0%, 0%)"; a fully transparent one is none.
std::optional<std::u16string> rgbFunction(std::u16string_view t) {
    // The outermost parentheses delimit the arguments. Text before "(" is not checked here,
    // because the caller has already matched the "rgb" prefix.
    const std::size_t open = t.find(u'('), close = t.rfind(u')');
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open) {
        return std::nullopt;
    }
    std::vector<double> parts;
    std::u16string_view inner = t.substr(open + 1, close - open - 1);
    // Comma, space and slash all separate the pieces, so both "255, 0, 0" and "255 0 0 / 50%"
    // split into numbers. Empty pieces from repeated separators are skipped.
    while (!inner.empty()) {
        const std::size_t cut = inner.find_first_of(u", /");
        std::u16string_view part = trim(inner.substr(0, cut));
        inner = cut == std::u16string_view::npos ? std::u16string_view() : inner.substr(cut + 1);
        if (part.empty()) continue;
        const bool percent = part.back() == u'%';
        if (percent) part.remove_suffix(1);
        const auto n = parseNumberText(part);
        if (!n) return std::nullopt;
        // A percentage among the first three pieces scales to 0..255 (100% gives 255). A
        // percentage in a later piece becomes a fraction (50% gives 0.5). Any piece that is not a
        // number rejects the whole colour.
        parts.push_back(percent && parts.size() < 3 ? *n * 255 / 100 : percent ? *n / 100 : *n);
    }
    if (parts.size() < 3) return std::nullopt;
    // An alpha of zero or less means the colour is transparent, which reads as no colour. Pieces
    // after the fourth are ignored.
    if (parts.size() > 3 && parts[3] <= 0) return std::nullopt;
    // Adding 0.5 rounds each component; hexColor then clamps any result outside 0..255.
    return hexColor(int(parts[0] + 0.5), int(parts[1] + 0.5), int(parts[2] + 0.5));
}

struct NamedColor {
    std::u16string_view name;
    std::u16string_view hex;
};
// Both spellings of grey and cyan/aqua, magenta/fuchsia map to the same value; names outside this
// list are not colours here.
constexpr std::array<NamedColor, 20> NamedColors = {{
    {u"black", u"#000000"},   {u"white", u"#ffffff"},   {u"red", u"#ff0000"},
    {u"green", u"#008000"},   {u"blue", u"#0000ff"},    {u"yellow", u"#ffff00"},
    {u"orange", u"#ffa500"},  {u"gray", u"#808080"},    {u"grey", u"#808080"},
    {u"silver", u"#c0c0c0"},  {u"maroon", u"#800000"},  {u"navy", u"#000080"},
    {u"purple", u"#800080"},  {u"teal", u"#008080"},    {u"olive", u"#808000"},
    {u"lime", u"#00ff00"},    {u"aqua", u"#00ffff"},    {u"cyan", u"#00ffff"},
    {u"fuchsia", u"#ff00ff"}, {u"magenta", u"#ff00ff"},
}};

}  // namespace

// The text is trimmed and lower-cased before every test, so "#FF0000", " Red " and "RGB(...)" are
// all read. The tests run in order: "#" digits, the rgb/rgba function, names, then six bare hex
// digits. Three bare digits are not accepted. Any colour that is read comes back as lower-case
// "#rrggbb".
std::optional<std::u16string> parseCssColor(std::u16string_view text) {
    const std::u16string t = toLower(trim(text));
    if (t.empty()) return std::nullopt;
    if (t[0] == u'#') return hexDigits(std::u16string_view(t).substr(1));
    if (t.starts_with(u"rgb")) return rgbFunction(t);
    for (const NamedColor& named : NamedColors) {
        if (t == named.name) return std::u16string(named.hex);
    }
    // Legacy attributes: the six digits alone.
    if (t.size() == 6) return hexDigits(t);
    return std::nullopt;
}

namespace {

// What an element says about the look of the text inside it; absent: as its parent.
struct Look {
    // An unset field means the element says nothing about it, so the value comes from the
    // enclosing element.
    std::optional<bool> bold, italic;
    std::optional<std::u16string> color, fill;

    // Fields that `inner` sets replace this look's fields; applying looks from outermost to
    // innermost therefore lets the innermost element win.
    void over(const Look& inner) {
        if (inner.bold) bold = inner.bold;
        if (inner.italic) italic = inner.italic;
        if (inner.color) color = inner.color;
        if (inner.fill) fill = inner.fill;
    }
};

// The declarations of a style attribute that concern the look.
void readCss(std::u16string_view css, Look& look) {
    // Declarations are separated by ";", and one without ":" is skipped. Names and values are
    // compared in lower case.
    while (!css.empty()) {
        const std::size_t end = css.find(u';');
        std::u16string_view decl = css.substr(0, end);
        css = end == std::u16string_view::npos ? std::u16string_view() : css.substr(end + 1);
        const std::size_t colon = decl.find(u':');
        if (colon == std::u16string_view::npos) continue;
        const std::u16string name = toLower(trim(decl.substr(0, colon)));
        std::u16string value = toLower(trim(decl.substr(colon + 1)));
        // A "!important" suffix is cut off, so "bold !important" still reads as bold.
        if (const std::size_t bang = value.find(u'!'); bang != std::u16string::npos) {
            value = std::u16string(trim(std::u16string_view(value).substr(0, bang)));
        }
        if (name == u"font-weight") {
            if (value == u"bold" || value == u"bolder") {
                look.bold = true;
            } else if (value == u"normal" || value == u"lighter") {
                look.bold = false;
            } else if (const auto n = parseNumberText(value)) {
                look.bold = *n >= 600;
            }
        } else if (name == u"font-style") {
            // Any font-style other than italic or oblique sets italic to false rather than leaving
            // it inherited.
            look.italic = value == u"italic" || value == u"oblique";
        } else if (name == u"font") {
            // The shorthand: only its keywords.
            if (value.find(u"bold") != std::u16string::npos) look.bold = true;
            // The font shorthand is searched only for these words, and can only turn bold or
            // italic on.
            if (value.find(u"italic") != std::u16string::npos) look.italic = true;
        } else if (name == u"color") {
            // A colour that cannot be read leaves the inherited one in place.
            if (auto c = parseCssColor(value)) look.color = std::move(c);
        } else if (name == u"background-color") {
            if (auto c = parseCssColor(value)) look.fill = std::move(c);
        } else if (name == u"background") {
            // The shorthand: the first of its words that is a colour.
            std::u16string_view rest = value;
            // The shorthand is split at single spaces and its first word that reads as a colour
            // becomes the fill, so "url(x.png) #fff no-repeat" gives "#ffffff".
            while (!rest.empty()) {
                const std::size_t cut = rest.find(u' ');
                if (auto c = parseCssColor(rest.substr(0, cut))) {
                    look.fill = std::move(c);
                    break;
                }
                rest =
                    cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
            }
        }
    }
}

// Attributes are kept in document order with duplicates; attr() returns the first match, or null
// when there is none.
struct Tag {
    std::u16string name;  // lower case
    bool closing = false;
    std::vector<std::pair<std::u16string, std::u16string>> attrs;  // names in lower case

    const std::u16string* attr(std::u16string_view key) const {
        for (const auto& [k, v] : attrs) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

// Returns 0 for an unknown name; decodeEntities reads 0 as "leave the reference as written".
char32_t namedEntity(std::u16string_view name) {
    static constexpr std::pair<std::u16string_view, char32_t> entities[] = {
        {u"amp", U'&'},   {u"lt", U'<'},     {u"gt", U'>'},     {u"quot", U'"'},
        {u"apos", U'\''}, {u"nbsp", U' '},   {u"euro", U'€'},   {u"pound", U'£'},
        {u"yen", U'¥'},   {u"cent", U'¢'},   {u"copy", U'©'},   {u"reg", U'®'},
        {u"deg", U'°'},   {u"ndash", U'–'},  {u"mdash", U'—'},  {u"hellip", U'…'},
        {u"lsquo", U'‘'}, {u"rsquo", U'’'},  {u"ldquo", U'“'},  {u"rdquo", U'”'},
        {u"times", U'×'}, {u"divide", U'÷'}, {u"plusmn", U'±'}, {u"middot", U'·'},
    };
    for (const auto& [n, cp] : entities) {
        if (n == name) return cp;
    }
    return 0;
}

// Code points above the basic plane become surrogate pairs. For example, U+1F600 becomes 0xF600
// after the subtraction, giving D83D then DE00. A lone surrogate value or anything above U+10FFFF
// becomes U+FFFD.
void appendChar32(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else if (cp < 0xD800 || (cp > 0xDFFF && cp < 0x10000)) {
        out += static_cast<char16_t>(cp);
    } else {
        out += u'\uFFFD';
    }
}

// Replaces character references; one the reader does not know stays as written.
std::u16string decodeEntities(std::u16string_view text) {
    // The output is never longer than the input, so reserving the input's size avoids regrowth.
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(u';', i + 1);
        // The ";" must lie within 12 characters of "&", so a bare "&" in ordinary text does not
        // swallow the text after it.
        if (semi == std::u16string_view::npos || semi - i > 12) {
            out += text[i];
            continue;
        }
        const std::u16string_view name = text.substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        // "#65" and "#x41" both give "A". A reference with a bad digit, or with no digits at all,
        // keeps cp at 0 and stays as written.
        if (name.size() > 1 && name[0] == u'#') {
            const bool hex = name[1] == u'x' || name[1] == u'X';
            for (char16_t ch : name.substr(hex ? 2 : 1)) {
                const int d = hex ? hexDigit(ch) : (ch >= u'0' && ch <= u'9' ? ch - u'0' : -1);
                // Parsing stops once the value passes U+10FFFF, so a long run of digits cannot
                // overflow cp.
                if (d < 0 || cp > 0x10FFFF) {
                    cp = 0;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
            }
        } else {
            cp = namedEntity(name);
        }
        // Unknown names and numeric references to 0 fall through here, and only the "&" is copied;
        // the rest of the name is copied as ordinary text on the following steps.
        if (cp == 0) {
            out += text[i];
            continue;
        }
        appendChar32(out, cp);
        // Setting i to the ";" makes the loop's increment resume just after the reference.
        i = semi;
    }
    return out;
}

// Walks the markup: text between tags, tags with their attributes; comments, declarations and
// the contents of style, script and title are passed over.
class Scanner {
  public:
    // The scanner only views the markup, so the caller's text must outlive it. Callers alternate
    // nextText and, when that returns false, nextTag, until done().
    explicit Scanner(std::u16string_view html) : s_(html) {}

    bool done() const { return i_ >= s_.size(); }

    // The text up to the next tag (possibly empty), or a tag when one starts here.
    bool nextText(std::u16string_view& text) {
        // A "<" starts a tag only when followed by "/", "!", "?" or a letter, so text such as "a <
        // b" or "<3" stays text. Scanning starts one past the current position, so a "<" that
        // starts no tag is always consumed. This method must not be called when done().
        if (s_[i_] == u'<' && startsTag()) return false;
        std::size_t end = i_ + 1;
        while (end < s_.size() && !(s_[end] == u'<' && startsTagAt(end))) ++end;
        text = s_.substr(i_, end - i_);
        i_ = end;
        return true;
    }

    // Reads the tag that starts here; false for a comment or declaration, which is skipped.
    bool nextTag(Tag& tag) {
        // An unterminated comment runs to the end of the input.
        if (s_.substr(i_).starts_with(u"<!--")) {
            const std::size_t end = s_.find(u"-->", i_ + 4);
            i_ = end == std::u16string_view::npos ? s_.size() : end + 3;
            return false;
        }
        // Declarations such as a doctype, and processing instructions, are skipped up to the next
        // ">".
        if (s_[i_ + 1] == u'!' || s_[i_ + 1] == u'?') {
            const std::size_t end = s_.find(u'>', i_);
            i_ = end == std::u16string_view::npos ? s_.size() : end + 1;
            return false;
        }
        ++i_;
        tag = Tag{};
        if (s_[i_] == u'/') {
            tag.closing = true;
            ++i_;
        }
        tag.name = toLower(word());
        while (i_ < s_.size() && s_[i_] != u'>') {
            // Spaces and stray slashes between attributes, as in "<br/>", are skipped.
            if (isHtmlSpace(s_[i_]) || s_[i_] == u'/') {
                ++i_;
                continue;
            }
            std::u16string name = toLower(word());
            // A character that word() cannot take, such as a lone "=", would leave the position
            // unchanged, so it is stepped over here to keep the loop moving.
            if (name.empty()) {
                ++i_;
                continue;
            }
            skipSpaces();
            std::u16string value;
            if (i_ < s_.size() && s_[i_] == u'=') {
                ++i_;
                skipSpaces();
                value = attrValue();
            }
            // An attribute without "=" gets an empty value. Values are entity-decoded here, so
            // users of attr() see plain text.
            tag.attrs.emplace_back(std::move(name), decodeEntities(value));
        }
        // An unterminated tag ends at the end of the input.
        if (i_ < s_.size()) ++i_;
        // The contents of these elements are skipped, so style-sheet or script text never becomes
        // cell text. The scanner stops at their closing tag, which the next call reads as an
        // ordinary closing tag.
        if (!tag.closing &&
            (tag.name == u"style" || tag.name == u"script" || tag.name == u"title")) {
            skipRawText(tag.name);
        }
        return true;
    }

  private:
    bool startsTagAt(std::size_t at) const {
        if (at + 1 >= s_.size()) return false;
        const char16_t next = s_[at + 1];
        return next == u'/' || next == u'!' || next == u'?' || (next >= u'a' && next <= u'z') ||
               (next >= u'A' && next <= u'Z');
    }
    bool startsTag() const { return startsTagAt(i_); }

    std::u16string_view word() {
        const std::size_t start = i_;
        while (i_ < s_.size() && !isHtmlSpace(s_[i_]) && s_[i_] != u'>' && s_[i_] != u'/' &&
               s_[i_] != u'=') {
            ++i_;
        }
        return s_.substr(start, i_ - start);
    }

    void skipSpaces() {
        while (i_ < s_.size() && isHtmlSpace(s_[i_])) ++i_;
    }

    // A quoted value runs to the matching quote, or to the end of the input if it is unterminated.
    // An unquoted value, as LibreOffice writes them, runs to white space or ">".
    std::u16string_view attrValue() {
        if (i_ < s_.size() && (s_[i_] == u'"' || s_[i_] == u'\'')) {
            const char16_t quote = s_[i_++];
            const std::size_t end = s_.find(quote, i_);
            const std::size_t stop = end == std::u16string_view::npos ? s_.size() : end;
            const std::u16string_view value = s_.substr(i_, stop - i_);
            i_ = std::min(s_.size(), stop + 1);
            return value;
        }
        const std::size_t start = i_;
        while (i_ < s_.size() && !isHtmlSpace(s_[i_]) && s_[i_] != u'>') ++i_;
        return s_.substr(start, i_ - start);
    }

    // The closing tag is matched without regard to case, so "</STYLE>" also ends a style. Any
    // other "</" inside, such as "</b>" in a script, is stepped past.
    void skipRawText(const std::u16string& name) {
        const std::u16string close = u"</" + name;
        while (i_ < s_.size()) {
            const std::size_t at = s_.find(u"</", i_);
            if (at == std::u16string_view::npos) {
                i_ = s_.size();
                return;
            }
            if (equalsIgnoreCase(s_.substr(at, close.size()), close)) {
                i_ = at;
                return;
            }
            i_ = at + 2;
        }
    }

    std::u16string_view s_;
    std::size_t i_ = 0;
};

// One cell being read: its text so far and what its runs of text looked like.
struct CellReader {
    HtmlCell cell;
    Look base;  // the row's and the cell's own look
    int64_t colspan = 1;
    int64_t rowspan = 1;
    // Runs of white space collapse to one space, written only before the next visible character,
    // and never at the start of the cell or just after a line break.
    bool pendingSpace = false;
    bool sawText = false;

    void text(std::u16string_view chunk, const Look& look) {
        const std::u16string decoded = decodeEntities(chunk);
        bool visible = false;
        for (char16_t ch : decoded) {
            if (isHtmlSpace(ch)) {
                pendingSpace = !cell.text.empty() && cell.text.back() != u'\n';
                continue;
            }
            if (pendingSpace) cell.text += u' ';
            pendingSpace = false;
            cell.text += ch;
            visible = true;
        }
        // A chunk that holds only white space does not affect the cell's look.
        if (!visible) return;
        // The cell is bold or italic when any visible run is, so "<b>Total</b> 5" reads as bold.
        // Text colour and fill come from the first visible run only.
        if (look.bold.value_or(false)) cell.bold = true;
        if (look.italic.value_or(false)) cell.italic = true;
        if (!sawText) {
            cell.color = look.color;
            cell.fill = look.fill;
        }
        sawText = true;
    }

    void lineBreak() {
        cell.text += u'\n';
        pendingSpace = false;
    }

    // Trailing spaces and line breaks are trimmed. A cell with no visible text takes its fill,
    // bold and italic from its row and its own tag, so an empty coloured cell keeps its fill; its
    // text colour stays unset.
    HtmlCell finish() {
        while (!cell.text.empty() && (cell.text.back() == u'\n' || cell.text.back() == u' ')) {
            cell.text.pop_back();
        }
        if (!sawText) {
            cell.fill = base.fill;
            cell.bold = base.bold.value_or(false);
            cell.italic = base.italic.value_or(false);
        }
        return std::move(cell);
    }
};

// Tag-name defaults come first, then the legacy color and bgcolor attributes, then the style
// attribute, each overriding the last. For example, a <th> with style "font-weight: normal" is not
// bold.
Look lookOf(const Tag& tag) {
    Look look;
    if (tag.name == u"b" || tag.name == u"strong" || tag.name == u"th") look.bold = true;
    if (tag.name == u"i" || tag.name == u"em") look.italic = true;
    if (const auto* c = tag.attr(u"color")) look.color = parseCssColor(*c);
    if (const auto* c = tag.attr(u"bgcolor")) look.fill = parseCssColor(*c);
    if (const auto* css = tag.attr(u"style")) readCss(*css, look);
    return look;
}

// A missing or unreadable span, or one below 1, counts as 1. Larger spans are capped at 1000, and
// fractions are truncated, so "2.7" gives 2.
int64_t spanOf(const Tag& tag, std::u16string_view name) {
    const auto* v = tag.attr(name);
    if (!v) return 1;
    const auto n = parseNumberText(trim(*v));
    if (!n || *n < 1) return 1;
    return static_cast<int64_t>(std::min(*n, 1000.0));
}

std::optional<double> numberOf(const Tag& tag) {
    // LibreOffice's exact value is checked before Excel's; an unreadable one falls through to the
    // next key.
    for (std::u16string_view key : {u"sdval", u"x:num"}) {
        if (const auto* v = tag.attr(key)) {
            if (auto n = parseNumberText(trim(*v))) return n;
        }
    }
    return std::nullopt;
}

// These elements have no closing tag, so they are never pushed onto the inline stack, where
// nothing would pop them.
bool isVoid(std::u16string_view name) {
    static constexpr std::u16string_view names[] = {u"br",   u"col",   u"img", u"hr",   u"meta",
                                                    u"link", u"input", u"wbr", u"area", u"base"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Builds the grid of the table: rows, cells placed around the room that spans take.
class TableBuilder {
  public:
    // Opening a row closes the previous one first, so markup without </tr> still works.
    void openRow(const Look& look) {
        closeRow();
        table_.rows.emplace_back();
        rowOpen_ = true;
        rowLook_ = look;
        col_ = 0;
    }
    void closeRow() {
        closeCell();
        rowOpen_ = false;
    }
    void openCell(const Tag& tag) {
        closeCell();
        // A cell that appears before any <tr> opens a row with no look of its own.
        if (!rowOpen_) openRow(Look{});
        cell_.emplace();
        cell_->base = rowLook_;
        cell_->base.over(lookOf(tag));
        cell_->colspan = spanOf(tag, u"colspan");
        cell_->rowspan = spanOf(tag, u"rowspan");
        cell_->cell.number = numberOf(tag);
    }
    void closeCell() {
        if (!cell_) return;
        const int64_t row = static_cast<int64_t>(table_.rows.size()) - 1;
        auto& cells = table_.rows.back();
        // Columns taken by rowspans from earlier rows are skipped. For example, a cell at column 0
        // with rowspan 2 sets coveredUntil_[0] to 1, so the first cell of the next row lands in
        // column 1.
        while (col_ < static_cast<int64_t>(coveredUntil_.size()) && coveredUntil_[col_] >= row) {
            ++col_;
        }
        const int64_t colspan = cell_->colspan, rowspan = cell_->rowspan;
        // Skipped columns become empty slots, which the paste leaves untouched.
        if (static_cast<int64_t>(cells.size()) < col_) cells.resize(static_cast<std::size_t>(col_));
        cells.push_back(cell_->finish());
        // The cell fills one slot and its colspan adds empty slots after it. For example, colspan
        // 3 at column 1 makes the row four slots long, with slots 2 and 3 empty.
        cells.resize(static_cast<std::size_t>(col_ + colspan));
        if (coveredUntil_.size() < static_cast<std::size_t>(col_ + colspan)) {
            // New columns start at -1, meaning no span covers them.
            coveredUntil_.resize(static_cast<std::size_t>(col_ + colspan), -1);
        }
        for (int64_t k = 0; k < colspan; ++k) {
            // The maximum keeps a longer span that is already recorded in a column.
            coveredUntil_[col_ + k] = std::max(coveredUntil_[col_ + k], row + rowspan - 1);
        }
        col_ += colspan;
        cell_.reset();
    }
    // Returns null while no cell is open; text read at such times is dropped.
    CellReader* cell() { return cell_ ? &*cell_ : nullptr; }
    // Any open cell and row are closed first, so an unterminated last cell is still kept.
    HtmlTable take() {
        closeRow();
        return std::move(table_);
    }

  private:
    HtmlTable table_;
    bool rowOpen_ = false;
    Look rowLook_;
    int64_t col_ = 0;
    // Stores, for each column, the index of the last row that a span from above reaches.
    std::vector<int64_t> coveredUntil_;  // per column, the last row a span covers
    std::optional<CellReader> cell_;
};

}  // namespace

// Only the first outermost table is read. Tables nested inside its cells are not read as tables:
// their cells' text joins the enclosing cell's text.
std::optional<HtmlTable> parseHtmlTable(std::u16string_view html) {
    Scanner scan(html);
    TableBuilder builder;
    int depth = 0;  // tables open; 0 before the first
    // The inline elements open inside the current cell, with what each says.
    std::vector<std::pair<std::u16string, Look>> inline_;
    // This may only be called while a cell is open. It applies the cell's base look, then each
    // open inline element's look in the order opened, so the innermost element wins.
    const auto look = [&] {
        Look out = builder.cell()->base;
        for (const auto& [name, l] : inline_) out.over(l);
        return out;
    };
    while (!scan.done()) {
        std::u16string_view text;
        if (scan.nextText(text)) {
            // Text before the first table, or outside any cell, is dropped.
            if (depth > 0 && builder.cell()) builder.cell()->text(text, look());
            continue;
        }
        Tag tag;
        if (!scan.nextTag(tag)) continue;
        const std::u16string& name = tag.name;
        if (name == u"table") {
            if (tag.closing) {
                // Closing the outermost table returns at once, so anything after it, including
                // other tables, is ignored. A closing tag while no table is open changes nothing.
                if (depth == 1) return builder.take();
                if (depth > 1) --depth;
            } else {
                ++depth;
            }
            continue;
        }
        if (depth == 0) continue;
        CellReader* cell = builder.cell();
        // Row and cell structure counts only at the outer table's own level. The inline stack is
        // cleared because inline elements do not carry across cells.
        if (depth == 1 && (name == u"tr" || name == u"td" || name == u"th")) {
            inline_.clear();
            if (name == u"tr") {
                tag.closing ? builder.closeRow() : builder.openRow(lookOf(tag));
            } else {
                tag.closing ? builder.closeCell() : builder.openCell(tag);
            }
            continue;
        }
        // Other tags outside a cell, such as <thead> and <tbody>, are passed over.
        if (!cell) continue;
        if (name == u"br") {
            cell->lineBreak();
        } else if (name == u"p" || name == u"div" || name == u"tr") {
            // Paragraphs, divs and the rows of a nested table start a new line, except at the
            // start of the cell.
            if (!tag.closing && !cell->cell.text.empty()) cell->lineBreak();
        } else if (name == u"td" || name == u"th") {
            // A cell of a table inside a cell: its text joins with a space.
            if (!tag.closing) cell->pendingSpace = !cell->cell.text.empty();
        }
        if (isVoid(name)) continue;
        if (!tag.closing) {
            inline_.emplace_back(name, lookOf(tag));
        } else {
            // A closing tag pops the most recent open element of that name and every element
            // opened after it, so in "<b><i>x</b>" the italic ends too. A closing tag with no
            // match is ignored.
            const auto open = std::find_if(inline_.rbegin(), inline_.rend(),
                                           [&](const auto& e) { return e.first == name; });
            if (open != inline_.rend()) inline_.erase(std::next(open).base(), inline_.end());
        }
    }
    // Markup with no table gives nothing. A table that is never closed still yields what was read.
    if (depth == 0) return std::nullopt;
    return builder.take();
}

namespace {

// The style of a cell that takes the number written beside its text: the format typing the text
// would suggest, when the text reads as about that number (the displayed text is rounded) and
// the cell has no format of its own.
StyleId numberStyle(Workbook& wb, StyleId style, const HtmlCell& cell) {
    // A cell that already has a format other than General keeps its style.
    const StyleRecord& current = wb.styleOf(style);
    if (current.fmt && *current.fmt != u"General") return style;
    // The displayed text is read as if typed. It must give a number with a suggested format and no
    // formula.
    const ParsedInput in = parseInput(cell.text, std::nullopt);
    if (!in.fmt || !in.v.isNumber() || in.f) return style;
    const double shown = in.v.asNumber(), exact = *cell.number;
    // The tolerance is 1% of the exact value, or 0.01 when the value's magnitude is below 1. For
    // example, displayed 3.14 against exact 3.14159 differs by 0.0016, which is within 0.0314, so
    // the format is taken.
    if (std::abs(shown - exact) > 0.01 * std::max(std::abs(exact), 1.0)) return style;
    StylePatch patch;
    patch.set.fmt = *in.fmt;
    return wb.patchStyle(style, patch);
}

}  // namespace

Rect pasteHtmlTable(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, const HtmlTable& table) {
    // Even an empty table pastes a 1x1 rectangle. The rectangle is clipped at the last row and
    // column of the sheet, and the loops stop at that edge.
    const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(table.rows.size()));
    const int64_t cols = std::max<int64_t>(1, table.cols());
    const Rect pasted{r0, c0, static_cast<int32_t>(std::min<int64_t>(r0 + rows - 1, MaxRows - 1)),
                      static_cast<int32_t>(std::min<int64_t>(c0 + cols - 1, MaxCols - 1))};
    wb.transact(u"Paste", [&] {
        for (std::size_t i = 0; i < table.rows.size() && r0 + int64_t(i) <= pasted.r2; ++i) {
            const auto r = static_cast<int32_t>(r0 + int64_t(i));
            const auto& row = table.rows[i];
            for (std::size_t j = 0; j < row.size() && c0 + int64_t(j) <= pasted.c2; ++j) {
                // Empty slots, from spans or short rows, leave the existing cell as it is.
                if (!row[j]) continue;
                const HtmlCell& cell = *row[j];
                const auto c = static_cast<int32_t>(c0 + int64_t(j));
                const CellRecord* now = sheet.get(r, c);
                // The target's current style is the base for the new cell; 0 is used where no cell
                // was stored.
                const StyleId style = now ? now->s : 0;
                // An exact value written beside the text takes precedence over the displayed text.
                if (cell.number) {
                    wb.setCell(sheet, r, c,
                               CellRecord::ofValue(Value::number(*cell.number),
                                                   numberStyle(wb, style, cell)));
                } else {
                    try {
                        setCellFromInput(wb, sheet, r, c, cell.text);
                    } catch (const FormulaInputError&) {
                        // A formula that cannot be read is stored as plain text, keeping the
                        // target's style.
                        wb.setCell(sheet, r, c, CellRecord::ofValue(Value::text(cell.text), style));
                    }
                }
                StylePatch patch;
                if (cell.bold) patch.set.bold = true;
                if (cell.italic) patch.set.italic = true;
                // Black text and a white fill are not applied, so a plain copied cell adds no
                // style.
                if (cell.color && *cell.color != u"#000000") patch.set.color = cell.color;
                if (cell.fill && *cell.fill != u"#ffffff") patch.set.fill = cell.fill;
                if (patch.set.empty()) continue;
                // The cell is read again because writing its value may have changed its style.
                const CellRecord* written = sheet.get(r, c);
                wb.setStyle(sheet, r, c, wb.patchStyle(written ? written->s : 0, patch));
            }
        }
    });
    return pasted;
}

}  // namespace cellora
