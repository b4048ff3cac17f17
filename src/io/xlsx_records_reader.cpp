// The sheet records of an .xlsx worksheet that are not cells: conditional formats,
// hyperlinks, notes (from the comments part the sheet's relationships name) and validations.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/coerce.h"
#include "formula/rewrite.h"
#include "io/xlsx_common.h"
#include "io/xlsx_read_parts.h"

namespace cellora {

namespace {

// Treats only the exact strings "1" and "true" as set; a missing attribute (null pointer), "0",
// "TRUE" or any other text counts as false.
bool truthy(const std::string* v) {
    return v && (*v == "1" || *v == "true");
}

// Splits a space-separated reference list into rectangles, skipping runs of whitespace. Tokens
// that parseRangeText rejects are dropped without error, so "A1:B2 junk C3" yields two rectangles
// and an all-blank list yields none.
std::vector<Rect> readAreas(std::string_view sqref) {
    std::vector<Rect> out;
    std::size_t i = 0;
    while (i < sqref.size()) {
        while (i < sqref.size() && std::isspace(static_cast<unsigned char>(sqref[i]))) ++i;
        std::size_t j = i;
        while (j < sqref.size() && !std::isspace(static_cast<unsigned char>(sqref[j]))) ++j;
        if (j > i)
            if (auto rect = parseRangeText(fromUtf8(sqref.substr(i, j - i)))) out.push_back(*rect);
        i = j;
    }
    return out;
}

// The folder of a part, for resolving relative targets.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Joins a relationship target onto its part's folder and collapses "." and ".." segments. For
// example, folder "xl/worksheets/" with target "../comments1.xml" gives "xl/comments1.xml". A
// target starting with '/' ignores the folder, and a ".." with nothing left to remove is dropped.
std::string resolveTarget(const std::string& folder, const std::string& target) {
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        std::size_t i = 0;
        // The loop uses <= so the segment after the last slash is also visited; empty segments
        // from doubled or trailing slashes are skipped below.
        while (i <= path.size()) {
            std::size_t j = path.find('/', i);
            if (j == std::string_view::npos) j = path.size();
            const std::string_view seg = path.substr(i, j - i);
            if (seg == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!seg.empty() && seg != ".") {
                parts.emplace_back(seg);
            }
            i = j + 1;
        }
    };
    if (!target.starts_with('/')) push(folder);
    push(target);
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// Decides whether a cellIs bound can be stored as a literal rather than a formula. Empty,
// double-quoted, TRUE/FALSE and fully parsed finite numbers such as "5" or "1e3" stay literal.
// Anything else, including "A1", text with characters beyond ASCII, or a number with trailing
// characters, returns false so the caller prefixes "=".
bool isPlainBound(std::u16string_view v) {
    if (v.empty()) return true;
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') return true;
    if (equalsIgnoreCase(v, u"TRUE") || equalsIgnoreCase(v, u"FALSE")) return true;
    std::string ascii;
    for (char16_t c : v) {
        if (c > 0x7F) return false;
        ascii += static_cast<char>(c);
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), d);
    return ec == std::errc() && end == ascii.data() + ascii.size() && std::isfinite(d);
}

// Holds one cfRule with its owning conditionalFormatting node so rules from every block can be
// sorted together by priority. The pointers point into the formats vector and are valid only while
// it lives.
struct PendingRule {
    const XmlNode* rule;
    const XmlNode* parent;
    double priority;
};

void readConditionalFormats(const SheetContext& ctx, Sheet& sheet,
                            const std::vector<XmlNode>& formats) {
    std::vector<PendingRule> rules;
    for (const XmlNode& cf : formats) {
        for (const XmlNode* rule : cf.childrenNamed("cfRule")) {
            // A missing, non-numeric or infinite priority becomes INFINITY, which sorts such rules
            // after all numbered ones.
            double p = INFINITY;
            const std::string ps = rule->attrOr("priority");
            double parsed = 0;
            const auto [end, ec] = std::from_chars(ps.data(), ps.data() + ps.size(), parsed);
            if (ec == std::errc() && end == ps.data() + ps.size() && std::isfinite(parsed))
                p = parsed;
            rules.push_back({rule, &cf, p});
        }
    }
    // Stable sort keeps document order among equal priorities, so the resulting sheet.cf order is
    // the evaluation order.
    std::stable_sort(rules.begin(), rules.end(), [](const PendingRule& a, const PendingRule& b) {
        return a.priority < b.priority;
    });
    static const std::map<std::string, std::u16string, std::less<>> cellOps = {
        {"greaterThan", u">"},
        {"lessThan", u"<"},
        {"greaterThanOrEqual", u">="},
        {"lessThanOrEqual", u"<="},
        {"equal", u"="},
        {"notEqual", u"<>"},
        {"between", u"between"},
        {"notBetween", u"notbetween"}};
    static const std::map<std::string, std::u16string, std::less<>> textOps = {
        {"containsText", u"contains"},
        {"notContainsText", u"notcontains"},
        {"beginsWith", u"begins"},
        {"endsWith", u"ends"}};
    // Each rule is expanded into one CfRule per area of its sqref, each with a fresh id. A rule
    // whose sqref yields no areas is dropped.
    for (const PendingRule& p : rules) {
        const XmlNode& x = *p.rule;
        const std::vector<Rect> areas = readAreas(p.parent->attrOr("sqref"));
        if (areas.empty()) continue;
        const std::string type = x.attrOr("type");
        for (const Rect& area : areas) {
            CfRule r;
            r.rect = area;
            r.type = u"cell";
            if (const std::string* dxf = x.attr("dxfId")) {
                // Starts at -1 so a dxfId that fails to parse, is negative or is past the end of
                // the dxfs table leaves the rule without a style.
                long i = -1;
                std::from_chars(dxf->data(), dxf->data() + dxf->size(), i);
                if (i >= 0 && static_cast<std::size_t>(i) < ctx.styles.dxfs.size())
                    r.style = ctx.styles.dxfs[i];
            }
            if (truthy(x.attr("stopIfTrue"))) r.stop = true;
            std::vector<std::u16string> formulas;
            // Formulas are written for the first area's top-left, so each later area shifts them
            // by its offset. With sqref "A1:B2 D5:E6", the second area's formulas move by 4 rows
            // and 3 columns.
            for (const XmlNode* f : x.childrenNamed("formula"))
                formulas.push_back(relocateFormula(stripFutureFunctionPrefixes(f->text),
                                                   area.r1 - areas[0].r1, area.c1 - areas[0].c1));
            if (type == "cellIs") {
                auto op = cellOps.find(x.attrOr("operator"));
                // An unknown or missing operator falls back to ">".
                r.op = op == cellOps.end() ? u">" : op->second;
                auto bound = [&](std::size_t i) -> std::optional<std::u16string> {
                    if (i >= formulas.size()) return std::nullopt;
                    const std::u16string t(trim(formulas[i]));
                    // Non-literal bounds get a leading "=" so later code can tell a formula from a
                    // value. The writer's boundFormula strips that "=" again. A missing second
                    // formula leaves v2 empty.
                    return isPlainBound(t) ? t : u"=" + t;
                };
                r.v1 = bound(0);
                r.v2 = bound(1);
            } else if (type == "expression") {
                r.type = u"formula";
                if (!formulas.empty()) r.v1 = formulas[0];
            } else if (auto op = textOps.find(type); op != textOps.end()) {
                r.type = u"text";
                r.op = op->second;
                // Text rules take their operand from the text attribute; any formula children are
                // ignored.
                r.v1 = fromUtf8(x.attrOr("text"));
            } else if (type == "top10") {
                r.type = truthy(x.attr("bottom")) ? u"bottom" : u"top";
                long n = 0;
                const std::string rank = x.attrOr("rank");
                std::from_chars(rank.data(), rank.data() + rank.size(), n);
                // A missing, zero or negative rank becomes 10.
                r.n = n <= 0 ? 10 : double(n);
                if (truthy(x.attr("percent"))) r.percent = true;
            } else if (type == "aboveAverage") {
                const std::string above = x.attrOr("aboveAverage");
                // Only an explicit "0" or "false" makes the rule "below"; a missing attribute
                // means above.
                r.type = above == "0" || above == "false" ? u"below" : u"above";
                if (truthy(x.attr("equalAverage"))) r.equal = true;
                long sd = 0;
                const std::string sds = x.attrOr("stdDev");
                const auto [end, ec] = std::from_chars(sds.data(), sds.data() + sds.size(), sd);
                // stdDev is kept only when it is a whole number from 1 to 999; otherwise the rule
                // compares against the plain average.
                if (ec == std::errc() && end == sds.data() + sds.size() && sd > 0 && sd < 1000)
                    r.stdDev = int32_t(sd);
            } else if (type == "duplicateValues") {
                r.type = u"dup";
            } else if (type == "uniqueValues") {
                r.type = u"unique";
            } else if (type == "colorScale") {
                r.type = u"scale";
                std::vector<std::u16string> colors;
                if (const XmlNode* scale = x.child("colorScale"))
                    for (const XmlNode* c : scale->childrenNamed("color"))
                        colors.push_back(resolveColor(c, ctx.theme).value_or(u"#ffffff"));
                // A scale with fewer than two colors is dropped for this area before an id is
                // taken. Unresolvable colors count as white rather than being skipped.
                if (colors.size() < 2) continue;
                r.colors = std::move(colors);
            } else if (type == "dataBar") {
                r.type = u"bar";
                const XmlNode* bar = x.child("dataBar");
                r.barColor = resolveColor(bar ? bar->child("color") : nullptr, ctx.theme)
                                 .value_or(u"#638ec6");
            } else if (!formulas.empty()) {
                r.type = u"formula";
                r.v1 = formulas[0];
            } else {
                continue;
            }
            // An id is taken only for records that are actually stored, so skipped rules consume
            // none.
            r.id = ctx.wb.takeRuleId();
            sheet.cf.push_back(std::move(r));
        }
    }
}

void readNotes(const SheetContext& ctx, Sheet& sheet, const std::string& partPath,
               const XmlNode& rels) {
    for (const XmlNode* rel : rels.childrenNamed("Relationship")) {
        // Only the first relationship whose type ends in "/comments" is read; the function returns
        // after it whether or not its part exists or has a comment list.
        if (!rel->attrOr("Type").ends_with("/comments")) continue;
        const auto text =
            ctx.package.text(resolveTarget(folderOf(partPath), rel->attrOr("Target")));
        if (!text) return;
        const XmlNode root = parseXml(*text);
        std::vector<std::u16string> authors;
        if (const XmlNode* list = root.child("authors"))
            for (const XmlNode* a : list->childrenNamed("author"))
                authors.push_back(fromUtf8(a->text));
        const XmlNode* list = root.child("commentList");
        if (!list) return;
        for (const XmlNode* c : list->childrenNamed("comment")) {
            const auto cell = parseCellText(fromUtf8(c->attrOr("ref")));
            const XmlNode* body = c->child("text");
            // Comments with an unparseable ref or no text body are skipped. An authorId that is
            // missing parses as 0, and one out of range or unparseable gives an empty author name.
            if (!cell || !body) continue;
            long author = 0;
            const std::string as = c->attrOr("authorId", "0");
            std::from_chars(as.data(), as.data() + as.size(), author);
            sheet.comments.push_back(CommentRecord{
                cell->r, cell->c,
                author >= 0 && static_cast<std::size_t>(author) < authors.size() ? authors[author]
                                                                                 : u"",
                richText(*body)});
        }
        return;
    }
}

}  // namespace

// Maps each relationship Id to its raw, unresolved Target. A missing part gives an empty map, and
// emplace keeps the first of duplicate Ids.
std::map<std::string, std::string> readRelationships(const XlsxPackage& package,
                                                     std::string_view relsPath) {
    std::map<std::string, std::string> out;
    const auto text = package.text(relsPath);
    if (!text) return out;
    const XmlNode root = parseXml(*text);
    for (const XmlNode* rel : root.childrenNamed("Relationship"))
        out.emplace(rel->attrOr("Id"), rel->attrOr("Target"));
    return out;
}

void readSheetRecords(const SheetContext& ctx, Sheet& sheet, const std::string& partPath,
                      const SheetSections& sections) {
    readConditionalFormats(ctx, sheet, sections.conditionalFormats);

    const std::size_t slash = partPath.rfind('/');
    // Derives the sheet's relationships path. For example, "xl/worksheets/sheet1.xml" gives
    // "xl/worksheets/_rels/sheet1.xml.rels".
    const std::string relsPath =
        folderOf(partPath) + "_rels/" +
        (slash == std::string::npos ? partPath : partPath.substr(slash + 1)) + ".rels";
    const auto relsText = ctx.package.text(relsPath);
    // Without a relationships part, an empty node is used, so no hyperlink targets resolve and
    // readNotes finds no comments relationship.
    const XmlNode rels = relsText ? parseXml(*relsText) : XmlNode{};
    std::map<std::string, std::string> targets;
    for (const XmlNode* rel : rels.childrenNamed("Relationship"))
        targets.emplace(rel->attrOr("Id"), rel->attrOr("Target"));

    if (sections.hyperlinks) {
        for (const XmlNode* h : sections.hyperlinks->childrenNamed("hyperlink")) {
            const auto rect = parseRangeText(fromUtf8(h->attrOr("ref")));
            if (!rect) continue;
            HyperlinkRecord link{*rect, {}, {}, {}, {}};
            // The namespaced r:id is preferred; an unqualified id is the fallback. An id with no
            // matching relationship leaves the target empty.
            const std::string* id = h->attr(XmlNs::Relationships, "id");
            if (!id) id = h->attr("id");
            if (id)
                if (auto t = targets.find(*id); t != targets.end())
                    link.target = fromUtf8(t->second);
            if (const std::string* v = h->attr("location")) link.location = fromUtf8(*v);
            // A link with neither an external target nor an in-workbook location carries nothing
            // to follow and is dropped.
            if (!link.target && !link.location) continue;
            if (const std::string* v = h->attr("display")) link.display = fromUtf8(*v);
            if (const std::string* v = h->attr("tooltip")) link.tooltip = fromUtf8(*v);
            sheet.hyperlinks.push_back(std::move(link));
        }
    }

    readNotes(ctx, sheet, partPath, rels);

    if (sections.validations) {
        // Only these twelve attributes are copied, keyed by name. writeValidations emits the same
        // list in the same order, so other attributes do not survive a round trip.
        static constexpr std::array<const char*, 12> names = {
            "type",       "errorStyle",   "imeMode",          "operator",
            "allowBlank", "showDropDown", "showInputMessage", "showErrorMessage",
            "errorTitle", "error",        "promptTitle",      "prompt"};
        for (const XmlNode* dv : sections.validations->childrenNamed("dataValidation")) {
            ValidationRecord rec;
            rec.rects = readAreas(dv->attrOr("sqref"));
            if (rec.rects.empty()) continue;
            for (const char* name : names)
                if (const std::string* v = dv->attr(name))
                    rec.attrs[asciiToU16(name)] = fromUtf8(*v);
            // Validation formulas are stored as raw text, with no relocation or prefix stripping,
            // unlike conditional-format formulas.
            if (const XmlNode* f = dv->child("formula1")) rec.f1 = fromUtf8(f->text);
            if (const XmlNode* f = dv->child("formula2")) rec.f2 = fromUtf8(f->text);
            sheet.validations.push_back(std::move(rec));
        }
    }
}

}  // namespace cellora
