/*
 * Paints the grid with Qt: background, up to four panes of cells, headings and the lines at the
 * frozen edges. render builds one pane for each pairing of the frozen and scrolling column and row
 * lists, and drawPane paints each pane in a fixed order. drawCells and drawMerges paint fills
 * straight away but only queue border and text jobs in borders_ and texts_, so drawBorders and
 * drawTexts later put every border and every text above every fill of that pane. Queued jobs refer
 * to conditional-format results by index into cfResults_, which is cleared only at the start of a
 * pane or of layoutCell.
 */
#include "grid/grid_render.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "core/sheet.h"
#include "core/style.h"
#include "core/workbook.h"
#include "format/format_code.h"

namespace cellora {

namespace {

// Horizontal placement of a text run inside its cell or merged area.
enum class Align { Left, Center, Right };

// Order matches the edges array of a border job and the loop index in drawBorders: top, bottom,
// left, right.
enum Side { Top, Bottom, Left, Right };

// Same rule as the grid's own emptiness test: a record with a non-blank value or with a formula
// counts, so a formula whose result is blank still gets a text job.
bool hasContent(const CellRecord* rec) {
    return rec && (!rec->v.isBlank() || rec->hasFormula());
}

// Coarse test on indices only, taking the first and last axis items as the lowest and highest
// index; both lists must be non-empty, which render guarantees by skipping empty panes. drawMerges
// follows it with a pixel test.
bool intersects(const Rect& m, const std::vector<AxisItem>& cols,
                const std::vector<AxisItem>& rows) {
    return m.c2 >= cols.front().i && m.c1 <= cols.back().i && m.r2 >= rows.front().i &&
           m.r1 <= rows.back().i;
}

// Works on a copy, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

}  // namespace

// ---- The frame -------------------------------------------------------------------------------

void GridPainter::render(QPainter& p) {
    // Everything is drawn between save and restore, so clip, pen, brush and render hints never
    // leak to the caller.
    Grid& g = grid_;
    const GridTheme& theme = g.theme();
    const QRectF area(0, 0, g.W(), g.H());
    p.save();
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Converts the device's vertical DPI into points per pixel; at 96 DPI this is 72 / 96 = 0.75.
    if (p.device()) g.text().setPointsPerPixel(72.0 / p.device()->logicalDpiY());
    // With a translucent theme, Source composition first wipes old pixels, since a SourceOver fill
    // of a translucent background would blend with whatever was there.
    if (theme.transparent) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.fillRect(area, theme.bg);
    Sheet* sheet = g.sheet();
    // Without a sheet or a workbook only the background is painted; the early return still
    // restores to balance the save.
    if (!sheet || !g.workbook()) {
        p.restore();
        return;
    }
    // Merges are refreshed before any pane asks for them through mergeAtFresh.
    g.refreshMerges();

    const AxisList cols = g.listCols();
    const AxisList rows = g.listRows();
    const double hw = g.hw(), hh = g.hh(), fW = g.fW(), fH = g.fH();
    const double W = g.W(), H = g.H();
    // Scrolling columns with scrolling rows, frozen columns with scrolling rows, scrolling columns
    // with frozen rows, then the frozen corner; each is painted under its own clip.
    const Pane panes[] = {
        {QRectF(hw + fW, hh + fH, W - hw - fW, H - hh - fH), &cols.scroll, &rows.scroll},
        {QRectF(hw, hh + fH, fW, H - hh - fH), &cols.frozen, &rows.scroll},
        {QRectF(hw + fW, hh, W - hw - fW, fH), &cols.scroll, &rows.frozen},
        {QRectF(hw, hh, fW, fH), &cols.frozen, &rows.frozen},
    };
    // A pane with no width or height, or an empty axis list, is skipped; drawGridlines and
    // intersects rely on both lists being non-empty.
    for (const Pane& pane : panes) {
        if (pane.rect.width() <= 0 || pane.rect.height() <= 0 || pane.cols->empty() ||
            pane.rows->empty()) {
            continue;
        }
        p.setClipRect(pane.rect);
        drawPane(p, pane);
    }
    // Headings and freeze lines are clipped only to the whole area, not to a pane.
    p.setClipRect(area);

    if (g.headings()) drawHeaders(p, cols, rows);

    // A width of 0 gives Qt's cosmetic one-pixel pen; each line is drawn only when frozen columns
    // or rows exist.
    QPen freeze(theme.freeze, 0);
    p.setPen(freeze);
    if (g.fc() > 0) {
        const double x = g.px(hw + fW);
        p.drawLine(QLineF(x, hh, x, H));
    }
    if (g.fr() > 0) {
        const double y = g.px(hh + fH);
        p.drawLine(QLineF(hw, y, W, y));
    }
    p.restore();
}

void GridPainter::drawPane(QPainter& p, const Pane& pane) {
    // The per-pane buffers are cleared first so jobs and conditional-format indices from the
    // previous pane cannot be reused.
    borders_.clear();
    texts_.clear();
    cfResults_.clear();
    // The order is the layering: gridlines, cell fills, merge fills that cover gridlines inside
    // merges, borders, text, filter buttons, then the selection overlays on top.
    drawGridlines(p, pane);
    drawCells(p, pane);
    drawMerges(p, pane);
    drawBorders(p);
    drawTexts(p);
    drawFilterButtons(p, pane);
    drawOverlays(p);
}

// ---- Cells -----------------------------------------------------------------------------------

void GridPainter::drawGridlines(QPainter& p, const Pane& pane) {
    // Gridlines need both the grid's own switch and the sheet's showGrid; each line sits at the
    // trailing edge of its column or row and spans the pane's extent.
    if (!grid_.gridlines() || !grid_.sheet()->showGrid) return;
    const auto& cols = *pane.cols;
    const auto& rows = *pane.rows;
    const double top = rows.front().p, bottom = rows.back().p + rows.back().s;
    const double left = cols.front().p, right = cols.back().p + cols.back().s;
    // Up to 256 lines stay in inline storage; more spill to the heap.
    QVarLengthArray<QLineF, 256> lines;
    for (const AxisItem& c : cols) {
        const double x = grid_.px(c.p + c.s);
        lines.append(QLineF(x, top, x, bottom));
    }
    for (const AxisItem& r : rows) {
        const double y = grid_.px(r.p + r.s);
        lines.append(QLineF(left, y, right, y));
    }
    p.setPen(QPen(grid_.theme().grid, 0));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Returns an index into cfResults_, or -1 with no engine, no rules or no result; an index rather
// than a pointer survives push_back reallocating the vector.
int GridPainter::evaluateCf(int32_t r, int32_t c) {
    const Sheet& sheet = *grid_.sheet();
    CfEngine* cf = grid_.cfEngine();
    if (!cf || sheet.cf.empty()) return -1;
    auto result = cf->evaluate(sheet, r, c);
    if (!result) return -1;
    cfResults_.push_back(std::move(*result));
    return static_cast<int>(cfResults_.size()) - 1;
}

// Cells with neither a record nor a conditional result are skipped, and cells under a merge are
// left to drawMerges. A conditional fill wins over the style's fill, and adjusted(0, 0, 1, 1)
// widens the fill by one pixel to cover the gridline on the cell's right and bottom edge.
void GridPainter::drawCells(QPainter& p, const Pane& pane) {
    const Sheet& sheet = *grid_.sheet();
    const Workbook& wb = *grid_.workbook();
    const bool merges = !sheet.merges.empty();
    for (const AxisItem& row : *pane.rows) {
        for (const AxisItem& col : *pane.cols) {
            const CellRecord* rec = sheet.get(row.i, col.i);
            const int cf = evaluateCf(row.i, col.i);
            if (!rec && cf < 0) continue;
            if (merges && grid_.mergeAtFresh(row.i, col.i)) continue;
            const StyleRecord& style = wb.styleOf(rec ? rec->s : 0);
            const QRectF rect(col.p, row.p, col.s, row.s);
            QColor fill;
            if (cf >= 0 && cfResults_[cf].fill) {
                fill = parseColor(*cfResults_[cf].fill);
            } else if (style.fill) {
                fill = parseColor(*style.fill);
            }
            if (fill.isValid()) p.fillRect(rect.adjusted(0, 0, 1, 1), fill);
            if (cf >= 0 && cfResults_[cf].bar) {
                const CfBar& bar = *cfResults_[cf].bar;
                // A data bar is inset 2 pixels and at least 1 pixel wide: a 64-pixel cell at pct
                // 0.5 gets (64 − 4) × 0.5 = 30 pixels, drawn at 75% opacity.
                const double w = std::max(1.0, (rect.width() - 4) * bar.pct);
                p.fillRect(QRectF(rect.x() + 2, rect.y() + 2, w, rect.height() - 4),
                           withAlpha(parseColor(bar.color), 0.75));
            }
            if (style.bt || style.bb || style.bl || style.br) {
                // The job remembers whether the cell had a fill, which drawBorderEdge uses to
                // choose the automatic colour.
                borders_.push_back(
                    {{style.bt ? &*style.bt : nullptr, style.bb ? &*style.bb : nullptr,
                      style.bl ? &*style.bl : nullptr, style.br ? &*style.br : nullptr},
                     rect,
                     fill.isValid()});
            }
            if (hasContent(rec)) texts_.push_back({row.i, col.i, rect, rec, cf, false});
        }
    }
}

// The merge's pixel right edge is the next column's x, or for the last column its x plus width;
// the bottom works the same way. The whole area is filled with the conditional fill, the style
// fill or the theme background, hiding the gridlines inside the merge.
void GridPainter::drawMerges(QPainter& p, const Pane& pane) {
    const Sheet& sheet = *grid_.sheet();
    const Workbook& wb = *grid_.workbook();
    const GridTheme& theme = grid_.theme();
    for (const Rect& m : sheet.merges) {
        if (!intersects(m, *pane.cols, *pane.rows)) continue;
        const double x = grid_.colX(m.c1), y = grid_.rowY(m.r1);
        const double right =
            m.c2 + 1 < MaxCols ? grid_.colX(m.c2 + 1) : grid_.colX(m.c2) + grid_.colW(m.c2);
        const double bottom =
            m.r2 + 1 < MaxRows ? grid_.rowY(m.r2 + 1) : grid_.rowY(m.r2) + grid_.rowH(m.r2);
        const QRectF rect(x, y, right - x, bottom - y);
        if (!rect.intersects(pane.rect)) continue;
        const CellRecord* rec = sheet.get(m.r1, m.c1);
        const int cf = evaluateCf(m.r1, m.c1);
        const StyleRecord& style = wb.styleOf(rec ? rec->s : 0);
        QColor fill;
        if (cf >= 0 && cfResults_[cf].fill) {
            fill = parseColor(*cfResults_[cf].fill);
        } else if (style.fill) {
            fill = parseColor(*style.fill);
        }
        // With a translucent theme and no fill, the area is first cleared to transparent so the
        // background does not blend over the gridlines already drawn.
        if (!fill.isValid() && theme.transparent) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(rect.adjusted(0, 0, 1, 1), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.fillRect(rect.adjusted(0, 0, 1, 1), fill.isValid() ? fill : theme.bg);

        // The merged area's edges come from its corner cells.
        auto styleAt = [&](int32_t r, int32_t c) -> const StyleRecord& {
            const CellRecord* cell = sheet.get(r, c);
            return wb.styleOf(cell ? cell->s : 0);
        };
        const StyleRecord& tl = style;
        const StyleRecord& tr = styleAt(m.r1, m.c2);
        const StyleRecord& bl = styleAt(m.r2, m.c1);
        const StyleRecord& br = styleAt(m.r2, m.c2);
        // Returns the first edge in the list that is set. Example: if the bottom-left cell has no
        // bottom border but the bottom-right cell does, the merge takes the bottom-right one; the
        // top-left cell is the last fallback for bottom and right.
        auto pick =
            [](std::initializer_list<const std::optional<BorderEdge>*> list) -> const BorderEdge* {
            for (const auto* e : list) {
                if (*e) return &**e;
            }
            return nullptr;
        };
        const BorderEdge* edges[4] = {
            pick({&tl.bt, &tr.bt}),
            pick({&bl.bb, &br.bb, &tl.bb}),
            pick({&tl.bl, &bl.bl}),
            pick({&tr.br, &br.br, &tl.br}),
        };
        if (edges[0] || edges[1] || edges[2] || edges[3]) {
            borders_.push_back({{edges[0], edges[1], edges[2], edges[3]}, rect, fill.isValid()});
        }
        // The merge's text is laid out across the whole merged rectangle and marked merged, which
        // stops it spilling into neighbours.
        if (hasContent(rec)) texts_.push_back({m.r1, m.c1, rect, rec, cf, true});
    }
}

// ---- Borders ---------------------------------------------------------------------------------

void GridPainter::drawBorders(QPainter& p) {
    // Antialiasing is on only for borders and is switched off again so later fills and text keep
    // hard pixel edges.
    if (borders_.empty()) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const BorderJob& job : borders_) {
        for (int side = 0; side < 4; ++side) {
            if (job.edges[side]) drawBorderEdge(p, *job.edges[side], side, job.rect, job.filled);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void GridPainter::drawBorderEdge(QPainter& p, const BorderEdge& edge, int side, const QRectF& rect,
                                 bool filled) {
    const GridTheme& theme = grid_.theme();
    // An empty or unparsable colour becomes the theme's text colour; with lightAuto, pure black on
    // an unfilled cell is also replaced by the theme's text colour.
    QColor color = edge.color.empty() ? theme.text : parseColor(edge.color);
    if (!color.isValid() || (theme.lightAuto && !filled && edge.color == u"#000000"))
        color = theme.text;

    // Only medium and thick change the width; dash lengths are in pen-width units, as Qt's dash
    // patterns are; any other style, including an unknown one, is a solid 1-pixel line.
    double width = 1;
    QList<qreal> dashes;
    bool twin = false;
    const std::u16string_view style = edge.style;
    if (style == u"medium") {
        width = 2;
    } else if (style == u"thick") {
        width = 3;
    } else if (style == u"dashed") {
        dashes = {4, 2};
    } else if (style == u"dotted") {
        dashes = {1, 1.5};
    } else if (style == u"hair") {
        dashes = {1, 1};
    } else if (style == u"double") {
        twin = true;
    }
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    p.setPen(pen);

    // End points on whole pixels; odd widths move half a pixel across so they cover whole pixels.
    const bool horizontal = side == Top || side == Bottom;
    const double a1 = std::round(horizontal ? rect.left() : rect.top());
    const double a2 = std::round(horizontal ? rect.right() : rect.bottom());
    double across = side == Top      ? rect.top()
                    : side == Bottom ? rect.bottom()
                    : side == Left   ? rect.left()
                                     : rect.right();
    across = std::round(across);
    auto line = [&](double at) {
        if (horizontal) {
            p.drawLine(QLineF(a1, at, a2, at));
        } else {
            p.drawLine(QLineF(at, a1, at, a2));
        }
    };
    // Example for a top edge at y = 10.3: across is 10, a 1-pixel line goes at 10.5 and fills
    // pixel row 10, a 2-pixel line at 10 fills rows 9 and 10, and a double border puts lines at
    // 9.5 and 11.5, filling rows 9 and 11 with row 10 left as the gap.
    if (twin) {
        line(across - 1 + 0.5);
        line(across + 1 + 0.5);
    } else {
        line(static_cast<int>(width) % 2 == 1 ? across + 0.5 : across);
    }
}

// ---- Text ------------------------------------------------------------------------------------

bool GridPainter::usableNeighbour(int32_t r, int32_t c) const {
    // A column next to the cell can take spilled text only if it is inside the sheet, has no
    // content and is not part of a merge.
    if (c < 0 || c >= MaxCols) return false;
    if (hasContent(grid_.sheet()->get(r, c))) return false;
    return grid_.mergeAtFresh(r, c) == nullptr;
}

// The output is reset first because drawTexts reuses one layout for every job; an empty shown
// string returns with no runs and no font, which drawTextLayout treats as nothing to draw.
void GridPainter::layoutText(const TextJob& job, CellTextLayout& out) {
    out.runs.clear();
    out.clip.reset();
    out.font = nullptr;
    const Grid& g = grid_;
    const Sheet& sheet = *g.sheet();
    const CellRecord& rec = *job.rec;
    const StyleRecord& style = g.workbook()->styleOf(rec.s);
    const CfResult* cf = job.cf >= 0 ? &cfResults_[job.cf] : nullptr;
    const std::u16string_view code =
        style.fmt ? std::u16string_view(*style.fmt) : std::u16string_view();
    GridText& text = grid_.text();

    // 1. The text: the formula itself when formulas are shown, otherwise the formatted value.
    QString shown;
    QColor sectionColor;
    bool resultIsNumber = false;
    const bool formulaShown = g.showFormulas() && rec.hasFormula();
    if (formulaShown) {
        const auto f = rec.formula();
        shown =
            QStringLiteral("=") + QString::fromUtf16(f.data(), static_cast<qsizetype>(f.size()));
    } else {
        // GridText::display turns the record and the style's number format code into the shown
        // text, an optional section colour and whether the result is numeric.
        const DisplayText& d = text.display(sheet.id, cellKeyOf(job.r, job.c), rec, code);
        shown = d.text;
        sectionColor = d.color;
        resultIsNumber = d.isNumber;
    }
    if (shown.isEmpty()) return;

    // 2. Font, 3. alignment, 4. colour.
    const bool addBold = cf && cf->bold.value_or(false) && !style.bold.value_or(false);
    const bool addItalic = cf && cf->italic.value_or(false) && !style.italic.value_or(false);
    const GridFont& font = text.fontFor(rec.s, style, g.zoom(), addBold, addItalic);
    out.font = &font;
    // Defaults depend on the stored value: numbers right, logical and error values centred,
    // everything else left; the style's h overrides only with left, center or right.
    Align align = rec.v.isNumber()                         ? Align::Right
                  : (rec.v.isLogical() || rec.v.isError()) ? Align::Center
                                                           : Align::Left;
    if (style.h) {
        if (*style.h == u"left") align = Align::Left;
        if (*style.h == u"center") align = Align::Center;
        if (*style.h == u"right") align = Align::Right;
    }
    QColor color;
    // Colour precedence: the conditional colour, then the format section's colour, then the
    // style's colour, then the theme's text colour.
    if (cf && cf->color) color = parseColor(*cf->color);
    if (!color.isValid()) color = sectionColor;
    if (!color.isValid() && style.color) color = parseColor(*style.color);
    out.color = color.isValid() ? color : g.theme().text;
    out.underline = style.underline.value_or(false);
    out.strike = style.strike.value_or(false);

    // 5. Metrics.
    const double z = g.zoom();
    const double f = font.size;
    const double b = 3 * z;
    const double indent = style.indent.value_or(0) * 9 * z;
    const double lineH = 1.2 * f;
    const QRectF& rect = job.rect;
    const double avail = rect.width() - 2 * b - indent;
    const std::u16string_view valign = style.v ? std::u16string_view(*style.v) : u"bottom";
    auto place = [&](double width) {
        return align == Align::Right    ? rect.right() - b - width
               : align == Align::Center ? rect.left() + (rect.width() - width) / 2
                                        : rect.left() + b + indent;
    };
    qsizetype marker = shown.indexOf(QChar(FillMarker));
    // Fills with as many "#" as fit in the available width, at least one: 85 pixels with a 7-pixel
    // "#" gives 12.
    auto hashes = [&](QString& into) {
        const double hash = text.measure(font, QStringLiteral("#"));
        const auto n = std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(avail / hash)));
        into = QString(n, u'#');
    };
    // A number with a fill (the accounting codes) too wide for its cell shows "#" characters
    // like any other number, rather than its two parts drawn over each other.
    if (marker >= 0 && resultIsNumber && !formulaShown) {
        QString parts = shown;
        parts.remove(QChar(FillMarker));
        // The half-pixel tolerance, used for every fit test below, keeps rounding in measure from
        // turning a just-fitting value into "#" characters.
        if (text.measure(font, parts) > avail + 0.5) {
            hashes(shown);
            marker = -1;
        }
    }

    // Wrapped text: a block of lines placed by the vertical alignment, clipped to the cell.
    if (style.wrap.value_or(false) && marker < 0 && !rec.v.isNumber()) {
        const auto& lines = text.wrapLines(font, shown, std::max(4.0, avail));
        const double block = static_cast<double>(lines.size()) * lineH;
        const double top = valign == u"top"      ? rect.top() + 1
                           : valign == u"middle" ? rect.center().y() - block / 2
                                                 : rect.bottom() - block - 1;
        out.clip = rect;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double w = text.measure(font, lines[i]);
            out.runs.push_back(
                {lines[i], place(w), top + static_cast<double>(i) * lineH + 0.95 * f, w});
        }
        return;
    }

    // Single lines use the same vertical rule, with bottom as the default when the style names no
    // alignment.
    const double lineTop = valign == u"top"      ? rect.top() + 1
                           : valign == u"middle" ? rect.center().y() - lineH / 2
                                                 : rect.bottom() - lineH - 1;
    const double baseline = lineTop + 0.95 * f;

    // Fill markers: the left part at the left, the rest at the right, the gap left empty.
    if (marker >= 0) {
        const QString left = shown.left(marker);
        QString right = shown.mid(marker + 1);
        right.remove(QChar(FillMarker));
        out.clip = rect;
        const double lw = text.measure(font, left), rw = text.measure(font, right);
        if (!left.isEmpty()) out.runs.push_back({left, rect.left() + b, baseline, lw});
        if (!right.isEmpty()) out.runs.push_back({right, rect.right() - b - rw, baseline, rw});
        return;
    }

    // Newlines become spaces so the text stays on one line.
    if (shown.contains(u'\n')) shown.replace(u'\n', u' ');
    double width = text.measure(font, shown);

    // Numbers that do not fit: fewer digits under General, else "#" across the cell.
    if (!formulaShown && resultIsNumber && width > avail + 0.5) {
        bool fitted = false;
        if (rec.v.isNumber() && isGeneralCode(code)) {
            for (int digits = 9; digits >= 1 && !fitted; --digits) {
                const QString candidate =
                    QString::fromStdU16String(shortGeneral(rec.v.asNumber(), digits));
                const double w = text.measure(font, candidate);
                if (w <= avail + 0.5) {
                    shown = candidate;
                    width = w;
                    fitted = true;
                }
            }
        }
        if (!fitted) {
            hashes(shown);
            width = text.measure(font, shown);
        }
    }

    const double x = place(width);
    double spanLeft = rect.left(), spanRight = rect.right();
    // Text runs into empty neighbours of its row.
    if (rec.v.isText() && width > avail + 0.5 && !job.merged) {
        constexpr int MaxNeighbours = 59;
        // Rightward spill also stops once the span passes 50 pixels beyond the grid's right edge.
        const double limit = g.W() + 50;
        if (align == Align::Left) {
            for (int k = 1; k <= MaxNeighbours; ++k) {
                if (x + width <= spanRight - b || spanRight > limit) break;
                if (!usableNeighbour(job.r, job.c + k)) break;
                spanRight += g.colW(job.c + k);
            }
        } else if (align == Align::Right) {
            for (int k = 1; k <= MaxNeighbours; ++k) {
                if (x >= spanLeft + b) break;
                if (!usableNeighbour(job.r, job.c - k)) break;
                spanLeft -= g.colW(job.c - k);
            }
        } else {
            // Each side gains whole neighbours until it has half of the excess width.
            const double half = (width - avail) / 2;
            for (int k = 1; k <= MaxNeighbours && spanRight - rect.right() < half; ++k) {
                if (!usableNeighbour(job.r, job.c + k)) break;
                spanRight += g.colW(job.c + k);
            }
            for (int k = 1; k <= MaxNeighbours && rect.left() - spanLeft < half; ++k) {
                if (!usableNeighbour(job.r, job.c - k)) break;
                spanLeft -= g.colW(job.c - k);
            }
        }
    }
    const double span = spanRight - spanLeft;
    // A clip is set only when the text overruns its span less padding or the font is taller than
    // the row (1.1 × size > row height); otherwise the run is drawn unclipped.
    if (width > span - 2 * b + 0.5 || 1.1 * f > rect.height()) {
        out.clip = QRectF(spanLeft, rect.top(), span, rect.height());
    }
    out.runs.push_back({shown, x, baseline, width});
}

// save and restore happen only when a clip is set; IntersectClip keeps the pane's clip as well.
void GridPainter::drawTextLayout(QPainter& p, const CellTextLayout& layout) {
    if (layout.runs.empty()) return;
    if (layout.clip) {
        p.save();
        p.setClipRect(*layout.clip, Qt::IntersectClip);
    }
    const GridFont& font = *layout.font;
    p.setFont(font.font);
    p.setPen(layout.color);
    GridText& text = grid_.text();
    for (const TextRun& run : layout.runs) text.draw(p, font, run.text, run.x, run.baseline);
    // Line thickness is the font size / 14, at least 1 pixel; underline sits 0.12 of the size
    // below the baseline, strike-through 0.3 above it, each snapped to a pixel centre. Example at
    // size 14: a 1-pixel line at round(baseline + 1.68) + 0.5.
    if (layout.underline || layout.strike) {
        const double f = font.size;
        const double w = std::max(1.0, f / 14);
        for (const TextRun& run : layout.runs) {
            if (layout.underline) {
                const double y = std::round(run.baseline + 0.12 * f) + 0.5;
                p.fillRect(QRectF(run.x, y - w / 2, run.width, w), layout.color);
            }
            if (layout.strike) {
                const double y = std::round(run.baseline - 0.3 * f) + 0.5;
                p.fillRect(QRectF(run.x, y - w / 2, run.width, w), layout.color);
            }
        }
    }
    if (layout.clip) p.restore();
}

void GridPainter::drawTexts(QPainter& p) {
    // The cell named by editedCell gets no text here, so only the editor's text shows at that
    // spot.
    for (const TextJob& job : texts_) {
        if (grid_.editedCell && grid_.editedCell->r == job.r && grid_.editedCell->c == job.c)
            continue;
        layoutText(job, layout_);
        drawTextLayout(p, layout_);
    }
}

CellTextLayout GridPainter::layoutCell(int32_t r, int32_t c) {
    // Lays out one cell's text outside a paint: a cell inside a merge is redirected to the merge's
    // top-left cell and flagged merged, and cfResults_ is cleared so the single conditional result
    // gets index 0.
    CellTextLayout out;
    Sheet* sheet = grid_.sheet();
    if (!sheet || !grid_.workbook()) return out;
    grid_.refreshMerges();
    bool merged = false;
    if (const Rect* m = grid_.mergeAtFresh(r, c)) {
        r = m->r1;
        c = m->c1;
        merged = true;
    }
    const CellRecord* rec = sheet->get(r, c);
    if (!hasContent(rec)) return out;
    cfResults_.clear();
    const int cf = evaluateCf(r, c);
    layoutText({r, c, grid_.cellRect(r, c), rec, cf, merged}, out);
    return out;
}

// ---- Filter buttons and overlays -------------------------------------------------------------

void GridPainter::drawFilterButtons(QPainter& p, const Pane& pane) {
    // Buttons appear only in panes that show the filter's first row, one per filter column present
    // in the pane. Their size is 16 × zoom clamped to 0.7–1.5, so 11.2 to 24 pixels, set 1 pixel
    // inside the cell's bottom-right corner.
    const Sheet& sheet = *grid_.sheet();
    if (!sheet.filter) return;
    const FilterState& filter = *sheet.filter;
    const auto row = std::find_if(pane.rows->begin(), pane.rows->end(),
                                  [&](const AxisItem& it) { return it.i == filter.rect.r1; });
    if (row == pane.rows->end()) return;
    const GridTheme& theme = grid_.theme();
    const double i = 16 * std::clamp(grid_.zoom(), 0.7, 1.5);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const AxisItem& col : *pane.cols) {
        if (col.i < filter.rect.c1 || col.i > filter.rect.c2) continue;
        const double X = col.p + col.s, Y = row->p + row->s;
        const QRectF box(X - i - 1, Y - i - 1, i, i);
        p.fillRect(box, theme.filterBg);
        p.setPen(QPen(theme.filterLine, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        const QPointF tri[3] = {box.topLeft() + QPointF(0.28 * i, 0.4 * i),
                                box.topLeft() + QPointF(0.72 * i, 0.4 * i),
                                box.topLeft() + QPointF(0.5 * i, 0.68 * i)};
        p.setPen(Qt::NoPen);
        // The arrow uses the accent colour when filter.cols contains the column, otherwise the
        // text colour.
        p.setBrush(filter.cols.contains(col.i) ? theme.accent : theme.text);
        p.drawPolygon(tri, 3);
    }
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void GridPainter::drawOverlays(QPainter& p) {
    Grid& g = grid_;
    const Sheet& sheet = *g.sheet();
    const GridTheme& theme = g.theme();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);

    // A highlight naming another sheet is skipped (names compared case-insensitively); one with no
    // sheet is always drawn, with a 7% tint and a 2-pixel outline inset 1 pixel.
    for (const ReferenceHighlight& ref : g.referenceHighlights) {
        if (ref.sheet &&
            QString::fromStdU16String(*ref.sheet)
                    .compare(QString::fromStdU16String(sheet.name), Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QRectF r = g.rectPx(g.expandForMerges(ref.rect));
        p.fillRect(r, withAlpha(ref.color, 0.07));
        p.setPen(QPen(ref.color, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }

    if (g.clipboardRect) {
        if (const auto mark = g.clipboardRect(); mark && mark->sheetId == sheet.id) {
            QPen pen(theme.accent, 1.5, Qt::CustomDashLine, Qt::FlatCap);
            // Dash lengths are divided by the 1.5 pen width, giving 5-pixel dashes and 4-pixel
            // gaps.
            pen.setDashPattern({5 / 1.5, 4 / 1.5});
            p.setPen(pen);
            p.drawRect(g.rectPx(mark->rect).adjusted(1, 1, -1, -1));
        }
    }

    const auto& ranges = g.selectionRects();
    const CellAddress active = g.active();
    const Rect activeRect = g.expandForMerges(Rect{active.r, active.c, active.r, active.c});
    // A multi-cell range is tinted unless it is just the merged active cell; in the last range the
    // active cell gets a thin outline. Every range gets a 2-pixel accent frame unless pointMode is
    // set.
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const Rect& range = ranges[k];
        const QRectF r = g.rectPx(range);
        if (range.cellCount() > 1 && range != activeRect) {
            p.fillRect(r, theme.selFill);
            if (k + 1 == ranges.size() && range.contains(active.r, active.c)) {
                p.setPen(QPen(theme.accent, 1));
                p.drawRect(g.rectPx(activeRect).adjusted(1.5, 1.5, -1.5, -1.5));
            }
        }
        if (!g.pointMode) {
            p.setPen(QPen(theme.accent, 2));
            p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

    const Rect& range = g.range();
    // The fill handle is an 8-pixel square around the current range's bottom-right corner with a
    // 6-pixel accent centre; it is hidden while the editor is open and when the range reaches the
    // last row or column.
    if (!g.editorOpen && range.r2 < MaxRows - 1 && range.c2 < MaxCols - 1) {
        const QRectF r = g.rectPx(range);
        const double X = r.right(), Y = r.bottom();
        p.fillRect(QRectF(X - 5, Y - 5, 8, 8), theme.solid);
        p.fillRect(QRectF(X - 4, Y - 4, 6, 6), theme.accent);
    }

    if (g.dragPreview) {
        // Moves are outlined in the text colour, other drags in the accent colour; with a 2-pixel
        // pen the pattern gives 4-pixel dashes and 3-pixel gaps.
        QPen pen(g.dragPreview->move ? theme.text : theme.accent, 2, Qt::CustomDashLine,
                 Qt::FlatCap);
        pen.setDashPattern({4 / 2.0, 3 / 2.0});
        p.setPen(pen);
        p.drawRect(g.rectPx(g.dragPreview->rect).adjusted(1, 1, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// ---- Headings --------------------------------------------------------------------------------

void GridPainter::drawHeadingText(QPainter& p, const GridFont& font, const QString& text,
                                  const QRectF& box, const QColor& color) {
    GridText& cache = grid_.text();
    const double w = cache.measure(font, text);
    // The text is centred horizontally in the box using its measured width.
    const double x = box.left() + (box.width() - w) / 2;
    // Centred on the middle of the em box, 1 pixel below the box's centre.
    const double baseline =
        box.center().y() + 1 + (font.metrics.ascent() - font.metrics.descent()) / 2;
    p.setPen(color);
    cache.draw(p, font, text, x, baseline);
}

void GridPainter::drawHeadings(QPainter& p, const std::vector<AxisItem>& items, const QRectF& strip,
                               bool columns) {
    // A heading counts as selected when any selection range covers its index, and as wholly
    // selected when any covering range spans whole columns or rows. Columns are labelled with
    // letters, rows with 1-based numbers, each with a separator at its trailing edge and a 2-pixel
    // accent bar on the side facing the cells when selected.
    if (strip.width() <= 0 || strip.height() <= 0) return;
    Grid& g = grid_;
    const GridTheme& theme = g.theme();
    // The heading's depth across the strip: the column headings' height, the row headings' width.
    const double depth = columns ? g.hh() : g.hw();
    p.setClipRect(strip);
    if (theme.transparent) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(strip, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.fillRect(strip, theme.hdrBg);
    // The heading font follows the zoom only between 0.6 and 2.0.
    const GridFont& font = g.text().headingFont(std::clamp(g.zoom(), 0.6, 2.0));
    p.setFont(font.font);
    const auto& ranges = g.selectionRects();
    for (const AxisItem& item : items) {
        bool selected = false, whole = false;
        for (const Rect& r : ranges) {
            if (columns ? (item.i >= r.c1 && item.i <= r.c2) : (item.i >= r.r1 && item.i <= r.r2)) {
                selected = true;
                whole = whole || (columns ? r.wholeColumns() : r.wholeRows());
            }
        }
        const QRectF box =
            columns ? QRectF(item.p, 0, item.s, depth) : QRectF(0, item.p, depth, item.s);
        if (selected) p.fillRect(box, whole ? theme.hdrAllSelBg : theme.hdrSelBg);
        const QString label = columns ? QString::fromStdU16String(columnLetters(item.i))
                                      : QString::number(item.i + 1);
        drawHeadingText(p, font, label, box, selected ? theme.hdrSelText : theme.hdrText);
        p.setPen(QPen(theme.hdrLine, 0));
        const double edge = g.px(item.p + item.s);
        p.drawLine(columns ? QLineF(edge, 0, edge, depth) : QLineF(0, edge, depth, edge));
        if (selected) {
            p.fillRect(columns ? QRectF(item.p, depth - 2, item.s, 2)
                               : QRectF(depth - 2, item.p, 2, item.s),
                       theme.accent);
        }
    }
}

void GridPainter::drawHeaders(QPainter& p, const AxisList& cols, const AxisList& rows) {
    Grid& g = grid_;
    const GridTheme& theme = g.theme();
    const double hw = g.hw(), hh = g.hh(), fW = g.fW(), fH = g.fH();
    const double W = g.W(), H = g.H();
    // The four strips mirror the four panes, then the clip is widened again for the corner.
    drawHeadings(p, cols.scroll, QRectF(hw + fW, 0, W - hw - fW, hh), true);
    drawHeadings(p, cols.frozen, QRectF(hw, 0, fW, hh), true);
    drawHeadings(p, rows.scroll, QRectF(0, hh + fH, hw, H - hh - fH), false);
    drawHeadings(p, rows.frozen, QRectF(0, hh, hw, fH), false);

    p.setClipRect(QRectF(0, 0, W, H));
    const QRectF corner(0, 0, hw, hh);
    if (theme.transparent) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(corner, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.fillRect(corner, theme.hdrBg);
    const double s = std::clamp(g.zoom(), 0.6, 2.0);
    // The corner triangle sits in the corner's bottom-right, with legs 14 pixels times the clamped
    // zoom long.
    const QPointF tri[3] = {{hw - 4, hh - 14 * s}, {hw - 4, hh - 4}, {hw - 14 * s, hh - 4}};
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.corner);
    p.drawPolygon(tri, 3);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(theme.hdrLine, 0));
    // The last two lines separate the headings from the cells across the full width and height.
    p.drawLine(QLineF(0, g.px(hh), W, g.px(hh)));
    p.drawLine(QLineF(g.px(hw), 0, g.px(hw), H));
}

}  // namespace cellora
