/*
 * Copy and paste of cell blocks. makeBlock captures a rectangle's stored cells in row-major order
 * at offsets from its top-left corner, together with the merges lying wholly inside and a
 * tab-separated text form; blockHtml renders the same block as an HTML table. pasteBlock and
 * pasteCellOver write a block back through pastedCell, which decides from the paste mode what each
 * target position becomes, and writeIfChanged, which skips positions that stay the same, all
 * inside one "Paste" transaction. Outside text goes through readTsv, shared by parseTsv and
 * tsvShape, and pasteText enters each field as typed input.
 */
#include "tools/clip_block.h"

#include <algorithm>
#include <unordered_map>

#include "core/workbook.h"
#include "format/number_format.h"
#include "formula/parser.h"
#include "formula/rewrite.h"
#include "input/input.h"
#include "tools/rect_pieces.h"

namespace cellora {

// An unknown name gives nullopt.
std::optional<PasteMode> pasteModeOf(std::u16string_view name) {
    if (name == u"all") return PasteMode::All;
    if (name == u"values") return PasteMode::Values;
    if (name == u"formulas") return PasteMode::Formulas;
    if (name == u"formats") return PasteMode::Formats;
    if (name == u"transpose") return PasteMode::Transpose;
    return std::nullopt;
}

const CellRecord* ClipBlock::at(int32_t i, int32_t j) const noexcept {
    // The binary search needs cells ordered by row, then column, the order makeBlock pushes them
    // in.
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), std::pair{i, j},
                         [](const ClipCell& cell, const std::pair<int32_t, int32_t>& k) {
                             return cell.r != k.first ? cell.r < k.first : cell.c < k.second;
                         });
    return it != cells.end() && it->r == i && it->c == j ? &it->rec : nullptr;
}

std::u16string quoteTsvField(std::u16string_view field) {
    // Fields without tab, CR, LF or quote go out as they are; any other field is quoted with each
    // quote doubled, so a"b becomes "a""b".
    if (field.find_first_of(u"\t\r\n\"") == std::u16string_view::npos) return std::u16string(field);
    std::u16string out;
    out.reserve(field.size() + 2);
    out += u'"';
    for (char16_t ch : field) {
        if (ch == u'"') out += u'"';
        out += ch;
    }
    out += u'"';
    return out;
}

ClipBlock makeBlock(const Workbook& wb, const Sheet& sheet, const Rect& rect, bool cut) {
    ClipBlock block;
    block.rows = static_cast<int32_t>(rect.rowCount());
    block.cols = static_cast<int32_t>(rect.colCount());
    block.sheetName = sheet.name;
    // The origin lets a paste work out how far formulas move.
    block.origin = CellAddress{rect.r1, rect.c1};
    block.cut = cut;
    block.rect = rect;
    sheet.cells.forEachRowMajor(rect, [&](int32_t r, int32_t c, const CellRecord& rec) {
        block.cells.push_back(ClipCell{r - rect.r1, c - rect.c1, rec});
    });
    for (const Rect& m : sheet.merges) {
        // Only merges lying entirely inside the rectangle are kept, shifted to block coordinates;
        // merges that cross its edge are dropped.
        if (within(m, rect)) block.merges.push_back(shifted(m, -rect.r1, -rect.c1));
    }

    // The text form: every position of every row, empty ones as empty fields.
    std::u16string& out = block.tsv;
    out.reserve(block.cells.size() * 8 + static_cast<std::size_t>(block.rows) * 2);
    std::size_t k = 0;
    for (int32_t i = 0; i < block.rows; ++i) {
        int32_t col = 0;
        for (; k < block.cells.size() && block.cells[k].r == i; ++k) {
            // Tabs bring the row up to this cell's column: cells at columns 0 and 3 give
            // "a\t\t\tb".
            out.append(static_cast<std::size_t>(block.cells[k].c - col), u'\t');
            col = block.cells[k].c;
            out += quoteTsvField(displayText(wb, &block.cells[k].rec));
        }
        // Trailing tabs give each row cols fields: one cell at column 0 of a three-wide row ends
        // "a\t\t". Every row, the last too, ends with CRLF.
        out.append(static_cast<std::size_t>(block.cols - 1 - col), u'\t');
        out += u"\r\n";
    }
    return block;
}

namespace {

// What a target position holds after the paste, from its source entry (null: the block had no
// cell there) and its current cell (null: none). Nothing means the position ends up empty.
std::optional<CellRecord> pastedCell(const CellRecord* src, const CellRecord* t, PasteMode mode,
                                     int32_t dr, int32_t dc) {
    std::optional<CellRecord> out;
    // With no source entry, All and Transpose empty the target, Values and Formulas keep only its
    // style, and Formats keeps its value and formula with style 0.
    if (!src) {
        switch (mode) {
            case PasteMode::All:
            case PasteMode::Transpose:
                break;
            case PasteMode::Values:
            case PasteMode::Formulas:
                if (t && t->s) out = CellRecord{Value(), nullptr, t->s};
                break;
            case PasteMode::Formats:
                if (t && (!t->v.isBlank() || t->hasFormula())) out = CellRecord{t->v, t->f, 0};
                break;
        }
    } else {
        const auto moved = [&] {
            // A formula pasted at its own origin is shared; otherwise it is relocated by the
            // offset so relative references follow it.
            if (!src->hasFormula() || (dr == 0 && dc == 0)) return src->f;
            return FormulaRef::make(relocateFormula(src->formula(), dr, dc));
        };
        switch (mode) {
            case PasteMode::Formats:
                // The target's content under the source's style; an empty position receives the
                // style alone.
                out = t ? CellRecord{t->v, t->f, src->s} : CellRecord{Value(), nullptr, src->s};
                break;
            case PasteMode::Values:
                // The source's value without its formula, under the target's style.
                out = CellRecord{src->v, nullptr, t ? t->s : 0};
                break;
            case PasteMode::Formulas:
                // The source's value and relocated formula, under the target's style.
                out = CellRecord{src->v, moved(), t ? t->s : 0};
                break;
            case PasteMode::All:
                out = CellRecord{src->v, moved(), src->s};
                break;
            case PasteMode::Transpose:
                // Transpose copies the record as it is, formula included, without relocation.
                out = *src;
                break;
        }
    }
    // A record that comes out empty becomes no cell.
    if (out && out->empty()) out.reset();
    return out;
}

void writeIfChanged(Workbook& wb, Sheet& sheet, int32_t r, int32_t c, std::optional<CellRecord> out,
                    const CellRecord* t) {
    // Nothing before and nothing after, or an equal record, means no setCell call.
    if (!out && !t) return;
    if (out && t && *out == *t) return;
    wb.setCell(sheet, r, c, std::move(out));
}

bool pastesMerges(PasteMode mode) {
    // Values and Formulas leave merges as they are.
    return mode == PasteMode::All || mode == PasteMode::Formats || mode == PasteMode::Transpose;
}

}  // namespace

Rect pasteBlock(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, const ClipBlock& block,
                PasteMode mode) {
    const bool transpose = mode == PasteMode::Transpose;
    const int64_t rows = transpose ? block.cols : block.rows;
    const int64_t cols = transpose ? block.rows : block.cols;
    // The rectangle is clipped at the sheet's edge: a five-row block pasted at row MaxRows - 3
    // keeps three rows.
    const Rect pasted{r0, c0, static_cast<int32_t>(std::min<int64_t>(r0 + rows - 1, MaxRows - 1)),
                      static_cast<int32_t>(std::min<int64_t>(c0 + cols - 1, MaxCols - 1))};
    // The offset from the block's origin to the target, by which formulas are relocated.
    const int32_t dr = r0 - block.origin.r, dc = c0 - block.origin.c;

    bool mergesChange = false;
    // Merges are touched only when the mode pastes them and either the block has merges or a sheet
    // merge overlaps the target. The flag is also passed to transact as its last argument.
    if (pastesMerges(mode)) {
        mergesChange = !block.merges.empty() ||
                       std::any_of(sheet.merges.begin(), sheet.merges.end(),
                                   [&](const Rect& m) { return overlaps(m, pasted); });
    }

    wb.transact(
        u"Paste",
        [&] {
            // The block's cells and the sheet's stored cells of the pasted rectangle, both in
            // key order, walked side by side: a position neither holds is left alone.
            std::vector<std::pair<CellKey, const CellRecord*>> src;
            src.reserve(block.cells.size());
            for (const ClipCell& cell : block.cells) {
                // Transposing swaps each cell's block row and column.
                const int32_t r = r0 + (transpose ? cell.c : cell.r);
                const int32_t c = c0 + (transpose ? cell.r : cell.c);
                // Cells past the clipped edge are skipped.
                if (r > pasted.r2 || c > pasted.c2) continue;
                src.emplace_back(cellKeyOf(r, c), &cell.rec);
            }
            // Swapped coordinates are no longer in key order, so they are sorted before the
            // side-by-side walk.
            if (transpose) {
                std::sort(src.begin(), src.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
            }
            // Copies: writing the targets may move records inside the store.
            std::vector<std::pair<CellKey, CellRecord>> dst;
            sheet.cells.forEachRowMajor(pasted, [&](int32_t r, int32_t c, const CellRecord& rec) {
                dst.emplace_back(cellKeyOf(r, c), rec);
            });
            // Each step takes the smaller key. A key on both sides pairs source with target; a key
            // only among the sheet's cells passes a null source, which All and Transpose turn into
            // an empty cell.
            std::size_t i = 0, j = 0;
            while (i < src.size() || j < dst.size()) {
                // INT64_MAX stands for a side that is used up, so the other side's keys always
                // win.
                const CellKey ks = i < src.size() ? src[i].first : INT64_MAX;
                const CellKey kt = j < dst.size() ? dst[j].first : INT64_MAX;
                const CellKey k = std::min(ks, kt);
                const CellRecord* s = ks == k ? src[i++].second : nullptr;
                const CellRecord* t = kt == k ? &dst[j++].second : nullptr;
                const int32_t r = rowOfKey(k), c = colOfKey(k);
                writeIfChanged(wb, sheet, r, c, pastedCell(s, t, mode, dr, dc), t);
            }
            if (mergesChange) {
                // Every merge that overlaps the target goes, even one reaching outside it. The
                // block's merges are then placed, rows and columns swapped for Transpose, and kept
                // only if they fit wholly in the clipped area.
                std::erase_if(sheet.merges, [&](const Rect& m) { return overlaps(m, pasted); });
                for (const Rect& m : block.merges) {
                    const Rect placed = transpose ? Rect{r0 + m.c1, c0 + m.r1, r0 + m.c2, c0 + m.r2}
                                                  : shifted(m, r0, c0);
                    if (within(placed, pasted)) sheet.merges.push_back(placed);
                }
            }
        },
        mergesChange);
    return pasted;
}

void pasteCellOver(Workbook& wb, Sheet& sheet, const Rect& target, const ClipBlock& block,
                   PasteMode mode) {
    // The block's top-left entry, or null when that cell was empty.
    const CellRecord* src = block.at(0, 0);
    wb.transact(u"Paste", [&] {
        if (!src) {
            // Without a source cell only stored targets can change.
            std::vector<std::pair<CellAddress, CellRecord>> stored;
            // Records are copied before any write, since writing can change the store being
            // walked.
            sheet.cells.forEachInRect(target, [&](int32_t r, int32_t c, const CellRecord& rec) {
                stored.push_back({CellAddress{r, c}, rec});
            });
            for (const auto& [at, t] : stored) {
                writeIfChanged(wb, sheet, at.r, at.c, pastedCell(nullptr, &t, mode, 0, 0), &t);
            }
            return;
        }
        // With a source cell every position in the target is visited, empty ones included, since
        // each can receive the source.
        for (int32_t r = target.r1; r <= target.r2; ++r) {
            for (int32_t c = target.c1; c <= target.c2; ++c) {
                const CellRecord* now = sheet.get(r, c);
                // A copy, because setCell may move or remove the stored record.
                const std::optional<CellRecord> t =
                    now ? std::optional<CellRecord>(*now) : std::nullopt;
                // The offset is taken per target cell, so the formula follows each one: a source
                // at (1,1) pasted at (4,3) moves by 3 rows and 2 columns.
                writeIfChanged(wb, sheet, r, c,
                               pastedCell(src, t ? &*t : nullptr, mode, r - block.origin.r,
                                          c - block.origin.c),
                               t ? &*t : nullptr);
            }
        }
    });
}

namespace {

// The reading of tab-separated text shared by parseTsv and tsvShape. The sink is told each
// character of a field, the end of each field and the end of each row.
template <typename Sink>
void readTsv(std::u16string_view text, Sink& sink) {
    // quoted means inside a quoted field; atStart means nothing has yet been read in the current
    // field, the only place a quote opens quoting.
    bool quoted = false;
    bool atStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (quoted) {
            if (ch != u'"') {
                sink.add(ch);
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                sink.add(u'"');
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote anywhere but the start of a field is literal, so ab"c stays as it is.
        if (ch == u'"' && atStart) {
            quoted = true;
            atStart = false;
        } else if (ch == u'\t') {
            sink.endField();
            atStart = true;
        } else if (ch == u'\r' || ch == u'\n') {
            sink.endField();
            sink.endRow();
            atStart = true;
            // CRLF counts as one break; a lone CR or LF also ends the row.
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            sink.add(ch);
            atStart = false;
        }
    }
    // A last row is closed only when unfinished. Text ending in a line break adds no empty row,
    // while "a\t" gives one row {"a", ""}.
    if (!sink.fieldEmpty() || sink.rowHasFields()) {
        sink.endField();
        sink.endRow();
    }
}

struct TsvFields {
    std::vector<std::vector<std::u16string>> rows;
    std::vector<std::u16string> row;
    std::u16string field;
    void add(char16_t ch) { field += ch; }
    // The field is cleared after the move so the next one starts from a known empty string.
    void endField() { row.push_back(std::move(field)), field.clear(); }
    void endRow() { rows.push_back(std::move(row)), row.clear(); }
    bool fieldEmpty() const { return field.empty(); }
    bool rowHasFields() const { return !row.empty(); }
};

struct TsvCounter {
    TsvShape shape;
    int64_t fields = 0;
    bool pending = false;
    // TsvCounter counts without storing; pending marks that the current field has a character.
    void add(char16_t) { pending = true; }
    void endField() { ++fields, pending = false; }
    void endRow() {
        ++shape.rows;
        // cols ends up as the field count of the widest row.
        shape.cols = std::max(shape.cols, fields);
        fields = 0;
    }
    bool fieldEmpty() const { return !pending; }
    bool rowHasFields() const { return fields > 0; }
};

}  // namespace

std::vector<std::vector<std::u16string>> parseTsv(std::u16string_view text) {
    TsvFields sink;
    readTsv(text, sink);
    return std::move(sink.rows);
}

TsvShape tsvShape(std::u16string_view text) {
    TsvCounter sink;
    readTsv(text, sink);
    return sink.shape;
}

Rect pasteText(Workbook& wb, Sheet& sheet, int32_t r0, int32_t c0, std::u16string_view text) {
    const auto rows = parseTsv(text);
    // At least 1, so empty text still yields a one-cell rectangle.
    std::size_t longest = 1;
    for (const auto& row : rows) longest = std::max(longest, row.size());
    const int64_t height = std::max<int64_t>(1, static_cast<int64_t>(rows.size()));
    const Rect pasted{r0, c0, static_cast<int32_t>(std::min<int64_t>(r0 + height - 1, MaxRows - 1)),
                      static_cast<int32_t>(
                          std::min<int64_t>(c0 + static_cast<int64_t>(longest) - 1, MaxCols - 1))};
    wb.transact(u"Paste", [&] {
        // Both loops stop at the clipped edge of the sheet.
        for (std::size_t i = 0; i < rows.size() && r0 + int64_t(i) <= pasted.r2; ++i) {
            const int32_t r = r0 + static_cast<int32_t>(i);
            for (std::size_t j = 0; j < rows[i].size() && c0 + int64_t(j) <= pasted.c2; ++j) {
                const int32_t c = c0 + static_cast<int32_t>(j);
                const std::u16string& field = rows[i][j];
                try {
                    // Each field is entered as if typed. One that raises FormulaInputError is
                    // stored as plain text under the cell's current style.
                    setCellFromInput(wb, sheet, r, c, field);
                } catch (const FormulaInputError&) {
                    const CellRecord* now = sheet.get(r, c);
                    wb.setCell(sheet, r, c,
                               CellRecord::ofValue(Value::text(field), now ? now->s : 0));
                }
            }
        }
    });
    return pasted;
}

std::u16string normalizeClipText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CRLF becomes LF; a lone CR is kept.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += text[i];
    }
    // One trailing line break is dropped: "a\nb\n" becomes "a\nb".
    if (!out.empty() && out.back() == u'\n') out.pop_back();
    return out;
}

namespace {

// Only &, < and > are escaped; the text is written only as element content.
void appendEscaped(std::u16string& out, std::u16string_view text) {
    for (char16_t ch : text) {
        switch (ch) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += ch;
        }
    }
}

bool isHexColor(const std::optional<std::u16string>& color) {
    // Exactly # and six hex digits in either case. "#FFF" or "red" fails, and such a colour is
    // left out of the HTML.
    if (!color || color->size() != 7 || (*color)[0] != u'#') return false;
    return std::all_of(color->begin() + 1, color->end(), [](char16_t ch) {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') ||
               (ch >= u'A' && ch <= u'F');
    });
}

// How a cell opens and closes: "<td>" and "</td>", or with the style's basic look twice over,
// as inline CSS (which browsers and most spreadsheets read) and as the older bgcolor attribute
// with <b>, <i> and <font color> around the text (all that LibreOffice reads).
struct CellTags {
    std::u16string open;
    std::u16string close;
};

CellTags cellTags(const StyleRecord& style) {
    const bool bold = style.bold.value_or(false), italic = style.italic.value_or(false);
    const bool color = isHexColor(style.color), fill = isHexColor(style.fill);
    // A style with none of the four traits gets a bare cell.
    if (!bold && !italic && !color && !fill) return {u"<td>", u"</td>"};
    std::u16string css;
    const auto add = [&](std::u16string_view declaration) {
        if (!css.empty()) css += u';';
        css += declaration;
    };
    if (bold) add(u"font-weight:bold");
    if (italic) add(u"font-style:italic");
    if (color) add(u"color:" + *style.color);
    if (fill) add(u"background-color:" + *style.fill);
    // The CSS goes into a style attribute, and the fill is repeated as bgcolor.
    CellTags tags{u"<td style=\"" + css + u"\"", u""};
    if (fill) tags.open += u" bgcolor=\"" + *style.fill + u"\"";
    tags.open += u'>';
    // Close tags are prepended, so they nest in reverse: bold with italic opens "<b><i>" and
    // closes "</i></b></td>".
    if (bold) tags.open += u"<b>", tags.close = u"</b>" + tags.close;
    if (italic) tags.open += u"<i>", tags.close = u"</i>" + tags.close;
    if (color)
        tags.open += u"<font color=\"" + *style.color + u"\">",
            tags.close = u"</font>" + tags.close;
    tags.close += u"</td>";
    return tags;
}

}  // namespace

std::u16string blockHtml(const Workbook& wb, const ClipBlock& block) {
    // Tags are built once per style id and reused.
    std::unordered_map<StyleId, CellTags> tags;
    std::u16string out = u"<table>";
    out.reserve(block.cells.size() * 24 + static_cast<std::size_t>(block.rows) * 9 +
                static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.cols) * 9);
    std::size_t k = 0;
    for (int32_t i = 0; i < block.rows; ++i) {
        out += u"<tr>";
        for (int32_t j = 0; j < block.cols; ++j) {
            // k walks the row-major cells alongside the grid; positions with no cell get an empty
            // <td></td>.
            if (k < block.cells.size() && block.cells[k].r == i && block.cells[k].c == j) {
                const CellRecord& rec = block.cells[k++].rec;
                auto tag = tags.find(rec.s);
                if (tag == tags.end()) tag = tags.emplace(rec.s, cellTags(wb.styleOf(rec.s))).first;
                out += tag->second.open;
                appendEscaped(out, displayText(wb, &rec));
                out += tag->second.close;
            } else {
                out += u"<td></td>";
            }
        }
        out += u"</tr>";
    }
    out += u"</table>";
    return out;
}

}  // namespace cellora
