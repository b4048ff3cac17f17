// Worksheet parts of a written package, with the parts a sheet may bring along: its
// relationships, its notes (comments part) and the legacy drawing that places the notes.
//
// Quirks kept for other programs: notes need the VML drawing to show at all; a formula's cached
// value is written so that programs that do not recalculate on load still show it; rows hidden
// by a filter are written as hidden rows, the filter's criteria are not; an array formula is
// written in its top-left cell (t="array" with its ref), its other cells with their values only.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/coerce.h"
#include "formula/parser.h"
#include "io/xlsx_common.h"
#include "io/xlsx_write_parts.h"

namespace cellora {

namespace {

void appendInt(std::string& out, int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendAscii(std::string& out, std::u16string_view s) {
    for (char16_t c : s) out += static_cast<char>(c);
}

void appendCell(std::string& out, int32_t r, int32_t c) {
    appendAscii(out, columnLetters(c));
    appendInt(out, int64_t{r} + 1);
}

std::string rectA1(const Rect& rect) {
    std::string out;
    appendAscii(out, rectText(rect));
    return out;
}

std::string_view errorCode(ErrorCode e) {
    switch (e) {
        case ErrorCode::Null:
            return "#NULL!";
        case ErrorCode::Div0:
            return "#DIV/0!";
        case ErrorCode::Value:
            return "#VALUE!";
        case ErrorCode::Ref:
            return "#REF!";
        case ErrorCode::Name:
            return "#NAME?";
        case ErrorCode::Num:
            return "#NUM!";
        case ErrorCode::NA:
            return "#N/A";
        case ErrorCode::Circ:
            return "#REF!";
    }
    return "#VALUE!";
}

std::string columnWidth(double px) {
    double w = std::clamp((px - 5) / 7, 0.0, 255.0);
    w = std::round(w * 1e6) / 1e6;
    std::string out;
    appendNumber(out, w);
    return out;
}

std::string rowHeight(double px) {
    std::string out;
    appendNumber(out, std::min(px * 0.75, 409.5));
    return out;
}

std::u16string quoted(std::u16string_view text) {
    std::u16string out = u"\"";
    for (char16_t c : text) {
        out += c;
        if (c == u'"') out += u'"';
    }
    return out + u"\"";
}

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
    return quoted(v);
}

class SheetWriter {
  public:
    SheetWriter(WriteContext& ctx, const Sheet& sheet, int k, ZipWriter& zip)
        : ctx_(ctx), sheet_(sheet), k_(k), zip_(zip) {}
    SheetParts write();

  private:
    void sheetViews(std::string& out) const;
    void columns(std::string& out) const;
    void sheetData(std::string& out);
    void cell(std::string& out, int32_t r, int32_t c, const CellRecord& rec);
    void formula(std::string& out, std::u16string_view text) const {
        appendEscaped(out, xlsxFormulaText(text, ctx_.names), Escape::Text);
    }
    void conditionalFormats(std::string& out);
    bool rule(std::string& out, const CfRule& rule, int priority);
    void validations(std::string& out) const;
    void notes(SheetParts& parts);

    WriteContext& ctx_;
    const Sheet& sheet_;
    int k_;
    ZipWriter& zip_;                 // the worksheet part is streamed into it
    std::vector<std::string> rels_;  // each a whole Relationship element
    std::string legacyDrawingId_;
    std::vector<std::string> letters_;
};

void SheetWriter::sheetViews(std::string& out) const {
    out += "<sheetViews><sheetView workbookViewId=\"0\"";
    if (!sheet_.showGrid) out += " showGridLines=\"0\"";
    if (k_ == 1) out += " tabSelected=\"1\"";
    const int32_t fr = sheet_.freezeRows, fc = sheet_.freezeCols;
    if (fr <= 0 && fc <= 0) {
        out += "/></sheetViews>";
        return;
    }
    out += "><pane";
    if (fc > 0) {
        out += " xSplit=\"";
        appendInt(out, fc);
        out += '"';
    }
    if (fr > 0) {
        out += " ySplit=\"";
        appendInt(out, fr);
        out += '"';
    }
    out += " topLeftCell=\"";
    appendCell(out, std::max(fr, 0), std::max(fc, 0));
    out += "\" activePane=\"";
    out += fr > 0 && fc > 0 ? "bottomRight" : fr > 0 ? "bottomLeft" : "topRight";
    out += "\" state=\"frozen\"/></sheetView></sheetViews>";
}

void SheetWriter::columns(std::string& out) const {
    const auto& sizes = sheet_.cols.sizes();
    if (sizes.empty()) return;
    out += "<cols>";
    for (auto it = sizes.begin(); it != sizes.end();) {
        const int32_t first = it->first;
        const double px = it->second;
        int32_t last = first;
        auto next = std::next(it);
        while (next != sizes.end() && next->first == last + 1 && next->second == px) {
            last = next->first;
            ++next;
        }
        out += "<col min=\"";
        appendInt(out, first + 1);
        out += "\" max=\"";
        appendInt(out, last + 1);
        if (px == 0) {
            out += "\" width=\"9.140625\" hidden=\"1\" customWidth=\"1\"/>";
        } else {
            out += "\" width=\"" + columnWidth(px) + "\" customWidth=\"1\"/>";
        }
        it = next;
    }
    out += "</cols>";
}

void SheetWriter::cell(std::string& out, int32_t r, int32_t c, const CellRecord& rec) {
    out += "<c r=\"";
    // Column letters are made once per column: a million cells share a few dozen of them.
    if (static_cast<std::size_t>(c) >= letters_.size()) letters_.resize(c + 1);
    if (letters_[c].empty()) appendAscii(letters_[c], columnLetters(c));
    out += letters_[c];
    appendInt(out, int64_t{r} + 1);
    out += '"';
    if (rec.s != 0) {
        out += " s=\"";
        appendInt(out, ctx_.styles.xfIndex(rec.s));
        out += '"';
    }
    const Value& v = rec.v;
    const bool badNumber = v.isNumber() && !std::isfinite(v.asNumber());
    if (rec.hasFormula()) {
        if (v.isText())
            out += " t=\"str\"";
        else if (v.isLogical())
            out += " t=\"b\"";
        else if (v.isError() || badNumber)
            out += " t=\"e\"";
        // An array formula is written once, in its top-left cell, with the rectangle it owns;
        // its other cells carry their values alone.
        if (const Rect* array = rec.arrayAt(r, c); !array) {
            out += "><f>";
            formula(out, rec.formula());
            out += "</f>";
        } else if (array->r1 == r && array->c1 == c) {
            out += "><f t=\"array\" ref=\"";
            appendCell(out, array->r1, array->c1);
            if (array->cellCount() > 1) {
                out += ':';
                appendCell(out, array->r2, array->c2);
            }
            out += "\">";
            formula(out, rec.formula());
            out += "</f>";
        } else {
            out += '>';
        }
        if (v.isBlank()) {
            out += "</c>";
            return;
        }
        out += "<v>";
        if (v.isText()) appendEscaped(out, cutText(v.asText()), Escape::Text);
    } else {
        switch (v.kind()) {
            case ValueKind::Blank:
                out += "/>";
                return;
            case ValueKind::Number:
                out += badNumber ? " t=\"e\"><v>" : "><v>";
                break;
            case ValueKind::Text:
                out += " t=\"s\"><v>";
                appendInt(out, ctx_.strings.index(cutText(v.asText())));
                break;
            case ValueKind::Logical:
                out += " t=\"b\"><v>";
                break;
            case ValueKind::Error:
                out += " t=\"e\"><v>";
                break;
        }
    }
    if (badNumber)
        out += "#NUM!";
    else if (v.isNumber())
        appendNumber(out, v.asNumber());
    else if (v.isLogical())
        out += v.asLogical() ? '1' : '0';
    else if (v.isError())
        out += errorCode(v.asError());
    out += "</v></c>";
}

void SheetWriter::sheetData(std::string& out) {
    const auto& rowSizes = sheet_.rows.sizes();
    auto sizeIt = rowSizes.begin();
    int32_t openRow = -1;
    auto openRowTag = [&](int32_t r, bool empty) {
        out += "<row r=\"";
        appendInt(out, int64_t{r} + 1);
        out += '"';
        if (auto s = rowSizes.find(r); s != rowSizes.end()) {
            if (s->second == 0)
                out += " hidden=\"1\"";
            else
                out += " ht=\"" + rowHeight(s->second) + "\" customHeight=\"1\"";
        }
        out += empty ? "/>" : ">";
    };
    // Rows with a height of their own but no cells, up to (not including) row `until`.
    auto sizedRowsBefore = [&](int32_t until) {
        for (; sizeIt != rowSizes.end() && sizeIt->first < until; ++sizeIt)
            if (sizeIt->first != openRow) openRowTag(sizeIt->first, true);
    };
    out += "<sheetData>";
    if (const auto used = sheet_.cells.bounds()) {
        sheet_.cells.forEachRowMajor(*used, [&](int32_t r, int32_t c, const CellRecord& rec) {
            if (r != openRow) {
                if (openRow >= 0) out += "</row>";
                sizedRowsBefore(r);
                if (sizeIt != rowSizes.end() && sizeIt->first == r) ++sizeIt;
                openRow = r;
                openRowTag(r, false);
            }
            cell(out, r, c, rec);
            zip_.pace();
        });
    }
    if (openRow >= 0) out += "</row>";
    sizedRowsBefore(MaxRows);
    out += "</sheetData>";
}

bool SheetWriter::rule(std::string& out, const CfRule& r, int priority) {
    std::string head = "<cfRule";
    std::vector<std::u16string> formulas;
    const bool styled = r.type != u"scale" && r.type != u"bar";
    auto attr = [&](const char* name, std::u16string_view value) {
        head += ' ';
        head += name;
        head += "=\"";
        appendEscaped(head, value, Escape::Attr);
        head += '"';
    };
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
        formulas.push_back(boundFormula(r.v1.value_or(u"")));
        if (opName == u"between" || opName == u"notBetween")
            formulas.push_back(boundFormula(r.v2.value_or(u"")));
        for (const auto& f : formulas)
            if (!parses(f)) return false;
    } else if (r.type == u"formula") {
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
        const double n =
            r.n && std::isfinite(*r.n) ? std::clamp(std::floor(*r.n), 1.0, 1000.0) : 10;
        attr("rank", asciiToU16(std::to_string(int(n))));
    } else if (r.type == u"above" || r.type == u"below") {
        attr("type", u"aboveAverage");
        if (r.type == u"below") attr("aboveAverage", u"0");
        if (r.equal.value_or(false)) attr("equalAverage", u"1");
        if (r.stdDev) attr("stdDev", asciiToU16(std::to_string(*r.stdDev)));
    } else if (r.type == u"dup" || r.type == u"unique") {
        attr("type", r.type == u"dup" ? u"duplicateValues" : u"uniqueValues");
    } else if (r.type == u"scale") {
        std::vector<std::string> colors;
        for (const auto& c : r.colors.value_or(std::vector<std::u16string>{}))
            if (auto pc = packageColor(c)) colors.push_back(*pc);
        if (colors.size() < 2) colors = {"FFF8696B", "FF63BE7B"};
        if (colors.size() > 3) colors = {colors.front(), colors[colors.size() / 2], colors.back()};
        attr("type", u"colorScale");
        body = "<colorScale><cfvo type=\"min\"/>";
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
    if (styled && r.style)
        attr("dxfId", asciiToU16(std::to_string(ctx_.styles.dxfIndex(*r.style))));
    head += " priority=\"";
    appendInt(head, priority);
    head += '"';
    if (styled && r.stop.value_or(false)) head += " stopIfTrue=\"1\"";
    out += "<conditionalFormatting sqref=\"" + rectA1(r.rect) + "\">" + head + ">";
    for (const auto& f : formulas) {
        out += "<formula>";
        formula(out, f);
        out += "</formula>";
    }
    out += body + "</cfRule></conditionalFormatting>";
    return true;
}

void SheetWriter::conditionalFormats(std::string& out) {
    int priority = 1;
    for (const CfRule& r : sheet_.cf)
        if (rule(out, r, priority)) ++priority;
}

void SheetWriter::validations(std::string& out) const {
    if (sheet_.validations.empty()) return;
    static constexpr std::array<std::u16string_view, 12> names = {
        u"type",       u"errorStyle",   u"imeMode",          u"operator",
        u"allowBlank", u"showDropDown", u"showInputMessage", u"showErrorMessage",
        u"errorTitle", u"error",        u"promptTitle",      u"prompt"};
    out += "<dataValidations count=\"";
    appendInt(out, int64_t(sheet_.validations.size()));
    out += "\">";
    for (const ValidationRecord& v : sheet_.validations) {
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
        for (std::size_t i = 0; i < v.rects.size(); ++i) {
            if (i) out += ' ';
            out += rectA1(v.rects[i]);
        }
        out += "\">";
        if (v.f1) {
            out += "<formula1>";
            formula(out, *v.f1);
            out += "</formula1>";
        }
        if (v.f2) {
            out += "<formula2>";
            formula(out, *v.f2);
            out += "</formula2>";
        }
        out += "</dataValidation>";
    }
    out += "</dataValidations>";
}

std::string relationship(std::size_t id, std::string_view type, std::string_view target,
                         bool external = false) {
    std::string out = "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"";
    out += RelNamespace;
    out += "/";
    out += type;
    out += "\" Target=\"";
    out += target;
    out += external ? "\" TargetMode=\"External\"/>" : "\"/>";
    return out;
}

void SheetWriter::notes(SheetParts& parts) {
    std::vector<const CommentRecord*> notes;
    for (const CommentRecord& c : sheet_.comments) notes.push_back(&c);
    std::stable_sort(notes.begin(), notes.end(), [](const auto* a, const auto* b) {
        return std::pair(a->r, a->c) < std::pair(b->r, b->c);
    });
    notes.erase(
        std::unique(notes.begin(), notes.end(),
                    [](const auto* a, const auto* b) { return a->r == b->r && a->c == b->c; }),
        notes.end());
    if (notes.empty()) return;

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

    const int32_t blocks = int32_t((notes.size() + 1023) / 1024);
    const int32_t base = ctx_.nextNoteBlock;
    ctx_.nextNoteBlock += blocks;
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
        const int64_t id = (base + int64_t(i / 1024)) * 1024 + int64_t(i % 1024) + 1;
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
    const std::string k = std::to_string(k_);
    rels_.push_back(relationship(rels_.size() + 1, "comments", "../comments" + k + ".xml"));
    rels_.push_back(
        relationship(rels_.size() + 1, "vmlDrawing", "../drawings/vmlDrawing" + k + ".vml"));
    legacyDrawingId_ = "rId" + std::to_string(rels_.size());
}

SheetParts SheetWriter::write() {
    SheetParts parts;
    zip_.open("xl/worksheets/sheet" + std::to_string(k_) + ".xml");
    std::string& out = zip_.text();
    out += XmlDeclaration;
    out += "<worksheet xmlns=\"";
    out += MainNamespace;
    out += "\" xmlns:r=\"";
    out += RelNamespace;
    out += "\">";
    if (const auto tab = sheet_.tabColor ? packageColor(*sheet_.tabColor) : std::nullopt)
        out += "<sheetPr><tabColor rgb=\"" + *tab + "\"/></sheetPr>";
    const auto used = sheet_.usedRect();
    out += "<dimension ref=\"" + (used ? rectA1(*used) : std::string("A1")) + "\"/>";
    sheetViews(out);
    out += "<sheetFormatPr";
    if (sheet_.cols.def() != 64)
        out += " defaultColWidth=\"" + columnWidth(sheet_.cols.def()) + "\"";
    out += " defaultRowHeight=\"" + rowHeight(sheet_.rows.def()) + "\"/>";
    columns(out);
    sheetData(out);
    if (sheet_.filter) out += "<autoFilter ref=\"" + rectA1(sheet_.filter->rect) + "\"/>";
    const std::vector<Rect> merges = cleanMerges(sheet_.merges);
    if (!merges.empty()) {
        out += "<mergeCells count=\"" + std::to_string(merges.size()) + "\">";
        for (const Rect& m : merges) out += "<mergeCell ref=\"" + rectA1(m) + "\"/>";
        out += "</mergeCells>";
    }
    conditionalFormats(out);
    validations(out);

    std::string links;
    std::size_t written = 0;
    for (const HyperlinkRecord& h : sheet_.hyperlinks) {
        if (written == 65530) break;
        if (!h.target && !h.location) continue;
        ++written;
        links += "<hyperlink ref=\"" + rectA1(h.rect) + "\"";
        if (h.target) {
            std::string target;
            appendEscaped(target, *h.target, Escape::Attr);
            rels_.push_back(relationship(rels_.size() + 1, "hyperlink", target, true));
            links += " r:id=\"rId" + std::to_string(rels_.size()) + "\"";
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
    out +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/>";
    notes(parts);
    if (!legacyDrawingId_.empty()) out += "<legacyDrawing r:id=\"" + legacyDrawingId_ + "\"/>";
    out += "</worksheet>";
    zip_.close();
    if (!rels_.empty()) {
        parts.rels = std::string(XmlDeclaration) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
        for (const std::string& r : rels_) parts.rels += r;
        parts.rels += "</Relationships>";
    }
    return parts;
}

}  // namespace

SheetParts writeWorksheet(WriteContext& ctx, const Sheet& sheet, int k, ZipWriter& zip) {
    return SheetWriter(ctx, sheet, k, zip).write();
}

}  // namespace cellora
