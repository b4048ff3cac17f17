// Styles, colours and the theme of an .xlsx package.
//
// Quirks kept: the "apply…" attributes of cell formats are ignored (programs disagree on them);
// a font named Calibri at 11 points is the default and sets nothing; centerContinuous reads as
// center; only solid fills carry a colour.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "format/format_code.h"
#include "format/number_format.h"
#include "io/xlsx_common.h"
#include "io/xlsx_read_parts.h"
#include "io/zip/inflate_ahead.h"

namespace cellora {

namespace {

// Fallback hex for each of the twelve theme slots, in the same order as ThemeSlots; readTheme
// starts from these and replaces only the slots that the theme part supplies as six valid hex
// digits.
constexpr std::array<const char*, 12> DefaultTheme = {"FFFFFF", "000000", "E7E6E6", "44546A",
                                                      "4472C4", "ED7D31", "A5A5A5", "FFC000",
                                                      "5B9BD5", "70AD47", "0563C1", "954F72"};

// Element names looked up under clrScheme. Position i here fills ThemeColors[i], so a colour with
// theme="4" resolves through the entry read from accent1.
constexpr std::array<const char*, 12> ThemeSlots = {"lt1",     "dk1",     "lt2",     "dk2",
                                                    "accent1", "accent2", "accent3", "accent4",
                                                    "accent5", "accent6", "hlink",   "folHlink"};

// One colour for each indexed value from 0 to 63; resolveColor refuses any index outside that
// range rather than reading past the table.
constexpr std::array<uint32_t, 64> IndexedPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// An empty view passes, so callers check the length themselves, as readTheme does with its size of
// 6.
bool isHexDigits(std::string_view s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A missing attribute, a non-number or an out-of-range value gives nothing. Text after the leading
// digits is accepted, so "12px" yields 12, while leading spaces or a '+' fail.
std::optional<long> toInteger(const std::string* s) {
    if (!s) return std::nullopt;
    long v = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    if (ec != std::errc() || end == s->data()) return std::nullopt;
    return v;
}

// Works like toInteger but also refuses infinities and NaN, so a size or tint read through it is
// always finite.
std::optional<double> toDouble(const std::string* s) {
    if (!s) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    if (ec != std::errc() || end == s->data() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads an on/off element such as <b/>. An absent element is off and an element without val is on.
// Otherwise it is on unless val equals one of the listed off spellings, so <b val="0"/> is off and
// any other val counts as on.
bool flagOn(const XmlNode* el, std::initializer_list<std::string_view> off) {
    if (!el) return false;
    const std::string* v = el->attr("val");
    if (!v) return true;
    for (std::string_view o : off)
        if (*v == o) return false;
    return true;
}

// Only the low 24 bits are printed, as lower-case #rrggbb, so 0xFF123456 gives "#123456".
std::u16string hexColor(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFF);
    return asciiToU16(buf);
}

// Quoted text, escaped characters and bracketed parts removed, lower-cased.
std::u16string dateLetters(std::u16string_view code) {
    // The letters left here decide date against time in isDateCellFormat, so literal text such as
    // "day" in quotes or a colour like [Red] must not count.
    std::u16string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        // A quoted literal is skipped up to its closing quote. An unclosed quote ends the scan and
        // drops everything after it.
        if (c == u'"') {
            const std::size_t close = code.find(u'"', i + 1);
            if (close == std::u16string_view::npos) break;
            i = close;
        } else if (c == u'\\') {
            // A backslash skips the single character it escapes. At the very end of the code it
            // only ends the loop.
            ++i;
        } else if (c == u'[') {
            const std::size_t close = code.find(u']', i + 1);
            if (close == std::u16string_view::npos) break;
            i = close;
        } else {
            // Only ASCII capitals are lowered, by setting the 0x20 bit, so 'Y' becomes 'y' and
            // other characters pass unchanged.
            out += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c | 0x20) : c;
        }
    }
    // AM/PM markers are removed after lowering so their 'm' is not mistaken for a month: "h:mm
    // AM/PM" leaves "h:mm ".
    for (std::u16string_view ampm : {u"am/pm", u"a/p"}) {
        for (std::size_t p; (p = out.find(ampm)) != std::u16string::npos;)
            out.erase(p, ampm.size());
    }
    return out;
}

bool hasElapsedPart(std::u16string_view code) {
    // Finds bracketed sections such as "[h]:mm" or "[mm]:ss" whose content is only h, m and s
    // letters. Such duration formats are not treated as dates. Other brackets, like "[Red]", are
    // passed over and the search goes on after their '['.
    for (std::size_t i = 0; (i = code.find(u'[', i)) != std::u16string_view::npos; ++i) {
        const std::size_t close = code.find(u']', i);
        // An unclosed bracket ends the search with no elapsed part found.
        if (close == std::u16string_view::npos) return false;
        const std::u16string_view inner = code.substr(i + 1, close - i - 1);
        // An empty "[]" does not count as elapsed.
        if (!inner.empty() && inner.find_first_not_of(u"hHmMsS") == std::u16string_view::npos)
            return true;
    }
    return false;
}

// Maps an edge's style onto the model's smaller set. Seven styles keep their names, the six
// dash-mixed styles all become "dashed", and "none", a missing style or any unknown style gives no
// edge. A missing or unreadable colour is written as black.
std::optional<BorderEdge> readEdge(const XmlNode* edge, const ThemeColors& theme) {
    if (!edge) return std::nullopt;
    const std::string style = edge->attrOr("style");
    std::u16string model;
    if (style == "thin" || style == "medium" || style == "thick" || style == "dashed" ||
        style == "dotted" || style == "double" || style == "hair") {
        model = asciiToU16(style);
    } else if (style == "mediumDashed" || style == "dashDot" || style == "mediumDashDot" ||
               style == "dashDotDot" || style == "mediumDashDotDot" || style == "slantDashDot") {
        model = u"dashed";
    } else {
        return std::nullopt;
    }
    return BorderEdge{model, resolveColor(edge->child("color"), theme).value_or(u"#000000")};
}

// Looks the name up as given. If that fails and the name starts with '/', it tries again without
// the slash, so "/xl/styles.xml" finds the entry stored as "xl/styles.xml".
template <typename Map>
auto findPart(const Map& map, std::string_view name) {
    auto it = map.find(std::string(name));
    if (it == map.end() && name.starts_with('/')) it = map.find(std::string(name.substr(1)));
    return it;
}

// Big enough that refilling costs nothing next to scanning, small next to a large sheet.
constexpr std::size_t StreamPiece = std::size_t{1} << 20;
// Parts larger than AheadFrom (4 MiB) are inflated ahead in 256 KiB pieces. Smaller streamed parts
// are refilled in StreamPiece steps of 1 MiB.
constexpr std::size_t AheadPiece = std::size_t{256} << 10;
constexpr uint64_t AheadFrom = uint64_t{4} << 20;

}  // namespace

// True for the shared strings part and for .xml files directly inside xl/worksheets/.
// "xl/worksheets/sheet1.xml" qualifies; "xl/worksheets/_rels/sheet1.xml.rels" does not.
bool isStreamedXlsxPart(std::string_view name) {
    if (name == "xl/sharedStrings.xml") return true;
    constexpr std::string_view Folder = "xl/worksheets/";
    return name.starts_with(Folder) && name.ends_with(".xml") &&
           name.find('/', Folder.size()) == std::string_view::npos;
}

bool XlsxPackage::has(std::string_view name) const {
    // A name counts if either map holds it: parts holds text that is already inflated, and streams
    // holds entries read on demand.
    return find(name) || findPart(streams, name) != streams.end();
}

XmlScanner XlsxPackage::scan(std::string_view name, std::size_t maxElements) const {
    // The reader is shared with the scanner's refill callback, so it lives as long as the scanner,
    // and each refill appends the next piece to the scanner's buffer.
    if (auto it = findPart(streams, name); it != streams.end()) {
        // A big part is inflated on a helper thread while it is scanned; a small one would
        // spend more on the thread than it saves.
        if (it->second.method == 8 && it->second.size > AheadFrom) {
            auto reader = std::make_shared<InflateAhead>(it->second, AheadPiece);
            return XmlScanner([reader](std::string& buffer) { return reader->read(buffer); },
                              maxElements);
        }
        auto reader = std::make_shared<ZipPieceReader>(it->second);
        return XmlScanner(
            [reader](std::string& buffer) { return reader->read(buffer, StreamPiece); },
            maxElements);
    }
    // A held part is scanned through a view into the package's own string, so the package must
    // outlive the scanner. A missing part gives a scanner over empty text.
    return XmlScanner(text(name).value_or(std::string_view()), maxElements);
}

const std::string* XlsxPackage::find(std::string_view name) const {
    const auto it = findPart(parts, name);
    // Null when the name is in neither spelling, and also for parts held only as streams.
    return it == parts.end() ? nullptr : &it->second;
}

std::optional<std::string_view> XlsxPackage::text(std::string_view name) const {
    const std::string* part = find(name);
    if (!part) return std::nullopt;
    std::string_view s = *part;
    // A fixed three-byte prefix, when present, is dropped from the view only; the stored part is
    // not changed.
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

// Only clrScheme in theme1.xml is read. Each slot takes its first child's lastClr, or else its
// val. A slot whose value is not exactly six hex digits keeps its default, and a missing part or
// scheme leaves all twelve defaults.
ThemeColors readTheme(const XlsxPackage& package) {
    ThemeColors out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = DefaultTheme[i];
    const auto text = package.text("xl/theme/theme1.xml");
    if (!text) return out;
    const XmlNode root = parseXml(*text);
    const XmlNode* elements = root.child("themeElements");
    const XmlNode* scheme = elements ? elements->child("clrScheme") : nullptr;
    if (!scheme) return out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const XmlNode* slot = scheme->child(ThemeSlots[i]);
        if (!slot || slot->children.empty()) continue;
        const XmlNode& first = slot->children.front();
        const std::string* v = first.attr("lastClr");
        if (!v) v = first.attr("val");
        if (v && v->size() == 6 && isHexDigits(*v)) out[i] = *v;
    }
    return out;
}

std::optional<std::u16string> resolveColor(const XmlNode* el, const ThemeColors& theme) {
    if (!el) return std::nullopt;
    // Attributes are tried in the order rgb, theme, indexed; once one is present, the later ones
    // are ignored even when it fails.
    std::optional<uint32_t> rgb;
    if (const std::string* v = el->attr("rgb")) {
        std::string_view hex = *v;
        // An eight-digit value loses its first two digits, so "FF4472C4" becomes 0x4472C4. More
        // than six remaining digits, or any non-hex character, gives nothing.
        if (hex.size() == 8) hex.remove_prefix(2);
        uint32_t parsed = 0;
        const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), parsed, 16);
        if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() > 6)
            return std::nullopt;
        rgb = parsed;
    } else if (auto idx = toInteger(el->attr("theme"))) {
        // A theme index outside 0–11, or a slot holding empty text, gives no colour.
        const std::string& hex = *idx >= 0 && *idx < 12 ? theme[*idx] : std::string();
        if (hex.empty()) return std::nullopt;
        uint32_t parsed = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), parsed, 16);
        rgb = parsed;
    } else if (auto idx = toInteger(el->attr("indexed"))) {
        if (*idx < 0 || *idx >= 64) return std::nullopt;
        rgb = IndexedPalette[*idx];
    } else {
        return std::nullopt;
    }
    // Each channel moves toward black for a negative tint and toward white for a positive one,
    // then is clamped and rounded. Channel 200 with tint -0.25 gives 150; channel 100 with tint
    // 0.5 gives 100 + 155 × 0.5 = 177.5, which rounds to 178.
    if (auto tint = toDouble(el->attr("tint"))) {
        uint32_t result = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const double c = (*rgb >> shift) & 0xFF;
            const double t = *tint < 0 ? c * (1 + *tint) : c + (255 - c) * *tint;
            const long v = std::lround(std::clamp(t, 0.0, 255.0));
            result |= static_cast<uint32_t>(v) << shift;
        }
        rgb = result;
    }
    return hexColor(*rgb);
}

bool isDateCellFormat(std::u16string_view code) {
    // isDateFormat must accept the code, and elapsed-time codes such as "[h]:mm" are excluded even
    // when it does.
    if (!isDateFormat(code) || hasElapsedPart(code)) return false;
    const std::u16string letters = dateLetters(code);
    auto contains = [&](char16_t c) { return letters.find(c) != std::u16string::npos; };
    // A y or d makes a date. An m alone is a month only when no h or s appears, so "mmm" is a date
    // and "mm:ss" is a time.
    return contains(u'y') || contains(u'd') ||
           (contains(u'm') && !contains(u'h') && !contains(u's'));
}

// Joins the text of direct t children and of the t elements inside r runs, in document order, and
// drops run formatting. Children whose namespace readsElementsOf rejects are skipped. The _x
// escapes are decoded only after the whole text is converted from UTF-8.
std::u16string richText(const XmlNode& node) {
    std::string utf8;
    for (const XmlNode& child : node.children) {
        if (!readsElementsOf(child.ns)) continue;
        if (child.tag == "t") {
            utf8 += child.text;
        } else if (child.tag == "r") {
            for (const XmlNode* t : child.childrenNamed("t")) utf8 += t->text;
        }
    }
    return decodeXlsxEscapes(fromUtf8(utf8));
}

// The lookup tables (number formats, fonts, fills, borders) are built before cellXfs is read. Each
// xf then pushes exactly one entry onto xfStyle and one onto xfDate, so both share the xf's
// position as their index. The dxfs become CfStyle entries in the same order.
XlsxStyles readStyles(const XmlNode& root, Workbook& wb, const ThemeColors& theme) {
    XlsxStyles out;
    std::map<long, std::u16string> customFormats;
    if (const XmlNode* numFmts = root.child("numFmts")) {
        for (const XmlNode* f : numFmts->childrenNamed("numFmt"))
            if (auto id = toInteger(f->attr("numFmtId")))
                customFormats[*id] = fromUtf8(f->attrOr("formatCode"));
    }
    std::vector<StyleRecord> fonts;
    if (const XmlNode* list = root.child("fonts")) {
        for (const XmlNode* f : list->childrenNamed("font")) {
            StyleRecord s;
            if (const XmlNode* name = f->child("name"))
                if (const std::string* v = name->attr("val"); v && *v != "Calibri")
                    s.font = fromUtf8(*v);
            if (const XmlNode* sz = f->child("sz"))
                if (auto v = toDouble(sz->attr("val")); v && *v != 11) s.size = *v;
            if (flagOn(f->child("b"), {"0", "false"})) s.bold = true;
            if (flagOn(f->child("i"), {"0", "false"})) s.italic = true;
            if (flagOn(f->child("strike"), {"0", "false"})) s.strike = true;
            if (flagOn(f->child("u"), {"none"})) s.underline = true;
            // Black is left unset, like the default font, so it adds nothing to the record.
            if (auto c = resolveColor(f->child("color"), theme); c && *c != u"#000000") s.color = c;
            fonts.push_back(std::move(s));
        }
    }
    std::vector<std::optional<std::u16string>> fills;
    if (const XmlNode* list = root.child("fills")) {
        for (const XmlNode* f : list->childrenNamed("fill")) {
            const XmlNode* p = f->child("patternFill");
            // Every fill pushes an entry, even an empty one for non-solid patterns, so fillId
            // positions stay aligned with the list.
            fills.push_back(p && p->attrOr("patternType") == "solid"
                                ? resolveColor(p->child("fgColor"), theme)
                                : std::nullopt);
        }
    }
    std::vector<StyleRecord> borders;
    if (const XmlNode* list = root.child("borders")) {
        for (const XmlNode* b : list->childrenNamed("border")) {
            StyleRecord s;
            const XmlNode* left = b->child("left");
            const XmlNode* right = b->child("right");
            // When left or right is absent, start or end stands in for it.
            s.bl = readEdge(left ? left : b->child("start"), theme);
            s.br = readEdge(right ? right : b->child("end"), theme);
            s.bt = readEdge(b->child("top"), theme);
            s.bb = readEdge(b->child("bottom"), theme);
            borders.push_back(std::move(s));
        }
    }
    // A missing id reads as 0, so an xf without fontId takes the first font. A negative or
    // too-large id takes nothing.
    auto at = [](auto& list, std::optional<long> i) -> decltype(&list[0]) {
        const long k = i.value_or(0);
        return k >= 0 && static_cast<std::size_t>(k) < list.size() ? &list[k] : nullptr;
    };
    if (const XmlNode* xfs = root.child("cellXfs")) {
        for (const XmlNode* xf : xfs->childrenNamed("xf")) {
            StyleRecord s;
            // The font record is copied whole first, because the fill, border, format and
            // alignment fields are then written over it.
            if (const StyleRecord* font = at(fonts, toInteger(xf->attr("fontId")))) s = *font;
            if (const auto* fill = at(fills, toInteger(xf->attr("fillId")))) s.fill = *fill;
            if (const StyleRecord* border = at(borders, toInteger(xf->attr("borderId")))) {
                s.bl = border->bl;
                s.br = border->br;
                s.bt = border->bt;
                s.bb = border->bb;
            }
            // A missing numFmtId means 0. A custom code with the same id wins over the built-in
            // one.
            const long fmtId = toInteger(xf->attr("numFmtId")).value_or(0);
            auto custom = customFormats.find(fmtId);
            const std::u16string code = custom != customFormats.end()
                                            ? custom->second
                                            : std::u16string(builtinFormatCode(int(fmtId)));
            if (!code.empty() && code != u"General") s.fmt = code;
            // An empty code is never a date, and this flag is pushed for every xf, even when fmt
            // stays unset.
            out.xfDate.push_back(!code.empty() && isDateCellFormat(code));
            if (const XmlNode* al = xf->child("alignment")) {
                const std::string h = al->attrOr("horizontal");
                if (h == "left" || h == "center" || h == "right" || h == "justify")
                    s.h = asciiToU16(h);
                else if (h == "centerContinuous")
                    s.h = u"center";
                const std::string v = al->attrOr("vertical");
                // Only top and center are kept, with center stored as "middle". Bottom and any
                // other value leave the field unset.
                if (v == "top")
                    s.v = u"top";
                else if (v == "center")
                    s.v = u"middle";
                const std::string wrap = al->attrOr("wrapText");
                if (wrap == "1" || wrap == "true") s.wrap = true;
                if (auto indent = toInteger(al->attr("indent")); indent && *indent != 0)
                    s.indent = double(*indent);
            }
            // The xf's position gets whatever id wb.styleIndex returns for the finished record.
            out.xfStyle.push_back(wb.styleIndex(s));
        }
    }
    if (const XmlNode* list = root.child("dxfs")) {
        for (const XmlNode* dxf : list->childrenNamed("dxf")) {
            CfStyle st;
            if (const XmlNode* font = dxf->child("font")) {
                st.color = resolveColor(font->child("color"), theme);
                // Here bold and italic are set by the element's presence alone; a val attribute is
                // not read, unlike for the fonts above.
                if (font->child("b")) st.bold = true;
                if (font->child("i")) st.italic = true;
            }
            if (const XmlNode* fill = dxf->child("fill"))
                if (const XmlNode* p = fill->child("patternFill")) {
                    // bgColor comes first and fgColor is used only when bgColor gives nothing. The
                    // pattern type is not checked.
                    st.fill = resolveColor(p->child("bgColor"), theme);
                    if (!st.fill) st.fill = resolveColor(p->child("fgColor"), theme);
                }
            out.dxfs.push_back(std::move(st));
        }
    }
    return out;
}

}  // namespace cellora
