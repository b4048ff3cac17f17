// Worksheet parts of a written package: the sheet's settings, columns and cells, with its
// relationships. The records that are not cells are written by xlsx_records_writer.cpp.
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

// Circ has no text of its own here and shares "#REF!". Values outside the enum fall back to
// "#VALUE!".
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

// Inverts the reader's w*7+5, so 64px gives 59/7, written as 8.428571 after rounding to six
// places. Widths are clamped to 0 to 255 characters.
std::string columnWidth(double px) {
    double w = std::clamp((px - 5) / 7, 0.0, 255.0);
    w = std::round(w * 1e6) / 1e6;
    std::string out;
    appendNumber(out, w);
    return out;
}

// Pixels become points by 0.75, the inverse of the reader's 4/3, so 20px gives 15. Heights are
// capped at 409.5.
std::string rowHeight(double px) {
    std::string out;
    appendNumber(out, std::min(px * 0.75, 409.5));
    return out;
}

// One writer serves one sheet, and k_ is its one-based number. The worksheet part is streamed into
// zip_ through write. Hyperlinks and notes append to rels_, which becomes the sheet's
// relationships part once the worksheet is closed.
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

    WriteContext& ctx_;
    const Sheet& sheet_;
    int k_;
    ZipWriter& zip_;                 // the worksheet part is streamed into it
    std::vector<std::string> rels_;  // each a whole Relationship element
    std::vector<std::string> letters_;
};

void SheetWriter::sheetViews(std::string& out) const {
    out += "<sheetViews><sheetView workbookViewId=\"0\"";
    if (!sheet_.showGrid) out += " showGridLines=\"0\"";
    // Only the first sheet is marked as the selected tab.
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
    // The top-left cell of the lower pane is the first unfrozen cell: two frozen rows and one
    // frozen column give B3 with pane bottomRight. Rows alone give bottomLeft, and columns alone
    // give topRight.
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
    // A run of consecutive columns with equal width becomes one col element, so columns 0 to 2 at
    // 80px give min="1" max="3".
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
        // A zero width means hidden. It is written with a fixed width, which the reader ignores
        // for hidden columns.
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
    // Style 0 is written without "s"; other styles are mapped to their xf index.
    if (rec.s != 0) {
        out += " s=\"";
        appendInt(out, ctx_.styles.xfIndex(rec.s));
        out += '"';
    }
    const Value& v = rec.v;
    // Non-finite numbers cannot be written as numbers and go out as #NUM! errors.
    const bool badNumber = v.isNumber() && !std::isfinite(v.asNumber());
    if (rec.hasFormula()) {
        // A formula's text result is written inline with t="str" instead of through the shared
        // strings; a number needs no "t".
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
        // A formula with a blank cached value gets no <v>.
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
                // Plain text is written as an index into the shared strings table.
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
    // Text was already written above, so this chain handles only numbers, logicals and errors.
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

// Cells are written in row-major order. A forward-only iterator over the row sizes slips in sized
// rows that have no cells between them, so all rows stay in ascending order. With sizes on rows 2
// and 5 and cells in rows 5 and 7, empty row 2 comes before row 5, and row 5 takes its size.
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
                // The row being opened writes its own size in openRowTag, so its entry is stepped
                // past here.
                if (sizeIt != rowSizes.end() && sizeIt->first == r) ++sizeIt;
                openRow = r;
                openRowTag(r, false);
            }
            cell(out, r, c, rec);
            zip_.pace();
        });
    }
    if (openRow >= 0) out += "</row>";
    // MaxRows as the bound writes every sized row left after the last row with cells.
    sizedRowsBefore(MaxRows);
    out += "</sheetData>";
}

// Elements are appended in the order the worksheet schema fixes, from sheetPr to legacyDrawing, so
// moving one breaks that order.
SheetParts SheetWriter::write() {
    SheetParts parts;
    zip_.open("xl/worksheets/sheet" + std::to_string(k_) + ".xml");
    // The buffer belongs to the open zip entry and is used only between open and close.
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
    // A sheet with no used range still gets a dimension of A1.
    out += "<dimension ref=\"" + (used ? rectA1(*used) : std::string("A1")) + "\"/>";
    sheetViews(out);
    out += "<sheetFormatPr";
    // 64px is left unwritten as the default column width; any other default is written in
    // characters.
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
    writeConditionalFormats(out, ctx_, sheet_);
    writeValidations(out, ctx_, sheet_);
    writeHyperlinks(out, sheet_, rels_);

    out +=
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/>";
    // writeNotes gives a relationship id, or empty when there are no notes. legacyDrawing must
    // follow pageMargins.
    const std::string legacyDrawing = writeNotes(parts, ctx_, sheet_, k_, rels_);
    if (!legacyDrawing.empty()) out += "<legacyDrawing r:id=\"" + legacyDrawing + "\"/>";
    out += "</worksheet>";
    zip_.close();
    // A relationships part is made only when hyperlinks or notes added relationships.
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
