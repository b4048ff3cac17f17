// The package level of a written .xlsx: the fixed list of parts, the workbook part with its
// defined names, relationships and content types. Sheets are written first, so that styles,
// shared strings and differential formats are collected on the way.

#include "io/xlsx_writer.h"

#include <array>
#include <cctype>
#include <set>

#include "formula/tokenizer.h"
#include "io/xlsx_write_parts.h"
#include "io/zip/zip_writer.h"

namespace cellora {

namespace {

// Functions that stored formulas carry with an "_xlfn." prefix. isFutureFunction matches them
// without regard to case, so "xlookup" counts as well.
constexpr std::array<std::u16string_view, 16> FutureFunctions = {
    u"IFS",  u"CONCAT", u"TEXTJOIN",    u"MAXIFS", u"MINIFS",  u"SWITCH",  u"XLOOKUP", u"XMATCH",
    u"IFNA", u"DAYS",   u"NUMBERVALUE", u"XOR",    u"STDEV.S", u"STDEV.P", u"VAR.S",   u"VAR.P"};

// Shared head of the content types. Each override, and the vmlDrawing default, appends only its
// tail.
constexpr std::string_view ContentTypeBase = "application/vnd.openxmlformats-officedocument.";

bool isFutureFunction(std::u16string_view name) {
    // A linear pass over the 16 entries. needsRewrite calls it once for every '(' it finds, and
    // xlsxFormulaText once for every Func token.
    for (std::u16string_view f : FutureFunctions)
        if (equalsIgnoreCase(name, f)) return true;
    return false;
}

// Most formulas need no rewriting; telling so without tokenizing keeps a big save fast.
bool needsRewrite(std::u16string_view text, const XlsxNameMap& names) {
    // A non-empty map sends every formula to the tokenizer. A renamed name can stand anywhere in
    // the text, and only Name tokens say where.
    if (!names.empty()) return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Any ';' sends the formula to the tokenizer. Over-matching costs only time, because the
        // rewrite copies every token it does not change as written.
        if (text[i] == u';') return true;
        if (text[i] != u'(') continue;
        std::size_t start = i;
        // Walks back over the identifier in front of the '(': ASCII letters and digits, '.' and
        // '_'. In "=1+stdev.s(A1:A3)" start stops at 's', giving "stdev.s", which matches.
        while (start > 0) {
            const char16_t c = text[start - 1];
            // The c < 0x80 test comes first so that std::isalnum is never handed a value outside
            // the unsigned char range.
            if (!(c == u'.' || c == u'_' || (c < 0x80 && std::isalnum(static_cast<int>(c))))) break;
            --start;
        }
        // start < i skips a bare "(" that has no identifier in front of it.
        if (start < i && isFutureFunction(text.substr(start, i - start))) return true;
    }
    return false;
}

bool isNameChar(char16_t c) {
    // Characters a replacement name keeps: ASCII letters and digits, '_', '.', and any non-ASCII
    // character except U+FFFD. xlsxNameMap turns every other character into '_'.
    return c == u'_' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || (c >= 0x80 && c != 0xFFFD);
}

// Sheet k gets sheetId k and r:id "rIdk". This matches writeXlsx, which puts the worksheets first
// in workbookRels, so rId1..rIdn resolve to sheet1.xml..sheetn.xml.
std::string workbookPart(const Workbook& wb, const XlsxNameMap& names) {
    std::string out(XmlDeclaration);
    out += "<workbook xmlns=\"";
    out += MainNamespace;
    out += "\" xmlns:r=\"";
    out += RelNamespace;
    out += "\"><bookViews><workbookView/></bookViews><sheets>";
    int k = 1;
    for (const Sheet* s : wb.sheets()) {
        out += "<sheet name=\"";
        appendEscaped(out, s->name, Escape::Attr);
        out += "\" sheetId=\"" + std::to_string(k) + "\" r:id=\"rId" + std::to_string(k) + "\"/>";
        ++k;
    }
    out += "</sheets>";
    std::string defined;
    for (const NameRecord& n : wb.names()) {
        // -1 marks a workbook-wide name. A scoped name whose sheet is gone, or has no index, is
        // left out rather than written as a global name.
        int32_t local = -1;
        if (n.scope) {
            const Sheet* sheet = wb.sheetById(*n.scope);
            local = sheet ? wb.sheetIndex(sheet) : -1;
            if (local < 0) continue;
        }
        // The map keys are lower-cased, so the lookup is too. A name with no entry is written as
        // it stands.
        const auto mapped = names.find(toLower(n.name));
        defined += "<definedName name=\"";
        appendEscaped(defined, mapped == names.end() ? n.name : mapped->second, Escape::Attr);
        defined += '"';
        if (local >= 0) defined += " localSheetId=\"" + std::to_string(local) + "\"";
        defined += '>';
        // The refers-to text goes through the same rewrite, so a reference to a renamed name
        // follows the rename.
        appendEscaped(defined, xlsxFormulaText(n.refers, names), Escape::Text);
        defined += "</definedName>";
    }
    // No empty definedNames element: it is written only when at least one name survived.
    if (!defined.empty()) out += "<definedNames>" + defined + "</definedNames>";
    out += "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";
    return out;
}

std::string relationships(const std::vector<std::pair<std::string, std::string>>& rels) {
    std::string out(XmlDeclaration);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    // Ids follow vector order from rId1. Each Type is RelNamespace, a '/', and the short type
    // name.
    for (const auto& [type, target] : rels) {
        out += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" +
               std::string(RelNamespace) + "/" + type + "\" Target=\"" + target + "\"/>";
    }
    out += "</Relationships>";
    return out;
}

}  // namespace

std::u16string xlsxFormulaText(std::u16string_view formula, const XlsxNameMap& names) {
    // Fast path: "=SUM(A1,2)" with an empty map has no ';' and no listed function, so it is
    // returned as a copy without tokenizing.
    if (!needsRewrite(formula, names)) return std::u16string(formula);
    std::u16string out;
    // The extra 8 leaves room for one "_xlfn." prefix without a reallocation.
    out.reserve(formula.size() + 8);
    for (const FormulaToken& t : tokenizeFormula(formula)) {
        const std::u16string_view written = formula.substr(t.start, t.end - t.start);
        if (t.kind == TokenKind::Comma) {
            out += u',';
        } else if (t.kind == TokenKind::Func && isFutureFunction(written)) {
            out += u"_xlfn.";
            out += written;
        } else if (t.kind == TokenKind::Name) {
            auto it = names.find(toLower(written));
            out += it == names.end() ? std::u16string(written) : it->second;
        } else {
            out += written;
        }
    }
    return out;
}

// The replacement for "my name" is "_my name" with the space turned to '_', giving "_my_name". If
// that name already exists, the loop goes on to "_my_name_2", then "_my_name_3", and so on.
XlsxNameMap xlsxNameMap(const Workbook& wb) {
    XlsxNameMap out;
    std::set<std::u16string> taken;
    const std::vector<NameRecord> all = wb.names();
    // taken starts with every existing name. A replacement can therefore clash neither with a name
    // kept as it is nor with one handed out earlier.
    for (const NameRecord& n : all) taken.insert(toLower(n.name));
    for (const NameRecord& n : all) {
        // Valid names keep their spelling. A second record with the same lower-cased name, such as
        // one in another scope, shares the first record's replacement.
        if (isValidDefinedName(n.name) || out.contains(toLower(n.name))) continue;
        std::u16string base = u"_";
        for (char16_t c : n.name) base += isNameChar(c) ? c : u'_';
        // The cut leaves room for the "_k" suffix added below.
        if (base.size() > 240) base.resize(240);
        std::u16string candidate = base;
        for (int k = 2; taken.contains(toLower(candidate)); ++k)
            candidate = base + u"_" + asciiToU16(std::to_string(k));
        taken.insert(toLower(candidate));
        out.emplace(toLower(n.name), candidate);
    }
    return out;
}

std::string writeXlsx(const Workbook& wb) {
    // The map is built once. The workbook part and every sheet get it, through ctx, so the renamed
    // names agree everywhere.
    const XlsxNameMap names = xlsxNameMap(wb);
    StyleCollector styles(wb);
    SharedStrings strings;
    WriteContext ctx{wb, styles, strings, names};
    const std::size_t n = wb.sheets().size();

    bool anyNotes = false;
    std::string overrides;
    auto override = [&](const std::string& part, std::string_view type) {
        overrides += "<Override PartName=\"" + part + "\" ContentType=\"" +
                     std::string(ContentTypeBase) + std::string(type) + "\"/>";
    };
    override("/xl/workbook.xml", "spreadsheetml.sheet.main+xml");
    for (std::size_t i = 1; i <= n; ++i)
        override("/xl/worksheets/sheet" + std::to_string(i) + ".xml",
                 "spreadsheetml.worksheet+xml");
    for (std::size_t i = 1; i <= n; ++i) {
        // A sheet with notes is written with its comments part (see writeWorksheet).
        if (wb.sheets()[i - 1]->comments.empty()) continue;
        anyNotes = true;
        // Comments parts are numbered by sheet position, not by how many sheets have notes. This
        // matches the "xl/comments" + k names written at the end.
        override("/xl/comments" + std::to_string(i) + ".xml", "spreadsheetml.comments+xml");
    }
    override("/xl/styles.xml", "spreadsheetml.styles+xml");
    override("/xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml");
    std::string types(XmlDeclaration);
    types +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // The vml default is written only when some sheet has notes, since only those sheets get a
    // vmlDrawing part.
    if (anyNotes)
        types += "<Default Extension=\"vml\" ContentType=\"" + std::string(ContentTypeBase) +
                 "vmlDrawing\"/>";
    types += overrides + "</Types>";

    std::vector<std::pair<std::string, std::string>> workbookRels;
    for (std::size_t i = 1; i <= n; ++i)
        workbookRels.emplace_back("worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    // Styles become rId n+1 and shared strings rId n+2, after the worksheet ids that workbookPart
    // refers to.
    workbookRels.emplace_back("styles", "styles.xml");
    workbookRels.emplace_back("sharedStrings", "sharedStrings.xml");

    // Sheets go in before styles and shared strings, which are collected while they are
    // written.
    ZipWriter zip(6);
    zip.add("[Content_Types].xml", types);
    zip.add("_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}}));
    zip.add("xl/workbook.xml", workbookPart(wb, names));
    zip.add("xl/_rels/workbook.xml.rels", relationships(workbookRels));
    std::vector<SheetParts> sheets;
    sheets.reserve(n);
    for (std::size_t i = 1; i <= n; ++i)
        sheets.push_back(writeWorksheet(ctx, *wb.sheets()[i - 1], static_cast<int>(i), zip));
    // Written only once every sheet has been through, so the part holds each style the sheets
    // collected.
    zip.add("xl/styles.xml", styles.part());
    zip.add("xl/sharedStrings.xml", strings.part());
    for (std::size_t i = 1; i <= n; ++i) {
        const SheetParts& p = sheets[i - 1];
        const std::string k = std::to_string(i);
        // The relationships, comments and drawings each sheet returned are added last. A sheet
        // with comments always gets its vml part with the same number.
        if (!p.rels.empty()) zip.add("xl/worksheets/_rels/sheet" + k + ".xml.rels", p.rels);
        if (!p.comments.empty()) {
            zip.add("xl/comments" + k + ".xml", p.comments);
            zip.add("xl/drawings/vmlDrawing" + k + ".vml", p.vml);
        }
    }
    return zip.finish();
}

}  // namespace cellora
