// The sheet records of an .xlsx worksheet that are not cells, as the worksheet writer places
// them: conditional formats, validations, hyperlinks and notes (the comments part with the
// legacy drawing that shows them). The mirror of xlsx_records_reader.cpp.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "core/coerce.h"
#include "formula/parser.h"
#include "io/xlsx_common.h"
#include "io/xlsx_write_parts.h"

namespace cellora {

namespace {

// Wraps text as a formula string literal, doubling inner quotes. For example, ab"c becomes
// "ab""c".
std::u16string quoted(std::u16string_view text) {
    std::u16string out = u"\"";
    for (char16_t c : text) {
        out += c;
        if (c == u'"') out += u'"';
    }
    return out + u"\"";
}

// Any exception from parseFormula counts as a failed parse, so the caller drops the rule instead
// of writing a formula that will not load.
bool parses(std::u16string_view formula) {
    try {
        return parseFormula(formula) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// A cell-value bound as a formula; a bound that reads as a number is written as its canonical
// number, since "1,000" or "$5" would not parse as a formula.
std::u16string boundFormula(std::u16string_view v) {
    // A leading "=" marks a formula, as the reader stores it, so only the "=" is removed. Empty
    // becomes the empty string literal "".
    if (v.starts_with(u'=')) return std::u16string(v.substr(1));
    if (v.empty()) return u"\"\"";
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') return std::u16string(v);
    if (equalsIgnoreCase(v, u"TRUE") || equalsIgnoreCase(v, u"FALSE")) return std::u16string(v);
    auto number = parseNumberText(v);
    if (!number) number = parseDateTimeText(v);
    if (number) {
        std::string text;
        appendNumber(text, *number);
        return asciiToU16(text);
    }
    // Text that is not a number or date is written as a quoted string literal.
    return quoted(v);
}

// Converts formula text with xlsxFormulaText using the workbook's names, then XML-escapes it.
void appendFormula(std::string& out, const WriteContext& ctx, std::u16string_view text) {
    appendEscaped(out, xlsxFormulaText(text, ctx.names), Escape::Text);
}

// Writes one rule as its own conditionalFormatting element covering r.rect. It returns false for
// unknown types or formulas that do not parse. In that case nothing has been added to out, because
// the element is built in local strings and appended only at the end.
bool writeRule(std::string& out, WriteContext& ctx, const CfRule& r, int priority) {
    std::string head = "<cfRule";
    std::vector<std::u16string> formulas;
    // Color scales and data bars take no dxfId or stopIfTrue; those attributes are added only for
    // styled types.
    const bool styled = r.type != u"scale" && r.type != u"bar";
    auto attr = [&](const char* name, std::u16string_view value) {
        head += ' ';
        head += name;
        head += "=\"";
        appendEscaped(head, value, Escape::Attr);
        head += '"';
    };
    // Text rules test the rectangle's top-left cell; the formula is relative to it.
    const std::u16string topLeft = cellText(r.rect.r1, r.rect.c1);
    std::string body;
    if (r.type == u"cell") {
        static const std::map<std::u16string, std::u16string> ops = {
            {u">", u"greaterThan"},
            {u"<", u"lessThan"},
            {u">=", u"greaterThanOrEqual"},
            {u"<=", u"lessThanOrEqual"},
            {u"=", u"equal"},
            {u"<>", u"notEqual"},
            {u"between", u"between"},
            {u"notbetween", u"notBetween"}};
        auto op = ops.find(r.op.value_or(u">"));
        const std::u16string opName = op == ops.end() ? u"greaterThan" : op->second;
        attr("type", u"cellIs");
        attr("operator", opName);
        // A missing v1 becomes an empty-string bound. v2 is written only for between and
        // notBetween, so a v2 on other operators is dropped.
        formulas.push_back(boundFormula(r.v1.value_or(u"")));
        if (opName == u"between" || opName == u"notBetween")
            formulas.push_back(boundFormula(r.v2.value_or(u"")));
        for (const auto& f : formulas)
            if (!parses(f)) return false;
    } else if (r.type == u"formula") {
        // A missing formula defaults to FALSE, and a leading "=" is removed before the parse
        // check.
        std::u16string f(trim(r.v1.value_or(u"FALSE")));
        if (f.starts_with(u'=')) f.erase(0, 1);
        if (!parses(f)) return false;
        attr("type", u"expression");
        formulas.push_back(f);
    } else if (r.type == u"text") {
        const std::u16string q = quoted(r.v1.value_or(u""));
        const std::u16string op = r.op.value_or(u"contains");
        if (op == u"notcontains") {
            attr("type", u"notContainsText");
            attr("operator", u"notContains");
            // Each text operator is written as an equivalent formula over the quoted text. For
            // example, text ab with "begins" gives LEFT(topLeft,LEN("ab"))="ab". The text
            // attribute is written as well.
            formulas.push_back(u"ISERROR(SEARCH(" + q + u"," + topLeft + u"))");
        } else if (op == u"begins") {
            attr("type", u"beginsWith");
            attr("operator", u"beginsWith");
            formulas.push_back(u"LEFT(" + topLeft + u",LEN(" + q + u"))=" + q);
        } else if (op == u"ends") {
            attr("type", u"endsWith");
            attr("operator", u"endsWith");
            formulas.push_back(u"RIGHT(" + topLeft + u",LEN(" + q + u"))=" + q);
        } else {
            attr("type", u"containsText");
            attr("operator", u"containsText");
            formulas.push_back(u"NOT(ISERROR(SEARCH(" + q + u"," + topLeft + u")))");
        }
        attr("text", r.v1.value_or(u""));
    } else if (r.type == u"top" || r.type == u"bottom") {
        attr("type", u"top10");
        if (r.percent.value_or(false)) attr("percent", u"1");
        if (r.type == u"bottom") attr("bottom", u"1");
        // The rank is floored and kept within 1 to 1000. For example, 2.7 gives 2 and 0 gives 1. A
        // missing or non-finite n gives 10.
        const double n =
            r.n && std::isfinite(*r.n) ? std::clamp(std::floor(*r.n), 1.0, 1000.0) : 10;
        attr("rank", asciiToU16(std::to_string(int(n))));
    } else if (r.type == u"above" || r.type == u"below") {
        attr("type", u"aboveAverage");
        if (r.type == u"below") attr("aboveAverage", u"0");
        if (r.equal.value_or(false)) attr("equalAverage", u"1");
        // An empty stdDev writes no attribute, which mirrors the reader storing only values from 1
        // to 999.
        if (r.stdDev) attr("stdDev", asciiToU16(std::to_string(*r.stdDev)));
    } else if (r.type == u"dup" || r.type == u"unique") {
        attr("type", r.type == u"dup" ? u"duplicateValues" : u"uniqueValues");
    } else if (r.type == u"scale") {
        std::vector<std::string> colors;
        for (const auto& c : r.colors.value_or(std::vector<std::u16string>{}))
            if (auto pc = packageColor(c)) colors.push_back(*pc);
        if (colors.size() < 2) colors = {"FFF8696B", "FF63BE7B"};
        // More than three colors keeps the first, middle and last. With 5 colors that is indices
        // 0, 2 and 4; with 4 it is 0, 2 and 3.
        if (colors.size() > 3) colors = {colors.front(), colors[colors.size() / 2], colors.back()};
        attr("type", u"colorScale");
        body = "<colorScale><cfvo type=\"min\"/>";
        // A three-color scale needs a third cfvo, so a 50th-percentile midpoint is added between
        // min and max.
        if (colors.size() == 3) body += "<cfvo type=\"percentile\" val=\"50\"/>";
        body += "<cfvo type=\"max\"/>";
        for (const auto& c : colors) body += "<color rgb=\"" + c + "\"/>";
        body += "</colorScale>";
    } else if (r.type == u"bar") {
        attr("type", u"dataBar");
        body = "<dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"" +
               (r.barColor ? packageColor(*r.barColor) : std::nullopt).value_or("FF638EC6") +
               "\"/></dataBar>";
    } else {
        return false;
    }
    // The style is written as the index that ctx.styles.dxfIndex returns for it.
    if (styled && r.style) attr("dxfId", asciiToU16(std::to_string(ctx.styles.dxfIndex(*r.style))));
    head += " priority=\"";
    appendInt(head, priority);
    head += '"';
    if (styled && r.stop.value_or(false)) head += " stopIfTrue=\"1\"";
    out += "<conditionalFormatting sqref=\"" + rectA1(r.rect) + "\">" + head + ">";
    for (const auto& f : formulas) {
        out += "<formula>";
        appendFormula(out, ctx, f);
        out += "</formula>";
    }
    out += body + "</cfRule></conditionalFormatting>";
    return true;
}

}  // namespace

// Builds one relationship element named "rId<id>". The target is inserted unescaped, so callers
// pass escaped text; the hyperlink writer escapes before calling. External adds
// TargetMode="External".
std::string relationship(std::size_t id, std::string_view type, std::string_view target,
                         bool external) {
    std::string out = "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"";
    out += RelNamespace;
    out += "/";
    out += type;
    out += "\" Target=\"";
    out += target;
    out += external ? "\" TargetMode=\"External\"/>" : "\"/>";
    return out;
}

void writeConditionalFormats(std::string& out, WriteContext& ctx, const Sheet& sheet) {
    // Priority advances only when a rule is written, so written rules get consecutive priorities
    // from 1 in sheet.cf order. The reader sorts by this priority, which keeps the order on
    // reload.
    int priority = 1;
    for (const CfRule& r : sheet.cf)
        if (writeRule(out, ctx, r, priority)) ++priority;
}

void writeValidations(std::string& out, const WriteContext& ctx, const Sheet& sheet) {
    // No element is written for a sheet without validations. Otherwise the count is the number of
    // records, and every record is written.
    if (sheet.validations.empty()) return;
    static constexpr std::array<std::u16string_view, 12> names = {
        u"type",       u"errorStyle",   u"imeMode",          u"operator",
        u"allowBlank", u"showDropDown", u"showInputMessage", u"showErrorMessage",
        u"errorTitle", u"error",        u"promptTitle",      u"prompt"};
    out += "<dataValidations count=\"";
    appendInt(out, int64_t(sheet.validations.size()));
    out += "\">";
    for (const ValidationRecord& v : sheet.validations) {
        out += "<dataValidation";
        for (std::u16string_view name : names) {
            auto it = v.attrs.find(std::u16string(name));
            if (it == v.attrs.end()) continue;
            out += ' ';
            appendAscii(out, name);
            out += "=\"";
            appendEscaped(out, it->second, Escape::Attr);
            out += '"';
        }
        out += " sqref=\"";
        // Areas are space-separated, the form readAreas splits.
        for (std::size_t i = 0; i < v.rects.size(); ++i) {
            if (i) out += ' ';
            out += rectA1(v.rects[i]);
        }
        out += "\">";
        if (v.f1) {
            out += "<formula1>";
            appendFormula(out, ctx, *v.f1);
            out += "</formula1>";
        }
        if (v.f2) {
            out += "<formula2>";
            appendFormula(out, ctx, *v.f2);
            out += "</formula2>";
        }
        out += "</dataValidation>";
    }
    out += "</dataValidations>";
}

void writeHyperlinks(std::string& out, const Sheet& sheet, std::vector<std::string>& rels) {
    std::string links;
    std::size_t written = 0;
    for (const HyperlinkRecord& h : sheet.hyperlinks) {
        // Output stops after 65530 written links. Records skipped for lacking both target and
        // location do not count toward that limit.
        if (written == 65530) break;
        if (!h.target && !h.location) continue;
        ++written;
        links += "<hyperlink ref=\"" + rectA1(h.rect) + "\"";
        if (h.target) {
            std::string target;
            appendEscaped(target, *h.target, Escape::Attr);
            // Each external target gets its own relationship, even when repeated. The id continues
            // the numbering of rels already in the list, so r:id is rels.size() after the push.
            rels.push_back(relationship(rels.size() + 1, "hyperlink", target, true));
            links += " r:id=\"rId" + std::to_string(rels.size()) + "\"";
        }
        for (auto [name, value] : {std::pair{"location", &h.location},
                                   {"display", &h.display},
                                   {"tooltip", &h.tooltip}}) {
            if (!*value) continue;
            links += ' ';
            links += name;
            links += "=\"";
            appendEscaped(links, **value, Escape::Attr);
            links += '"';
        }
        links += "/>";
    }
    if (!links.empty()) out += "<hyperlinks>" + links + "</hyperlinks>";
}

// Writes the sheet's comments part and VML drawing into parts, adds their two relationships to
// rels, and returns the drawing's relationship id, or an empty string when there are no notes. k
// names the part files. Each call advances ctx.nextNoteBlock, so sheets written in turn get
// distinct shape id ranges.
std::string writeNotes(SheetParts& parts, WriteContext& ctx, const Sheet& sheet, int k,
                       std::vector<std::string>& rels) {
    std::vector<const CommentRecord*> notes;
    for (const CommentRecord& c : sheet.comments) notes.push_back(&c);
    // Notes are sorted by row, then column. The stable sort plus unique keeps only the first
    // record per cell in sheet.comments order.
    std::stable_sort(notes.begin(), notes.end(), [](const auto* a, const auto* b) {
        return std::pair(a->r, a->c) < std::pair(b->r, b->c);
    });
    notes.erase(
        std::unique(notes.begin(), notes.end(),
                    [](const auto* a, const auto* b) { return a->r == b->r && a->c == b->c; }),
        notes.end());
    if (notes.empty()) return {};

    // Views into the records' author strings, which stay alive as long as sheet does. Author ids
    // follow order of first appearance among the sorted notes.
    std::vector<std::u16string_view> authors;
    std::string list;
    for (const CommentRecord* n : notes) {
        auto it = std::find(authors.begin(), authors.end(), std::u16string_view(n->author));
        if (it == authors.end()) it = authors.insert(authors.end(), n->author);
        list += "<comment ref=\"";
        appendCell(list, n->r, n->c);
        list += "\" authorId=\"";
        appendInt(list, it - authors.begin());
        list += "\" shapeId=\"0\"><text><t xml:space=\"preserve\">";
        appendEscaped(list, escapeXlsxLiteral(cutText(n->text)), Escape::Text);
        list += "</t></text></comment>";
    }
    std::string& c = parts.comments;
    c = std::string(XmlDeclaration) + "<comments xmlns=\"" + std::string(MainNamespace) +
        "\"><authors>";
    for (std::u16string_view a : authors) {
        c += "<author>";
        appendEscaped(c, a, Escape::Text);
        c += "</author>";
    }
    c += "</authors><commentList>" + list + "</commentList></comments>";

    // Shape ids are reserved in blocks of 1024 notes, rounded up. For example, 1 note needs 1
    // block, 1024 notes need 1, and 1025 need 2. Each block number is listed in the idmap.
    const int32_t blocks = int32_t((notes.size() + 1023) / 1024);
    const int32_t base = ctx.nextNoteBlock;
    ctx.nextNoteBlock += blocks;
    std::string& v = parts.vml;
    v = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"";
    for (int32_t b = 0; b < blocks; ++b) {
        if (b) v += ',';
        v += std::to_string(base + b);
    }
    v += "\"/></o:shapelayout>"
         "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
         "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
         "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const CommentRecord& n = *notes[i];
        // The id is the block number times 1024, plus the index within the block, plus one. With
        // base 1, note 0 gets 1025 and note 1024 gets 2049.
        const int64_t id = (base + int64_t(i / 1024)) * 1024 + int64_t(i % 1024) + 1;
        // The anchor starts one column right and one row above the cell, with row 0 held at 0. The
        // caps keep u+2 at most 16383 and d+4 at most 1048575.
        const int32_t u = std::min(n.c + 1, 16381);
        const int32_t d = std::min(std::max(n.r - 1, 0), 1048571);
        v += "<v:shape id=\"_x0000_s" + std::to_string(id) +
             "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:60pt;margin-top:2pt;"
             "width:110pt;height:60pt;z-index:" +
             std::to_string(i + 1) +
             ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
             "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
             "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
             "<div style=\"text-align:left\"></div></v:textbox>"
             "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
             std::to_string(u) + ", 15, " + std::to_string(d) + ", 2, " + std::to_string(u + 2) +
             ", 15, " + std::to_string(d + 4) +
             ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(n.r) +
             "</x:Row><x:Column>" + std::to_string(n.c) + "</x:Column></x:ClientData></v:shape>";
    }
    v += "</xml>";
    const std::string part = std::to_string(k);
    // The comments relationship is pushed before the drawing's, so the returned id, which is the
    // last pushed, is the vmlDrawing relationship.
    rels.push_back(relationship(rels.size() + 1, "comments", "../comments" + part + ".xml"));
    rels.push_back(
        relationship(rels.size() + 1, "vmlDrawing", "../drawings/vmlDrawing" + part + ".vml"));
    return "rId" + std::to_string(rels.size());
}

}  // namespace cellora
