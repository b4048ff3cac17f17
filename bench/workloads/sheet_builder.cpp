/*
 * Builds an .xlsx package and a CSV text for one sheet in a single pass. Each cell call goes
 * through open, which appends the row and cell start to sheet_ and a separator to csv_; the call
 * then writes the value to both. Text cells are interned into a shared-string table in order of
 * first use. xlsx() closes any pending row, wraps sheet_ in worksheet XML, builds the shared
 * strings, styles and fixed package parts, and adds them to a ZipPackage. After xlsx() and csv(),
 * the builder is spent.
 */
#include "sheet_builder.h"

#include <charconv>
#include <utility>

#include "zip_package.h"

namespace cellora::workloads {

namespace {

void appendNumber(std::string& out, double value) {
    char buf[32];
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // double. The sheet and the CSV both use it, so their numbers have identical text.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void appendInt(std::string& out, int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Only &, <, > and " are replaced. This is enough for text inside elements and inside
// double-quoted attributes such as formatCode.
void appendEscaped(std::string& out, std::string_view s) {
    for (char ch : s) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
}

constexpr std::string_view XmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view RelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view DocRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string contentTypes() {
    constexpr std::string_view Ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string out(XmlHead);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    out +=
        "<Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/>";
    out += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // These part names must match the paths xlsx() adds to the zip, and the worksheet path must
    // match workbookRels.
    const std::pair<std::string_view, std::string_view> parts[] = {
        {"/xl/workbook.xml", "sheet.main+xml"},
        {"/xl/worksheets/sheet1.xml", "worksheet+xml"},
        {"/xl/styles.xml", "styles+xml"},
        {"/xl/sharedStrings.xml", "sharedStrings+xml"},
    };
    for (const auto& [name, type] : parts) {
        out += "<Override PartName=\"";
        out += name;
        out += "\" ContentType=\"";
        out += Ml;
        out += type;
        out += "\"/>";
    }
    out += "</Types>";
    return out;
}

std::string packageRels() {
    std::string out(XmlHead);
    out += "<Relationships xmlns=\"" + std::string(RelNs) + "\">";
    out += "<Relationship Id=\"rId1\" Type=\"" + std::string(DocRel) +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>";
    out += "</Relationships>";
    return out;
}

std::string workbookPart() {
    std::string out(XmlHead);
    out +=
        "<workbook xmlns=\"" + std::string(MainNs) + "\" xmlns:r=\"" + std::string(DocRel) + "\">";
    // r:id="rId1" refers to the first entry of workbookRels, so the worksheet must stay first in
    // that list.
    out += "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    return out;
}

std::string workbookRels() {
    std::string out(XmlHead);
    out += "<Relationships xmlns=\"" + std::string(RelNs) + "\">";
    const std::pair<std::string_view, std::string_view> rels[] = {
        {"worksheet", "worksheets/sheet1.xml"},
        {"styles", "styles.xml"},
        {"sharedStrings", "sharedStrings.xml"},
    };
    // Ids are numbered by position, giving the worksheet rId1, styles rId2 and shared strings
    // rId3.
    int id = 1;
    for (const auto& [type, target] : rels) {
        out += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" +
               std::string(DocRel) + "/" + std::string(type) + "\" Target=\"" +
               std::string(target) + "\"/>";
    }
    out += "</Relationships>";
    return out;
}

std::string stylesPart(const std::vector<NumberFormat>& formats) {
    std::string out(XmlHead);
    out += "<styleSheet xmlns=\"" + std::string(MainNs) + "\">";
    std::string custom;
    int customCount = 0;
    for (const auto& f : formats) {
        // Built-in ids need no numFmt entry; only formats with a code of their own are declared,
        // and the numFmts element is left out when there are none.
        if (f.code.empty()) continue;
        custom += "<numFmt numFmtId=\"" + std::to_string(f.id) + "\" formatCode=\"";
        appendEscaped(custom, f.code);
        custom += "\"/>";
        ++customCount;
    }
    if (customCount > 0) {
        out += "<numFmts count=\"" + std::to_string(customCount) + "\">" + custom + "</numFmts>";
    }
    out += "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>";
    out +=
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    out +=
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "</borders>";
    out +=
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>";
    // cellXfs holds one entry per format plus the General entry at index 0, so style k in number()
    // uses formats[k-1]. In buildWide, style 1 is built-in format 2.
    out += "<cellXfs count=\"" + std::to_string(formats.size() + 1) + "\">";
    out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (const auto& f : formats) {
        out += "<xf numFmtId=\"" + std::to_string(f.id) +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    out += "</cellXfs>";
    out +=
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles>";
    out += "</styleSheet>";
    return out;
}

}  // namespace

std::string columnName(int col) {
    std::string out;
    // This is bijective base 26. For col 27, c is 28: (27 % 26) gives 'B', then c becomes 1 and
    // gives 'A', so the result is "AB". Col 25 gives "Z" and col 26 gives "AA".
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        out.insert(out.begin(), char('A' + (c - 1) % 26));
    return out;
}

SheetBuilder::SheetBuilder(std::vector<NumberFormat> formats) : formats_(std::move(formats)) {}

void SheetBuilder::open(char kind, int style) {
    // The row element is opened only when a cell is written, so a row holding only skips has no
    // row element in the sheet, while the CSV still gets its line.
    if (!rowOpen_) {
        sheet_ += "<row r=\"";
        appendInt(sheet_, row_ + 1);
        sheet_ += "\">";
        rowOpen_ = true;
    }
    // skip() writes the same comma, so CSV columns line up with cell references.
    if (col_ > 0) csv_ += ',';
    sheet_ += "<c r=\"";
    sheet_ += columnName(col_);
    appendInt(sheet_, row_ + 1);
    sheet_ += '"';
    if (style != 0) {
        sheet_ += " s=\"";
        appendInt(sheet_, style);
        sheet_ += '"';
    }
    // Only shared-string cells get a type; numbers default to numeric, and formula cells carry
    // only an f element with no cached value.
    if (kind == 's') sheet_ += " t=\"s\"";
    sheet_ += '>';
    ++col_;
    // maxCol_ counts columns that received a cell and sets the dimension; trailing skips do not
    // widen it.
    if (col_ > maxCol_) maxCol_ = col_;
    ++cells_;
}

void SheetBuilder::csvField(std::string_view field) {
    // A field is quoted when it has a leading or trailing space, a comma, a quote, CR or LF, and
    // inner quotes are doubled. For example, He said "hi" becomes "He said ""hi""".
    bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char ch : field) quote = quote || ch == ',' || ch == '"' || ch == '\n' || ch == '\r';
    if (!quote) {
        csv_ += field;
        return;
    }
    csv_ += '"';
    for (char ch : field) {
        if (ch == '"') csv_ += '"';
        csv_ += ch;
    }
    csv_ += '"';
}

void SheetBuilder::number(double value, int style) {
    open('n', style);
    sheet_ += "<v>";
    appendNumber(sheet_, value);
    sheet_ += "</v></c>";
    appendNumber(csv_, value);
}

void SheetBuilder::text(std::string_view value, int style) {
    open('s', style);
    // strings_ holds views of the map's keys. These stay valid as the map grows, because
    // unordered_map never moves its nodes on rehash. An existing string reuses its first index.
    auto [it, added] = stringIndex_.try_emplace(std::string(value), int(strings_.size()));
    if (added) strings_.push_back(it->first);
    // Every reference is counted for the sst count attribute, while strings_.size() gives
    // uniqueCount.
    ++stringRefs_;
    sheet_ += "<v>";
    appendInt(sheet_, it->second);
    sheet_ += "</v></c>";
    csvField(value);
}

void SheetBuilder::formula(std::string_view expression) {
    open('f', 0);
    sheet_ += "<f>";
    appendEscaped(sheet_, expression);
    sheet_ += "</f></c>";
    // The CSV shows the formula text with "=", as the header promises, and quotes it when it
    // contains a comma, as in SUMIFS arguments.
    std::string field(1, '=');
    field += expression;
    csvField(field);
    ++formulas_;
}

void SheetBuilder::skip() {
    if (col_ > 0) csv_ += ',';
    ++col_;
}

void SheetBuilder::endRow() {
    if (rowOpen_) sheet_ += "</row>";
    rowOpen_ = false;
    // A line break is written even for a row with no cells, so CSV line n stays sheet row n.
    csv_ += '\n';
    ++row_;
    col_ = 0;
}

std::string SheetBuilder::xlsx() {
    // Closes a row left open. Its newline is appended to csv_, so csv() taken before this misses
    // it.
    if (col_ > 0) endRow();
    std::string sheet(XmlHead);
    sheet.reserve(sheet_.size() + 512);
    sheet +=
        "<worksheet xmlns=\"" + std::string(MainNs) + "\" xmlns:r=\"" + std::string(DocRel) + "\">";
    sheet += "<dimension ref=\"A1";
    // Example: with 200 columns and 20,000 rows, the range is A1:GR20000. An empty sheet keeps
    // just A1.
    if (row_ > 0 && maxCol_ > 0) sheet += ":" + columnName(maxCol_ - 1) + std::to_string(row_);
    sheet += "\"/><sheetData>";
    sheet += sheet_;
    sheet += "</sheetData></worksheet>";
    // Swapping with an empty string releases sheet_'s memory before the shared strings and the zip
    // are built, which lowers peak memory on large sheets.
    std::string().swap(sheet_);

    std::string strings(XmlHead);
    // uniqueCount and the si order match the indexes text() wrote into the cells.
    strings += "<sst xmlns=\"" + std::string(MainNs) + "\" count=\"" + std::to_string(stringRefs_) +
               "\" uniqueCount=\"" + std::to_string(strings_.size()) + "\">";
    for (std::string_view s : strings_) {
        strings += "<si><t>";
        appendEscaped(strings, s);
        strings += "</t></si>";
    }
    strings += "</sst>";

    ZipPackage zip;
    zip.add("[Content_Types].xml", contentTypes());
    zip.add("_rels/.rels", packageRels());
    zip.add("xl/workbook.xml", workbookPart());
    zip.add("xl/_rels/workbook.xml.rels", workbookRels());
    zip.add("xl/styles.xml", stylesPart(formats_));
    zip.add("xl/sharedStrings.xml", strings);
    zip.add("xl/worksheets/sheet1.xml", sheet);
    return zip.finish();
}

}  // namespace cellora::workloads
