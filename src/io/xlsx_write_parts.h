#pragma once
// The writer's internals, shared between its files. Parts are built as UTF-8 strings; the
// worksheets, the big ones, are compressed while they are written.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/workbook.h"
#include "io/xlsx_writer.h"
#include "io/zip/zip_writer.h"

namespace cellora {

inline constexpr std::string_view XmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view MainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view RelNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::size_t LongestText = 32767;

enum class Escape : uint8_t {
    Text,  // element text
    Attr,  // attribute: tab, LF, CR as character references so they survive reading
};
// Other control characters are removed in both: XML 1.0 cannot carry them at all.
// UTF-16 in, escaped UTF-8 out.
void appendEscaped(std::string& out, std::u16string_view text, Escape mode);
// Shortest text that reads back to the same double; exponent form below 1e-6 and from 1e21.
void appendNumber(std::string& out, double x);
// "FFRRGGBB" for a model colour, nothing for anything else.
std::optional<std::string> packageColor(std::u16string_view color);
inline void appendInt(std::string& out, int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

inline void appendAscii(std::string& out, std::u16string_view s) {
    for (char16_t c : s) out += static_cast<char>(c);
}

inline void appendCell(std::string& out, int32_t r, int32_t c) {
    appendAscii(out, columnLetters(c));
    appendInt(out, int64_t{r} + 1);
}

inline std::string rectA1(const Rect& rect) {
    std::string out;
    appendAscii(out, rectText(rect));
    return out;
}

// Cut to the longest text, never inside a surrogate pair.
std::u16string_view cutText(std::u16string_view text);

class StyleCollector {
  public:
    explicit StyleCollector(const Workbook& wb);
    uint32_t xfIndex(StyleId style);
    uint32_t dxfIndex(const CfStyle& style);
    std::string part() const;

  private:
    uint32_t intern(std::vector<std::string>& list,
                    std::unordered_map<std::string, uint32_t>& index, std::string xml);

    const Workbook& wb_;
    std::vector<int64_t> xfOfStyle_;  // -1 until first use
    std::vector<std::string> fonts_, fills_, borders_, xfs_, dxfs_;
    std::unordered_map<std::string, uint32_t> fontIndex_, fillIndex_, borderIndex_, dxfIndex_;
    std::vector<std::pair<int, std::u16string>> customFormats_;
    std::unordered_map<std::u16string, int> customFormatIds_;
};

class SharedStrings {
  public:
    // The views must outlive the collector: they point into the workbook's texts.
    uint32_t index(std::u16string_view text);
    std::string part() const;

  private:
    std::unordered_map<std::u16string_view, uint32_t> index_;
    std::vector<std::u16string_view> strings_;
};

// What a worksheet brings along; the worksheet part itself is streamed into the package.
struct SheetParts {
    std::string rels;      // empty when the sheet needs none
    std::string comments;  // empty when the sheet has no notes
    std::string vml;
};

struct WriteContext {
    const Workbook& wb;
    StyleCollector& styles;
    SharedStrings& strings;
    const XlsxNameMap& names;
    int32_t nextNoteBlock = 1;
};
// The worksheet's records that are not cells (xlsx_records_writer.cpp). Relationships the
// records need are added to `rels`, each a whole Relationship element.
std::string relationship(std::size_t id, std::string_view type, std::string_view target,
                         bool external = false);
void writeConditionalFormats(std::string& out, WriteContext& ctx, const Sheet& sheet);
void writeValidations(std::string& out, const WriteContext& ctx, const Sheet& sheet);
void writeHyperlinks(std::string& out, const Sheet& sheet, std::vector<std::string>& rels);
// The comments part and its drawing into `parts`; returns the drawing's relationship id, or
// nothing when the sheet has no notes.
std::string writeNotes(SheetParts& parts, WriteContext& ctx, const Sheet& sheet, int k,
                       std::vector<std::string>& rels);

// Writes sheet k's part ("xl/worksheets/sheet{k}.xml") into the package.
SheetParts writeWorksheet(WriteContext& ctx, const Sheet& sheet, int k, ZipWriter& zip);

}  // namespace cellora
