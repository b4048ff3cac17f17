// The workbook level of an .xlsx package: the parts list, shared strings, sheets, the date
// system and defined names. Worksheets, styles and sheet records live in their own files.
//
// The package's own relationship part is not consulted: "xl/workbook.xml" is the workbook.
// Sheet visibility and the active tab are ignored; every sheet is shown and the first opens.
// A sheet the workbook lists must be there: a workbook whose sheet relationship or part is
// missing is refused rather than opened without it. A workbook listing no sheet opens with an
// empty "Sheet1".

#include "io/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "formula/sheet_formulas.h"
#include "io/xlsx_common.h"
#include "io/xlsx_read_parts.h"
#include "io/zip/zip_reader.h"

namespace cellora {

namespace {

using Event = XmlScanner::Event;

// Streamed: a part of a million strings should not become a tree of two million nodes.
std::vector<Text> readSharedStrings(XmlScanner& sc) {
    std::vector<Text> out;
    std::string buf;
    int siDepth = -1, runDepth = -1, phoneticDepth = -1, textDepth = -1;
    for (;;) {
        const Event e = sc.next();
        if (e == Event::Eof) break;
        if (e == Event::Start) {
            if (!readsElementsOf(sc.ns())) continue;
            const std::string_view name = sc.name();
            const int d = sc.depth();
            if (name == "si" && siDepth < 0) {
                siDepth = d;
                buf.clear();
            } else if (siDepth < 0 || phoneticDepth >= 0) {
                continue;
            } else if (name == "rPh") {
                phoneticDepth = d;
            } else if (name == "r" && d == siDepth + 1) {
                runDepth = d;
            } else if (name == "t" && (d == siDepth + 1 || (runDepth >= 0 && d == runDepth + 1))) {
                textDepth = d;
            }
        } else if (e == Event::End) {
            const int d = sc.depth() + 1;  // the depth of the element that closed
            if (d == textDepth) textDepth = -1;
            if (d == runDepth) runDepth = -1;
            if (d == phoneticDepth) phoneticDepth = -1;
            if (d == siDepth) {
                siDepth = -1;
                out.emplace_back(decodeXlsxEscapes(fromUtf8(buf)));
            }
        } else if (e == Event::Text && textDepth >= 0 && sc.depth() == textDepth) {
            sc.appendText(buf);
        }
    }
    return out;
}

std::string sheetPartPath(std::string target) {
    if (target.starts_with('/')) return target.substr(1);
    if (target.starts_with("xl/")) return target;
    return "xl/" + target;
}

void readDefinedNames(Workbook& wb, const XmlNode& workbook) {
    const XmlNode* list = workbook.child("definedNames");
    if (!list) return;
    std::set<std::u16string> seen;
    for (const XmlNode* dn : list->childrenNamed("definedName")) {
        const std::u16string name = fromUtf8(dn->attrOr("name"));
        if (name.empty() || name.starts_with(u"_xlnm") || dn->attrOr("hidden") == "1") continue;
        std::optional<int32_t> scope;
        if (const std::string* local = dn->attr("localSheetId")) {
            long idx = -1;
            std::from_chars(local->data(), local->data() + local->size(), idx);
            if (idx < 0 || static_cast<std::size_t>(idx) >= wb.sheets().size()) continue;
            scope = wb.sheets()[idx]->id;
        }
        const std::u16string key = nameKey(toLower(name), scope);
        if (!seen.insert(key).second) continue;
        std::u16string refers = stripFutureFunctionPrefixes(dn->text);
        if (refers.starts_with(u'=')) refers.erase(0, 1);
        wb.setName(name, refers, scope);
    }
}

}  // namespace

std::unique_ptr<Workbook> readXlsx(std::string_view bytes) {
    ZipArchive archive = readZip(bytes, isStreamedXlsxPart);
    XlsxPackage package{std::move(archive.parts), std::move(archive.streams)};
    const auto workbookText = package.text("xl/workbook.xml");
    if (!workbookText)
        throw std::runtime_error("Not a valid .xlsx file (xl/workbook.xml is missing).");
    const XmlNode workbook = parseXml(*workbookText);
    const std::map<std::string, std::string> rels =
        readRelationships(package, "xl/_rels/workbook.xml.rels");
    const ThemeColors theme = readTheme(package);

    std::optional<std::vector<Text>> sharedStrings;
    if (package.has("xl/sharedStrings.xml")) {
        XmlScanner sc = package.scan("xl/sharedStrings.xml", XlsxStreamElementLimit);
        sharedStrings = readSharedStrings(sc);
    }

    auto wb = std::make_unique<Workbook>();
    // The new workbook comes with a sheet; the file's first sheet takes it over.
    Sheet* spare = wb->sheets().front();
    XlsxStyles styles;
    if (const auto text = package.text("xl/styles.xml"))
        styles = readStyles(parseXml(*text), *wb, theme);

    std::vector<std::pair<Sheet*, std::string>> queued;
    // The names taken so far, folded: asking the growing sheet list for each would take time
    // growing with the square of the sheets.
    std::unordered_set<std::u16string> taken;
    if (const XmlNode* sheets = workbook.child("sheets")) {
        for (const XmlNode* s : sheets->childrenNamed("sheet")) {
            const std::string* id = s->attr(XmlNs::Relationships, "id");
            if (!id) id = s->attr("id");
            std::string path;
            if (id)
                if (auto t = rels.find(*id); t != rels.end()) path = sheetPartPath(t->second);
            std::u16string name = fromUtf8(s->attrOr("name"));
            if (name.empty()) name = u"Sheet";
            Sheet* sheet;
            if (spare) {
                sheet = spare;
                sheet->name = name;
                spare = nullptr;
            } else {
                if (taken.count(toLower(name))) {
                    name = Workbook::firstFreeSheetName(
                        sanitizeSheetName(name),
                        [&](std::u16string_view n) { return taken.count(toLower(n)) > 0; });
                }
                sheet = &wb->addSheet(name);
            }
            taken.insert(toLower(sheet->name));
            // Opening without a sheet the workbook names would lose its data without a word.
            if (path.empty() || !package.has(path))
                throw std::runtime_error("The .xlsx file lists worksheets Cellora cannot find.");
            queued.emplace_back(sheet, path);
        }
    }

    bool date1904 = false;
    if (const XmlNode* pr = workbook.child("workbookPr")) {
        const std::string v = pr->attrOr("date1904");
        date1904 = v == "1" || v == "true";
    }
    ParseAhead parseAhead;
    uint64_t cellText = 0, formulaText = 0;
    const SheetContext ctx{
        package,     *wb,      styles,      sharedStrings ? &*sharedStrings : nullptr,
        theme,       date1904, &parseAhead, &cellText,
        &formulaText};
    // Two listed sheets may name one part; it is let go after the last of them.
    std::map<std::string_view, std::size_t> readsLeft;
    for (const auto& q : queued) ++readsLeft[q.second];
    for (const auto& [sheet, path] : queued) {
        readWorksheet(ctx, *sheet, path);
        // The part's memory goes back to the heap for what the load builds next.
        if (--readsLeft[path] == 0) package.parts.erase(path);
    }
    parseAhead.finish();

    readDefinedNames(*wb, workbook);
    normalizeSheetNames(*wb);
    wb->bumpDataVersion();
    wb->rebuildDeps();
    wb->recalcAll();
    wb->clearHistory();
    return wb;
}

}  // namespace cellora
