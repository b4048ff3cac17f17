// The styles and shared-strings parts of a written package, and the text helpers every written
// part uses. Fonts, fills, borders and differential formats are kept once per distinct XML text.

#include <charconv>
#include <cmath>

#include "format/number_format.h"
#include "io/xlsx_common.h"
#include "io/xlsx_write_parts.h"

namespace cellora {

namespace {

// Interned first, so it is always font 0. xfIndex builds exactly this text for a record with no
// font fields set (size 11, theme colour, Calibri with scheme), so such styles reuse font 0.
constexpr std::string_view DefaultFont =
    "<font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font>";
// This is byte-for-byte what xfIndex builds when all four edges are unset, so a style without
// borders maps to border 0.
constexpr std::string_view EmptyBorder =
    "<border><left/><right/><top/><bottom/><diagonal/></border>";

std::string edgeXml(const char* tag, const std::optional<BorderEdge>& edge) {
    std::string out = "<";
    out += tag;
    if (!edge) return out + "/>";
    out += " style=\"";
    appendEscaped(out, edge->style, Escape::Attr);
    // An edge colour that packageColor cannot read is written as opaque black.
    out += "\"><color rgb=\"" + packageColor(edge->color).value_or("FF000000") + "\"/></";
    return out + tag + ">";
}

}  // namespace

// &, <, > and the double quote are escaped in both modes. Tab, LF and CR stay raw in text but
// become character references in attributes, which XML attribute normalisation would otherwise
// turn into spaces.
void appendEscaped(std::string& out, std::u16string_view s, Escape mode) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        switch (c) {
            case u'&':
                out += "&amp;";
                continue;
            case u'<':
                out += "&lt;";
                continue;
            case u'>':
                out += "&gt;";
                continue;
            case u'"':
                out += "&quot;";
                continue;
            case u'\t':
                out += mode == Escape::Text ? "\t" : "&#9;";
                continue;
            case u'\n':
                out += mode == Escape::Text ? "\n" : "&#10;";
                continue;
            case u'\r':
                out += mode == Escape::Text ? "\r" : "&#13;";
                continue;
            default:
                break;
        }
        if (c < 0x20) continue;  // XML 1.0 cannot carry them, not even as references
        // A valid surrogate pair becomes one code point: U+D83D followed by U+DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            appendCodePoint(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendCodePoint(out, 0xFFFD);
        } else {
            appendCodePoint(out, c);
        }
    }
}

void appendNumber(std::string& out, double x) {
    char buf[64];
    const double mag = std::fabs(x);
    std::to_chars_result r;
    // Both 0 and -0 print as "0".
    if (x == 0) {
        out += '0';
        return;
    }
    if (mag >= 1e-6 && mag < 1e21) {
        // Without a precision, to_chars gives the shortest text that reads back to the same
        // double, so 0.1 prints "0.1" and 1e20 prints all 21 digits.
        r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        out.append(buf, r.ptr);
        return;
    }
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    // "1e-07" becomes "1e-7": the exponent without leading zeros.
    std::string_view s(buf, r.ptr - buf);
    // The mantissa, the 'e' and the sign are kept as they are. 1e-7 gives "1e-" plus "7", and 1e21
    // gives "1e+21".
    const std::size_t e = s.find('e');
    out.append(s.substr(0, e + 2));
    std::string_view exp = s.substr(e + 2);
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    out.append(exp);
}

// Accepts six hex digits, with or without '#' and in either case, and prefixes FF: "#4472c4" gives
// "FF4472C4". Three-digit or named colours give nothing.
std::optional<std::string> packageColor(std::u16string_view color) {
    if (color.starts_with(u'#')) color.remove_prefix(1);
    if (color.size() != 6) return std::nullopt;
    std::string out = "FF";
    for (char16_t c : color) {
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - 32);
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

std::u16string_view cutText(std::u16string_view text) {
    if (text.size() <= LongestText) return text;
    std::size_t n = LongestText;
    // When the last kept unit would be a high surrogate, one fewer unit is kept, so the pair is
    // dropped whole and the result has 32766 units.
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return text.substr(0, n);
}

// Seeds the entries every written stylesheet starts with: font 0, fills 0 and 1 (none and
// gray125), border 0 and xf 0. Style id 0 maps straight to xf 0; every other style is built on its
// first xfIndex call.
StyleCollector::StyleCollector(const Workbook& wb) : wb_(wb) {
    xfOfStyle_.assign(wb.styles().size(), -1);
    intern(fonts_, fontIndex_, std::string(DefaultFont));
    intern(fills_, fillIndex_, "<fill><patternFill patternType=\"none\"/></fill>");
    intern(fills_, fillIndex_, "<fill><patternFill patternType=\"gray125\"/></fill>");
    intern(borders_, borderIndex_, std::string(EmptyBorder));
    xfs_.push_back("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    if (!xfOfStyle_.empty()) xfOfStyle_[0] = 0;
}

uint32_t StyleCollector::intern(std::vector<std::string>& list,
                                std::unordered_map<std::string, uint32_t>& index, std::string xml) {
    // Identical XML text returns its earlier index. Otherwise the text is appended and its new
    // position returned, with the map holding a copy as the key and the list holding the moved
    // string.
    auto [it, added] = index.emplace(xml, static_cast<uint32_t>(list.size()));
    if (added) list.push_back(std::move(xml));
    return it->second;
}

uint32_t StyleCollector::xfIndex(StyleId id) {
    // An id beyond the workbook's styles falls back to xf 0.
    if (id >= xfOfStyle_.size()) return 0;
    // Each style's xf is built once and then cached. Fonts, fills and borders are shared by text,
    // but the xf itself is not, so two styles that differ only in alignment share a font id and
    // still get separate xfs.
    if (xfOfStyle_[id] >= 0) return static_cast<uint32_t>(xfOfStyle_[id]);
    const StyleRecord& s = wb_.styleOf(id);

    std::string font = "<font>";
    if (s.bold.value_or(false)) font += "<b/>";
    if (s.italic.value_or(false)) font += "<i/>";
    if (s.strike.value_or(false)) font += "<strike/>";
    if (s.underline.value_or(false)) font += "<u/>";
    font += "<sz val=\"";
    appendNumber(font, s.size.value_or(11));
    font += "\"/>";
    const auto color = s.color ? packageColor(*s.color) : std::nullopt;
    font += color ? "<color rgb=\"" + *color + "\"/>" : "<color theme=\"1\"/>";
    font += "<name val=\"";
    appendEscaped(font, s.font.value_or(u"Calibri"), Escape::Attr);
    font += "\"/><family val=\"2\"/>";
    // The scheme is written only when no name is set, so a style naming Calibri explicitly gets a
    // font entry separate from font 0.
    if (!s.font) font += "<scheme val=\"minor\"/>";
    font += "</font>";
    const uint32_t fontId = intern(fonts_, fontIndex_, std::move(font));

    uint32_t fillId = 0;
    // An absent or unreadable fill colour keeps fill 0, the "none" pattern.
    if (const auto fill = s.fill ? packageColor(*s.fill) : std::nullopt)
        fillId = intern(fills_, fillIndex_,
                        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + *fill +
                            "\"/><bgColor indexed=\"64\"/></patternFill></fill>");

    const std::string border = "<border>" + edgeXml("left", s.bl) + edgeXml("right", s.br) +
                               edgeXml("top", s.bt) + edgeXml("bottom", s.bb) +
                               "<diagonal/></border>";
    const uint32_t borderId = intern(borders_, borderIndex_, border);

    int fmtId = 0;
    if (s.fmt && *s.fmt != u"General") {
        if (auto builtin = builtinFormatId(*s.fmt)) {
            fmtId = *builtin;
        } else {
            // Built-in codes keep their own ids. Any other code gets an id from 164 upward in
            // order of first use, so the first new code is 164 and the next 165; a later style
            // with the same text reuses its id.
            auto [it, added] = customFormatIds_.emplace(*s.fmt, 164 + int(customFormats_.size()));
            if (added) customFormats_.emplace_back(it->second, *s.fmt);
            fmtId = it->second;
        }
    }

    std::string xf = "<xf numFmtId=\"";
    appendInt(xf, fmtId);
    xf += "\" fontId=\"";
    appendInt(xf, fontId);
    xf += "\" fillId=\"";
    appendInt(xf, fillId);
    xf += "\" borderId=\"";
    appendInt(xf, borderId);
    xf += "\" xfId=\"0\"";
    // An apply flag is written only for a non-zero id, since id 0 is always the default entry.
    if (fmtId) xf += " applyNumberFormat=\"1\"";
    if (fontId) xf += " applyFont=\"1\"";
    if (fillId) xf += " applyFill=\"1\"";
    if (borderId) xf += " applyBorder=\"1\"";
    if (s.h || s.v || s.wrap.value_or(false) || s.indent) {
        xf += " applyAlignment=\"1\"><alignment";
        if (s.h) {
            xf += " horizontal=\"";
            appendEscaped(xf, *s.h, Escape::Attr);
            xf += '"';
        }
        if (s.v) {
            xf += " vertical=\"";
            // The model's "middle" is written as "center", reversing the reader's mapping.
            appendEscaped(xf, *s.v == u"middle" ? u"center" : std::u16string_view(*s.v),
                          Escape::Attr);
            xf += '"';
        }
        if (s.wrap.value_or(false)) xf += " wrapText=\"1\"";
        if (s.indent) {
            xf += " indent=\"";
            // The indent is rounded to a whole number, halves away from zero, so 2.5 becomes 3.
            appendInt(xf, std::llround(*s.indent));
            xf += '"';
        }
        xf += "/></xf>";
    } else {
        xf += "/>";
    }
    const uint32_t index = static_cast<uint32_t>(xfs_.size());
    xfs_.push_back(std::move(xf));
    // The new xf's position is cached, so the next call for this id returns it without rebuilding.
    xfOfStyle_[id] = index;
    return index;
}

// A font element is written only when there is bold, italic or a usable colour. The fill goes in
// bgColor of a pattern fill with no type. Equal XML reuses one dxf index, so conditional formats
// with identical styles share an entry.
uint32_t StyleCollector::dxfIndex(const CfStyle& s) {
    std::string xml = "<dxf>";
    const auto color = s.color ? packageColor(*s.color) : std::nullopt;
    if (s.bold.value_or(false) || s.italic.value_or(false) || color) {
        xml += "<font>";
        if (s.bold.value_or(false)) xml += "<b/>";
        if (s.italic.value_or(false)) xml += "<i/>";
        if (color) xml += "<color rgb=\"" + *color + "\"/>";
        xml += "</font>";
    }
    if (const auto fill = s.fill ? packageColor(*s.fill) : std::nullopt)
        xml += "<fill><patternFill><bgColor rgb=\"" + *fill + "\"/></patternFill></fill>";
    xml += "</dxf>";
    return intern(dxfs_, dxfIndex_, std::move(xml));
}

// Only reads what xfIndex and dxfIndex have collected, so it must be called after all of them.
// numFmts appears only when custom codes exist; cellStyleXfs and cellStyles are fixed single
// entries; every other count is its list's size.
std::string StyleCollector::part() const {
    std::string out(XmlDeclaration);
    out += "<styleSheet xmlns=\"";
    out += MainNamespace;
    out += "\">";
    auto list = [&](const char* tag, const std::vector<std::string>& items) {
        out += "<";
        out += tag;
        out += " count=\"";
        appendInt(out, int64_t(items.size()));
        out += "\">";
        for (const std::string& item : items) out += item;
        out += "</";
        out += tag;
        out += ">";
    };
    if (!customFormats_.empty()) {
        out += "<numFmts count=\"";
        appendInt(out, int64_t(customFormats_.size()));
        out += "\">";
        for (const auto& [id, code] : customFormats_) {
            out += "<numFmt numFmtId=\"";
            appendInt(out, id);
            out += "\" formatCode=\"";
            appendEscaped(out, code, Escape::Attr);
            out += "\"/>";
        }
        out += "</numFmts>";
    }
    list("fonts", fonts_);
    list("fills", fills_);
    list("borders", borders_);
    out +=
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>";
    list("cellXfs", xfs_);
    out +=
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles>";
    list("dxfs", dxfs_);
    out += "</styleSheet>";
    return out;
}

uint32_t SharedStrings::index(std::u16string_view text) {
    // A repeated text returns the position it first got. The key and the list hold the same view
    // and never a copy.
    auto [it, added] = index_.emplace(text, static_cast<uint32_t>(strings_.size()));
    if (added) strings_.push_back(text);
    return it->second;
}

std::string SharedStrings::part() const {
    std::string out(XmlDeclaration);
    // Reserves a rough 48 bytes per string to cut down reallocations while the part grows.
    out.reserve(out.size() + strings_.size() * 48);
    out += "<sst xmlns=\"";
    out += MainNamespace;
    out += "\" count=\"";
    // Both counts are the number of distinct strings, because no use count is kept.
    appendInt(out, int64_t(strings_.size()));
    out += "\" uniqueCount=\"";
    appendInt(out, int64_t(strings_.size()));
    out += "\">";
    for (std::u16string_view s : strings_) {
        // xml:space="preserve" keeps leading and trailing spaces of each string.
        out += "<si><t xml:space=\"preserve\">";
        // Only text containing "_x" is passed through escapeXlsxLiteral; any other text is escaped
        // directly.
        if (s.find(u"_x") == std::u16string_view::npos)
            appendEscaped(out, s, Escape::Text);
        else
            appendEscaped(out, escapeXlsxLiteral(s), Escape::Text);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

}  // namespace cellora
