/*
 * Builds a PrintTable snapshot of one sheet. buildPrintTable clips the used rectangle to the print
 * limits, lists the visible rows and columns with their sizes, and counts how many visible rows
 * and columns each merged area covers. It then walks the cells of the clipped area row by row and
 * keeps only those with text, a fill, a border or a span. The helpers in the anonymous namespace
 * turn style records into Qt values: colours, border pens, fonts and alignment.
 */
#include "shell/print/print_table.h"

#include <algorithm>
#include <unordered_map>

#include "core/workbook.h"
#include "format/number_format.h"

namespace cellora {

namespace {

// The size is passed along with the pointer, so the view need not end in a null character.
QString qtext(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// An absent colour text or one QColor cannot parse gives nothing, so callers choose their own
// fallback with value_or.
std::optional<QColor> colorOf(const std::optional<std::u16string>& hex) {
    if (!hex) return std::nullopt;
    const QColor c(qtext(*hex));
    if (!c.isValid()) return std::nullopt;
    return c;
}

// An edge with an empty style counts as no border at all. Any other style becomes a pen whose
// colour falls back to black.
std::optional<PrintEdge> edgeOf(const std::optional<BorderEdge>& edge) {
    if (!edge || edge->style.empty()) return std::nullopt;
    PrintEdge out;
    const std::u16string& s = edge->style;
    // "thick" gives 3, any style that begins with "medium" gives 2, and everything else gives 1.
    out.width = s == u"thick" ? 3 : s.starts_with(u"medium") ? 2 : 1;
    out.doubled = s == u"double";
    // Styles that match none of these tests keep the default solid line.
    if (s.find(u"dashDot") != std::u16string::npos || s.find(u"dashed") != std::u16string::npos) {
        out.style = Qt::DashLine;
    } else if (s == u"dotted" || s == u"hair") {
        out.style = Qt::DotLine;
    }
    out.color = colorOf(edge->color).value_or(QColor(Qt::black));
    return out;
}

QFont fontOf(const StyleRecord& style) {
    QFont font;
    QStringList families;
    if (style.font) families << qtext(*style.font);
    // The style's own family comes first, so the fallbacks are used only when it is missing from
    // the system.
    families << QStringLiteral("Calibri") << QStringLiteral("Carlito") << QStringLiteral("Arial");
    font.setFamilies(families);
    // Without a size the font is 11 points; bold, italic, underline and strike default to off.
    font.setPointSizeF(style.size.value_or(11));
    font.setBold(style.bold.value_or(false));
    font.setItalic(style.italic.value_or(false));
    font.setUnderline(style.underline.value_or(false));
    font.setStrikeOut(style.strike.value_or(false));
    // Any letter spacing turns ligatures off: a PDF's "ti" or "fi" would otherwise be one
    // glyph that search and copy cannot read back as two letters.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

// An explicit left, right or center-prefixed horizontal alignment wins. Otherwise numbers go
// right, logicals and errors are centred, and anything else goes left. For example, a number with
// no alignment set gives AlignRight | AlignBottom.
Qt::Alignment alignOf(const StyleRecord& style, const Value& v) {
    Qt::Alignment h = Qt::AlignLeft;
    const std::u16string way = style.h.value_or(u"");
    if (way == u"left") {
        h = Qt::AlignLeft;
    } else if (way.starts_with(u"center")) {
        h = Qt::AlignHCenter;
    } else if (way == u"right") {
        h = Qt::AlignRight;
    } else if (v.isNumber()) {
        h = Qt::AlignRight;
    } else if (v.kind() == ValueKind::Logical || v.kind() == ValueKind::Error) {
        h = Qt::AlignHCenter;
    }
    // Vertical alignment defaults to bottom; both "middle" and "center" centre the text.
    const std::u16string vert = style.v.value_or(u"bottom");
    const Qt::Alignment vv = vert == u"top"                           ? Qt::AlignTop
                             : vert == u"middle" || vert == u"center" ? Qt::AlignVCenter
                                                                      : Qt::AlignBottom;
    return h | vv;
}

}  // namespace

PrintPlan buildPrintTable(const Workbook& wb, const Sheet& sheet, bool gridlines) {
    PrintPlan plan;
    const std::optional<Rect> used = sheet.usedRect();
    if (!used) return plan;
    // Columns are cut first, and the row limit then follows from the cell budget. For example, c2
    // = 999 gives lastCol 200 and colCount 201, and 300000 / 201 = 1492 rows, so lastRow is 1491
    // and cutRows is 1492. With c2 = 2 the result is 300000 / 3 = 100000, which PrintMaxRows caps
    // at 20000. colCount counts from column 0, hidden columns included.
    const int32_t lastCol = std::min(used->c2, PrintMaxCols - 1);
    const int32_t colCount = lastCol + 1;
    const int32_t rowLimit =
        std::max<int32_t>(1, std::min<int64_t>(PrintMaxRows, PrintMaxCells / colCount));
    const int32_t lastRow = std::min(used->r2, rowLimit - 1);
    if (lastRow < used->r2) plan.cutRows = int64_t(lastRow) + 1;

    PrintTable table;
    table.gridlines = gridlines;
    // These map a sheet row or column to its position in the table, with -1 for a hidden one. Both
    // cover only the clipped range.
    std::vector<int> rowAt(std::size_t(lastRow) + 1, -1);
    std::vector<int> colAt(std::size_t(lastCol) + 1, -1);
    for (int32_t r = 0; r <= lastRow; ++r) {
        if (sheet.hiddenRow(r)) continue;
        rowAt[std::size_t(r)] = int(table.rows.size());
        table.rows.push_back(r);
        table.heights.push_back(sheet.rows.size(r));
    }
    for (int32_t c = 0; c <= lastCol; ++c) {
        if (sheet.hiddenCol(c)) continue;
        colAt[std::size_t(c)] = int(table.cols.size());
        table.cols.push_back(c);
        table.widths.push_back(sheet.cols.size(c));
    }

    // Merged areas: the top-left cell spans what of the area prints; the rest is left out.
    struct Span {
        int rows = 1, cols = 1;
    };
    std::unordered_map<int64_t, Span> spans;
    std::vector<Rect> covered;
    // A merge that starts past the printed range is skipped. For others only visible rows and
    // columns count. For example, B2:D3 with column C hidden spans 2 rows and 2 columns. A merge
    // that is fully hidden counts 0, which max raises to 1.
    for (const Rect& m : sheet.merges) {
        if (m.r1 > lastRow || m.c1 > lastCol) continue;
        Span span{0, 0};
        for (int32_t r = m.r1; r <= std::min(m.r2, lastRow); ++r) span.rows += rowAt[r] >= 0;
        for (int32_t c = m.c1; c <= std::min(m.c2, lastCol); ++c) span.cols += colAt[c] >= 0;
        spans[int64_t(m.r1) * MaxCols + m.c1] = {std::max(1, span.rows), std::max(1, span.cols)};
        covered.push_back(m);
    }
    // Returns true for a cell inside a merge other than its top-left corner. The first merge that
    // contains the cell decides. The scan is linear and is skipped entirely when the sheet has no
    // merges.
    const auto coveredOnly = [&](int32_t r, int32_t c) {
        for (const Rect& m : covered) {
            if (r >= m.r1 && r <= m.r2 && c >= m.c1 && c <= m.c2) return !(r == m.r1 && c == m.c1);
        }
        return false;
    };

    const Rect area{0, 0, lastRow, lastCol};
    // The cells arrive row-major, so table.cells ends up row by row, as the header promises.
    sheet.cells.forEachRowMajor(area, [&](int32_t r, int32_t c, const CellRecord& rec) {
        const int row = rowAt[std::size_t(r)];
        const int col = colAt[std::size_t(c)];
        if (row < 0 || col < 0) return;
        if (!covered.empty() && coveredOnly(r, c)) return;
        const StyleRecord& style = wb.styleOf(rec.s);
        PrintCell cell;
        cell.row = row;
        cell.col = col;
        if (auto span = spans.find(int64_t(r) * MaxCols + c); span != spans.end()) {
            cell.rowSpan = span->second.rows;
            cell.colSpan = span->second.cols;
        }
        const std::u16string code = style.fmt.value_or(u"");
        cell.text = qtext(displayText(rec.v, code));
        const FormatResult formatted = formatValue(rec.v, code);
        // A colour chosen by the number format takes the place of the style's font colour, which
        // itself falls back to black.
        cell.color = !formatted.color.empty() ? QColor(qtext(formatted.color))
                                              : colorOf(style.color).value_or(QColor(Qt::black));
        cell.fill = colorOf(style.fill);
        cell.left = edgeOf(style.bl);
        cell.right = edgeOf(style.br);
        cell.top = edgeOf(style.bt);
        cell.bottom = edgeOf(style.bb);
        // Cells with nothing to draw are dropped here, before the font and alignment are worked
        // out. A spanning top-left cell is kept even when empty, so the merged area still prints
        // as one box.
        if (cell.text.isEmpty() && !cell.fill && !cell.left && !cell.right && !cell.top &&
            !cell.bottom && cell.rowSpan == 1 && cell.colSpan == 1) {
            return;
        }
        cell.font = fontOf(style);
        cell.align = alignOf(style, rec.v);
        cell.wrap = style.wrap.value_or(false);
        table.cells.push_back(std::move(cell));
    });
    // The table is set even when every row or column is hidden; only a sheet with no used
    // rectangle returns no table.
    plan.table = std::move(table);
    return plan;
}

}  // namespace cellora
