#pragma once
// The reader's internals, shared between its files: the package's parts, colours and styles,
// and the worksheet reader. Strings stay UTF-8 until they reach the model.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet_records.h"
#include "core/text.h"
#include "core/workbook.h"
#include "io/xlsx_parse_ahead.h"
#include "io/xml/xml_scanner.h"
#include "io/zip/zip_reader.h"

namespace cellora {

// Elements one worksheet or shared-strings part may hold. Those parts are streamed, so the cap
// bounds work rather than a tree; a million-cell sheet takes about four million.
inline constexpr std::size_t XlsxStreamElementLimit = 40'000'000;

// The text all cells of a package may expand to, in UTF-16 code units. A shared string is held
// once however many cells name it, but every export and every listing of the workbook writes
// it out once a cell: a package of a few kilobytes naming one long string from a million
// cells would ask for terabytes. Real workbooks stay far below this bound.
inline constexpr uint64_t XlsxCellTextLimit = uint64_t{512} << 20;

struct XlsxPackage {
    std::map<std::string, std::string> parts;
    // Worksheets and shared strings stay compressed until they are scanned, a piece at a time,
    // so a sheet's XML (about 33 bytes a cell) never sits in memory whole.
    std::map<std::string, ZipStream> streams;
    // Parts are found by exact name, else without a leading "/".
    bool has(std::string_view name) const;
    // The bytes without a byte-order mark; not for streamed parts.
    const std::string* find(std::string_view name) const;
    std::optional<std::string_view> text(std::string_view name) const;
    // A scanner over a part that has() found, streamed or held.
    XmlScanner scan(std::string_view name, std::size_t maxElements) const;
};

// The parts kept in `streams`: worksheets and the shared strings.
bool isStreamedXlsxPart(std::string_view name);

// "rrggbb" for each of the twelve theme slots (lt1, dk1, lt2, dk2, accent1..6, hlink,
// folHlink).
using ThemeColors = std::array<std::string, 12>;
ThemeColors readTheme(const XlsxPackage& package);
// "#rrggbb", or nothing for a colour element that names none.
std::optional<std::u16string> resolveColor(const XmlNode* element, const ThemeColors& theme);

struct XlsxStyles {
    std::vector<StyleId> xfStyle;  // per cellXfs position
    std::vector<bool> xfDate;      // per cellXfs position: its number format shows dates
    std::vector<CfStyle> dxfs;
};
XlsxStyles readStyles(const XmlNode& styleSheet, Workbook& wb, const ThemeColors& theme);
// A date format in the sense the 1904 adjustment needs: a date code without elapsed time.
bool isDateCellFormat(std::u16string_view code);

// The text of a shared string, inline string or note body: its t children and the t children
// of its runs (phonetic runs left out), with "_xHHHH_" escapes decoded.
std::u16string richText(const XmlNode& node);

// Relationship Id to Target.
std::map<std::string, std::string> readRelationships(const XlsxPackage& package,
                                                     std::string_view relsPath);

struct SheetContext {
    const XlsxPackage& package;
    Workbook& wb;
    const XlsxStyles& styles;
    const std::vector<Text>* sharedStrings;  // null when the part is missing
    const ThemeColors& theme;
    bool date1904 = false;
    ParseAhead* parseAhead = nullptr;  // takes each formula read, to parse it early
    uint64_t* cellText = nullptr;      // code units of cell text read so far, all sheets
    uint64_t* formulaText = nullptr;   // and of formula text (OpenFormulaTextLimit)
};
void readWorksheet(const SheetContext& ctx, Sheet& sheet, const std::string& partPath);

std::u16string stripFutureFunctionPrefixes(std::string_view formula);

}  // namespace cellora

namespace cellora {

// The sections of a worksheet that are read as trees once the cells are in.
struct SheetSections {
    std::vector<XmlNode> conditionalFormats;
    std::optional<XmlNode> hyperlinks;
    std::optional<XmlNode> validations;
};
void readSheetRecords(const SheetContext& ctx, Sheet& sheet, const std::string& partPath,
                      const SheetSections& sections);

// A serial from ISO 8601 text ("2024-03-01", "2024-03-01T12:00:00Z"); `hasTime` tells whether
// a time of day was given.
std::optional<double> parseIsoDate(std::string_view text, bool& hasTime);
// The fraction of a day from an ISO 8601 time alone ("10:10:10", "T10:10:10.5Z").
std::optional<double> parseIsoTime(std::string_view text);

}  // namespace cellora
