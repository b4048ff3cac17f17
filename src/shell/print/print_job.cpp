/*
 * Lays a print table out on pages and drives the print dialog. printSheet builds the table, warns
 * about empty or cut sheets, keeps the table and opens the dialog after a delay. openDialog asks
 * through askPrint, which a responder set by setPrintResponder can replace, and hands the table to
 * paintPrintTable. paintPrintTable converts the page's room into table pixels and splits rows and
 * columns into runs that fit with runsOf. PagePainter then draws each pair of runs on its own
 * page, with column runs outer and row runs inner. A single-shot timer drops the table once the
 * dialog is done or its time runs out.
 */
#include "shell/print/print_job.h"

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>

#include "core/address.h"
#include "core/workbook.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/print/print_table.h"
#include "shell/widgets/notice.h"

namespace cellora {

namespace {

// Table sizes count 96 per inch; k scales them to printer pixels, so a 1200 dpi printer gives k
// 12.5.
constexpr double PrintDpi = 96;  // the table's pixels
constexpr double MarginInch = 0.6;
// Height of the column-letter band in table pixels, drawn only when gridlines are on.
constexpr double HeadingRowHeight = 20;
const QColor HeadingFill(0xee, 0xee, 0xee);
const QColor GridColor(0x99, 0x99, 0x99);

// One responder for the whole process, empty until setPrintResponder stores one.
PrintResponder& responder() {
    static PrintResponder r;
    return r;
}

// Splits sizes into runs that fit `room` (each run at least one item).
std::vector<std::pair<int, int>> runsOf(const std::vector<double>& sizes, double room) {
    std::vector<std::pair<int, int>> runs;
    int start = 0;
    double used = 0;
    for (int i = 0; i < int(sizes.size()); ++i) {
        // A new run starts only when the current one already holds an item, so an item larger than
        // the room still gets a page of its own. Sizes 40, 40, 40 with room 100 give runs [0,2)
        // and [2,3).
        if (i > start && used + sizes[std::size_t(i)] > room) {
            runs.emplace_back(start, i);
            start = i;
            used = 0;
        }
        used += sizes[std::size_t(i)];
    }
    // Empty sizes give no runs, and so no pages.
    if (start < int(sizes.size())) runs.emplace_back(start, int(sizes.size()));
    return runs;
}

void strokeEdge(QPainter& p, const PrintEdge& edge, QPointF a, QPointF b, double k, bool vertical) {
    // Widths scale with k but never drop below one device pixel.
    QPen pen(edge.color, std::max(1.0, edge.width * k), edge.style, Qt::FlatCap);
    p.setPen(pen);
    if (!edge.doubled) {
        p.drawLine(a, b);
        return;
    }
    // A double edge is two thin lines set k to either side of the edge: left and right of a
    // vertical edge, above and below a horizontal one.
    pen.setWidthF(std::max(1.0, k));
    p.setPen(pen);
    const QPointF shift = vertical ? QPointF(k, 0) : QPointF(0, k);
    p.drawLine(a - shift, b - shift);
    p.drawLine(a + shift, b + shift);
}

class PagePainter {
  public:
    PagePainter(const PrintTable& table, QPainter& p, double k) : t_(table), p_(p), k_(k) {
        // colX_ and rowY_ are running sums, one longer than the sizes: widths 64 and 80 give 0,
        // 64, 144, so column i spans colX_[i] to colX_[i+1].
        colX_.assign(t_.widths.size() + 1, 0);
        for (std::size_t i = 0; i < t_.widths.size(); ++i) colX_[i + 1] = colX_[i] + t_.widths[i];
        rowY_.assign(t_.heights.size() + 1, 0);
        for (std::size_t i = 0; i < t_.heights.size(); ++i) rowY_[i + 1] = rowY_[i] + t_.heights[i];
        byRow_.assign(t_.heights.size(), {});
        // byRow_ lists cells by their starting row and keeps table order within each row; every
        // cell's row must lie within heights.
        for (std::size_t i = 0; i < t_.cells.size(); ++i)
            byRow_[std::size_t(t_.cells[i].row)].push_back(int(i));
    }

    // `pageRight`: the right edge of the printable area, in device pixels, where a text that
    // runs on past its cell stops at the latest.
    void paint(std::pair<int, int> rows, std::pair<int, int> cols, double pageRight) {
        // With gridlines on, the headings take PrintHeadingWidth at the left and HeadingRowHeight
        // at the top, and the cells shift by that much.
        const double left = t_.gridlines ? PrintHeadingWidth : 0;
        const double top = t_.gridlines ? HeadingRowHeight : 0;
        // Where table position x, y lands on this page, in device pixels.
        const auto at = [&](double x, double y) {
            // The page's first row and column land at the heading corner. With k 2 and no
            // headings, x = colX_[cols.first] + 10 lands at 20.
            return QPointF((left + x - colX_[std::size_t(cols.first)]) * k_,
                           (top + y - rowY_[std::size_t(rows.first)]) * k_);
        };
        const QPointF origin = at(colX_[std::size_t(cols.first)], rowY_[std::size_t(rows.first)]);
        const QPointF end = at(colX_[std::size_t(cols.second)], rowY_[std::size_t(rows.second)]);
        p_.save();
        // This first clip keeps the headings inside the page's cell block, from the paper corner
        // to end.
        p_.setClipRect(QRectF(QPointF(0, 0), end));
        if (t_.gridlines) paintHeadings(rows, cols, at, origin, end);

        // Cells that start before this page's first row or column but reach into it (merged
        // areas) are found by looking back through the rows above.
        std::vector<int> shown;
        // The scan starts at row 0, not rows.first, so a merged cell that starts above the page
        // still shows; a cell is kept when its span overlaps the page's rows and columns.
        for (int r = 0; r < rows.second; ++r) {
            for (const int i : byRow_[std::size_t(r)]) {
                const PrintCell& c = t_.cells[std::size_t(i)];
                if (c.row + c.rowSpan <= rows.first || c.col >= cols.second ||
                    c.col + c.colSpan <= cols.first)
                    continue;
                shown.push_back(i);
            }
        }
        // The order matters: fills first, grid lines over them, then text, then borders on top.
        p_.setClipRect(QRectF(origin, end));
        for (const int i : shown) paintFill(t_.cells[std::size_t(i)], at);
        if (t_.gridlines) paintGrid(rows, cols, at);
        // Text may run past the last column up to the page's right edge, but never below the last
        // row.
        p_.setClipRect(QRectF(origin, QPointF(std::max(pageRight, end.x()), end.y())));
        for (const int i : shown) paintText(i, at, pageRight);
        p_.setClipRect(QRectF(origin, end));
        for (const int i : shown) paintBorders(t_.cells[std::size_t(i)], at);
        p_.restore();
    }

  private:
    template <typename At>
    QRectF rectOf(const PrintCell& c, At at) const {
        return QRectF(
            at(colX_[std::size_t(c.col)], rowY_[std::size_t(c.row)]),
            at(colX_[std::size_t(c.col + c.colSpan)], rowY_[std::size_t(c.row + c.rowSpan)]));
    }

    template <typename At>
    void paintHeadings(std::pair<int, int> rows, std::pair<int, int> cols, At at, QPointF origin,
                       QPointF end) {
        QFont font;
        font.setFamilies(
            {QStringLiteral("Calibri"), QStringLiteral("Carlito"), QStringLiteral("Arial")});
        font.setPointSizeF(11);
        p_.setFont(font);
        const QRectF band(QPointF(0, 0), QPointF(end.x(), origin.y()));
        const QRectF side(QPointF(0, origin.y()), QPointF(origin.x(), end.y()));
        p_.fillRect(band, HeadingFill);
        p_.fillRect(side, HeadingFill);
        p_.setPen(QPen(GridColor, std::max(1.0, k_)));
        p_.drawRect(QRectF(QPointF(0, 0), origin));
        // Labels come from t_.cols and t_.rows, the sheet's own indexes, not the positions on the
        // page.
        for (int c = cols.first; c < cols.second; ++c) {
            const QRectF box(QPointF(at(colX_[std::size_t(c)], 0).x(), 0),
                             QPointF(at(colX_[std::size_t(c) + 1], 0).x(), origin.y()));
            p_.setPen(QPen(GridColor, std::max(1.0, k_)));
            p_.drawRect(box);
            p_.setPen(Qt::black);
            p_.drawText(box, Qt::AlignCenter,
                        QString::fromStdU16String(columnLetters(t_.cols[std::size_t(c)])));
        }
        for (int r = rows.first; r < rows.second; ++r) {
            const QRectF box(QPointF(0, at(0, rowY_[std::size_t(r)]).y()),
                             QPointF(origin.x(), at(0, rowY_[std::size_t(r) + 1]).y()));
            p_.setPen(QPen(GridColor, std::max(1.0, k_)));
            p_.drawRect(box);
            p_.setPen(Qt::black);
            p_.drawText(box, Qt::AlignCenter, QString::number(t_.rows[std::size_t(r)] + 1));
        }
    }

    template <typename At>
    void paintGrid(std::pair<int, int> rows, std::pair<int, int> cols, At at) {
        p_.setPen(QPen(GridColor, std::max(1.0, k_)));
        const double x1 = at(colX_[std::size_t(cols.first)], 0).x();
        const double x2 = at(colX_[std::size_t(cols.second)], 0).x();
        const double y1 = at(0, rowY_[std::size_t(rows.first)]).y();
        const double y2 = at(0, rowY_[std::size_t(rows.second)]).y();
        // The bound is <= so the closing line after the last row, and after the last column, is
        // drawn too.
        for (int r = rows.first; r <= rows.second; ++r) {
            const double y = at(0, rowY_[std::size_t(r)]).y();
            p_.drawLine(QPointF(x1, y), QPointF(x2, y));
        }
        for (int c = cols.first; c <= cols.second; ++c) {
            const double x = at(colX_[std::size_t(c)], 0).x();
            p_.drawLine(QPointF(x, y1), QPointF(x, y2));
        }
        // A merged area is one cell: no grid inside it.
        for (const PrintCell& c : t_.cells) {
            // Merged areas are filled over with their fill, or white, and outlined, which covers
            // the grid lines inside them.
            if (c.rowSpan == 1 && c.colSpan == 1) continue;
            const QRectF box = rectOf(c, at);
            p_.fillRect(box, c.fill.value_or(QColor(Qt::white)));
            p_.drawRect(box);
        }
    }

    template <typename At>
    void paintFill(const PrintCell& c, At at) {
        if (c.fill) p_.fillRect(rectOf(c, at), *c.fill);
    }

    template <typename At>
    void paintText(int index, At at, double pageRight) {
        const PrintCell& c = t_.cells[std::size_t(index)];
        if (c.text.isEmpty()) return;
        // The text is inset 5 table pixels at left and right and 1 at top and bottom.
        const QRectF box = rectOf(c, at).adjusted(5 * k_, 1 * k_, -5 * k_, -1 * k_);
        p_.setFont(c.font);
        p_.setPen(c.color);
        int flags = int(c.align);
        if (c.wrap) flags |= Qt::TextWordWrap;
        p_.save();
        // A text that does not wrap runs on to the right over empty cells, as on screen, up
        // to the next text in its row or the edge of the page.
        if (!c.wrap && (c.align & Qt::AlignLeft)) {
            double limit = pageRight;
            // The limit is the left edge of the first cell found in byRow_ that starts right of
            // this cell and holds text; with none, the page edge is the limit.
            for (const int j : byRow_[std::size_t(c.row)]) {
                const PrintCell& next = t_.cells[std::size_t(j)];
                if (next.col >= c.col + c.colSpan && !next.text.isEmpty()) {
                    limit = at(colX_[std::size_t(next.col)], 0).x();
                    break;
                }
            }
            QRectF wide = box;
            // The run-on box never shrinks below the cell's own box.
            wide.setRight(std::max(box.right(), limit - 5 * k_));
            // The clip is intersected with the page clip and widened by k above and below.
            p_.setClipRect(wide.adjusted(0, -k_, 0, k_), Qt::IntersectClip);
            p_.drawText(wide, flags, c.text);
        } else {
            p_.setClipRect(box, Qt::IntersectClip);
            p_.drawText(box, flags, c.text);
        }
        p_.restore();
    }

    template <typename At>
    void paintBorders(const PrintCell& c, At at) {
        const QRectF box = rectOf(c, at);
        if (c.top) strokeEdge(p_, *c.top, box.topLeft(), box.topRight(), k_, false);
        if (c.bottom) strokeEdge(p_, *c.bottom, box.bottomLeft(), box.bottomRight(), k_, false);
        if (c.left) strokeEdge(p_, *c.left, box.topLeft(), box.bottomLeft(), k_, true);
        if (c.right) strokeEdge(p_, *c.right, box.topRight(), box.bottomRight(), k_, true);
    }

    const PrintTable& t_;
    QPainter& p_;
    double k_;
    std::vector<double> colX_;
    std::vector<double> rowY_;
    std::vector<std::vector<int>> byRow_;
};

}  // namespace

void setPrintResponder(PrintResponder r) {
    responder() = std::move(r);
}

bool askPrint(QWidget* window, QPrinter& printer) {
    if (responder()) return responder()(printer);
    QPrintDialog dialog(&printer, window);
    dialog.setWindowTitle(QStringLiteral("Print"));
    return dialog.exec() == QDialog::Accepted;
}

int paintPrintTable(const PrintTable& table, QPrinter& printer) {
    QPainter p;
    // When the painter cannot start on the printer, nothing is printed and 0 pages are reported.
    if (!p.begin(&printer)) return 0;
    // The room is measured back in table pixels, less the heading band, so runsOf compares like
    // with like.
    const double k = printer.resolution() / PrintDpi;
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const double roomX = paper.width() / k - (table.gridlines ? PrintHeadingWidth : 0);
    const double roomY = paper.height() / k - (table.gridlines ? HeadingRowHeight : 0);
    const auto rowRuns = runsOf(table.heights, roomY);
    const auto colRuns = runsOf(table.widths, roomX);
    PagePainter pages(table, p, k);
    int count = 0;
    // Down the rows, then across the columns.
    for (const auto& cols : colRuns) {
        for (const auto& rows : rowRuns) {
            // A new page comes before every page but the first, so no blank page leads the print.
            if (count > 0) printer.newPage();
            // The paint rect's width serves as pageRight, the farthest that run-on text may reach.
            pages.paint(rows, cols, paper.width());
            ++count;
        }
    }
    p.end();
    // The count is the number of column runs times the number of row runs.
    return count;
}

PrintJob::PrintJob(App& app) : app_(app) {
    dropTimer_ = new QTimer(this);
    dropTimer_->setSingleShot(true);
    // Once the timer fires, a later openDialog finds no table and does nothing.
    connect(dropTimer_, &QTimer::timeout, this, [this] { table_.reset(); });
}

PrintJob::~PrintJob() = default;

void PrintJob::printSheet() {
    PrintPlan plan = buildPrintTable(app_.wb(), app_.sheet(), app_.printGridlines);
    if (!plan.table) {
        showToast(&app_.window(), QStringLiteral("There is nothing to print on this sheet."));
        return;
    }
    // The row count is formatted with English grouping, so 10000 shows as 10,000.
    if (plan.cutRows) {
        showToast(&app_.window(), QStringLiteral("Only the first %1 rows are printed.")
                                      .arg(QLocale(QLocale::English).toString(*plan.cutRows)));
    }
    // One print table at a time: a newer one replaces the one waiting for its dialog.
    dropTimer_->stop();
    // This replaces any table still waiting. If two calls queued two openDialog calls, the first
    // prints this newest table and the second finds none.
    table_ = std::make_unique<PrintTable>(std::move(*plan.table));
    QTimer::singleShot(timings.dialogDelayMs, this, &PrintJob::openDialog);
}

void PrintJob::openDialog() {
    // A table that the timer dropped, or that was already printed, leaves nothing to do.
    if (!table_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(app_.doc.name);
    // Any orientation other than "landscape" prints portrait.
    printer.setPageOrientation(app_.orientation == QStringLiteral("landscape")
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(MarginInch, MarginInch, MarginInch, MarginInch),
                           QPageLayout::Inch);
    const bool chosen = askPrint(&app_.window(), printer);
    // The table's time runs from here, not while the dialog waited for the user.
    dropTimer_->start(timings.tableLifeMs);
    // Painting happens only when the user accepts and a table is still held after the dialog.
    if (chosen && table_) paintPrintTable(*table_, printer);
    // The table is dropped and the timer stopped once this ends, whatever the user answered.
    table_.reset();
    dropTimer_->stop();
}

}  // namespace cellora
